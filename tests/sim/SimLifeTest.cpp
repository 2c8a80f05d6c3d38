// A living simulated unit on a clock of the test's own: drift stays near the quiet value, a line
// failure shows in every reading it touches and in the alerts, and the same seed gives the same unit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "sim/SimLife.h"
#include "sim/SimUnit.h"

namespace kelvane::sim {
namespace {

struct LivingUnit {
    explicit LivingUnit(LifeSettings settings = {}) {
        Life = std::make_shared<SimLife>(settings, [this] { return Now; });
        Unit = SimUnit::FromPreset("smart");
        Unit->SetLife(Life);
    }
    // The answer to one command, alert characters and line end included.
    std::string Ask(char command) { return Unit->OnByte(static_cast<uint8_t>(command)); }
    double Reading(char command) { return std::strtod(Strip(Ask(command)).c_str(), nullptr); }
    static std::string Strip(std::string answer) {
        while (!answer.empty() && (answer[0] == '!' || answer[0] == '$')) answer.erase(0, 1);
        return answer.substr(0, answer.find('\r'));
    }

    double Now = 1000;
    std::shared_ptr<SimLife> Life;
    std::unique_ptr<SimUnit> Unit;
};

TEST(SimLife, ReadingsWanderNearTheQuietValueInTheUnitsOwnFormat) {
    auto quiet = SimUnit::FromPreset("smart");
    const std::string quietInput = LivingUnit::Strip(quiet->OnByte('L'));
    const double quietValue = std::strtod(quietInput.c_str(), nullptr);

    LivingUnit living;
    bool moved = false;
    for (int second = 0; second < 600; ++second) {
        living.Now += 1;
        const std::string input = LivingUnit::Strip(living.Ask('L'));
        ASSERT_EQ(input.size(), quietInput.size()) << input;
        ASSERT_EQ(input[3], '.') << input;
        const double value = std::strtod(input.c_str(), nullptr);
        EXPECT_NEAR(value, quietValue, 5.0);
        moved = moved || value != quietValue;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(LivingUnit::Strip(living.Ask('Q')), "08");  // on line all along
}

TEST(SimLife, ALineFailureRunsTheUnitOnBatteryUntilTheLineReturns) {
    LivingUnit living;
    const double charge = living.Reading('f');
    const double runTime = living.Reading('j');
    const double battery = living.Reading('B');

    living.Life->StartLineFailure();
    const std::string first = living.Ask('L');
    EXPECT_EQ(first.front(), '!');  // the alert goes before the next answer, once
    EXPECT_EQ(LivingUnit::Strip(first), "000.0");
    EXPECT_EQ(LivingUnit::Strip(living.Ask('Q')), "10");  // on battery, no longer on line

    living.Now += 60;  // a minute on battery
    EXPECT_LT(living.Reading('f'), charge - 20);
    EXPECT_LT(living.Reading('j'), runTime);
    EXPECT_LT(living.Reading('B'), battery);
    EXPECT_DOUBLE_EQ(living.Reading('L'), 0);

    living.Life->EndLineFailure();
    const std::string back = living.Ask('L');
    EXPECT_EQ(back.front(), '$');
    EXPECT_GT(std::strtod(LivingUnit::Strip(back).c_str(), nullptr), 200);
    EXPECT_EQ(LivingUnit::Strip(living.Ask('Q')), "08");
    const double after = living.Reading('f');
    living.Now += 60;
    EXPECT_GT(living.Reading('f'), after);  // recharging
}

TEST(SimLife, PeriodicEpisodesComeAndGoOnTheirOwn) {
    LivingUnit living({7, 100, 20});
    std::string alerts;
    for (int second = 0; second < 250; ++second) {
        living.Now += 1;
        const std::string answer = living.Ask('Q');
        for (char c : answer)
            if (c == '!' || c == '$') alerts += c;
    }
    EXPECT_EQ(alerts, "!$!$");
}

TEST(SimLife, TheSameSeedGivesTheSameUnitAndOverridesStayAsGiven) {
    LivingUnit one({42, 0, 30});
    LivingUnit two({42, 0, 30});
    ASSERT_TRUE(two.Unit->OverrideAnswer("O", "111.1"));
    for (int i = 0; i < 50; ++i) {
        one.Now += 3;
        two.Now += 3;
        for (char command : std::string("LPCF")) ASSERT_EQ(one.Ask(command), two.Ask(command));
        ASSERT_EQ(two.Ask('O'), "111.1\r\n");
    }
}

}  // namespace
}  // namespace kelvane::sim
