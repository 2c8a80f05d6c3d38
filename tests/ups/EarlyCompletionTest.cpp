// Early completion against the plain time-out rule on a line paced at 2400 baud, where answers take their
// wire time and reads end by the line's own time-out rules. For every shape an answer can take, both give
// the same answer and latches for the odd exchange and the right answers to the exchanges after it: no
// tail of one answer is ever paired with the next command.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/SimUnit.h"
#include "tests/support/VirtualClock.h"
#include "tests/support/VirtualPort.h"
#include "tests/support/VirtualSleeper.h"
#include "ups/UpsLink.h"

namespace kelvane {
namespace {

using Alert = sim::SimUnit::AlertTiming;

struct Shape {
    std::string Name;
    const char* Command;  // in kelvane-sim's notation
    std::size_t Length;
    std::optional<std::string> Answer;  // kelvane-sim's TEXT; none: the unit's own answer
    std::string Reply;
    bool LineFail = false;
    bool LineRestored = false;
    char AlertByte = 0;  // injected before the exchange
    Alert AlertAt = Alert::BeforeAnswer;
    double LatencyMs = 0;
    bool Raw = false;
};

// The smart preset's answers to the exchanges that follow the odd one.
const std::vector<std::string> kFollowing = {"229.4", "27.37", "036.4", "100.0"};

struct Outcome {
    std::string Reply;
    std::vector<std::string> Following;
    bool LineFail = false;
    bool LineRestored = false;
    VirtualClock::Duration Took{};
};

Outcome Exchange(const Shape& s, bool early) {
    auto unit = sim::SimUnit::FromPreset("smart");
    std::string why;
    if (s.Answer) {
        EXPECT_TRUE(unit->OverrideAnswer(s.Command, *s.Answer, &why)) << why;
    }
    uint8_t command = 0;
    EXPECT_TRUE(sim::SimUnit::ParseCommand(s.Command, &command, &why)) << why;
    VirtualClock clock;
    VirtualSleeper sleeper(clock);
    LineTiming timing;
    timing.LatencyMs = s.LatencyMs;
    VirtualPort port(*unit, clock, timing);
    UpsLink link(port.Opener(), &sleeper);
    EXPECT_TRUE(link.OpenPort("COM1"));
    link.EarlyCompletion = early;
    if (s.AlertByte != 0) unit->InjectAlert(s.AlertByte, s.AlertAt);

    Outcome outcome;
    const auto start = clock.Now();
    outcome.Reply = s.Raw ? link.ExchangeRaw(command, s.Length) : link.Exchange(command, s.Length);
    for (uint8_t next : {'O', 'B', 'C', 'f'}) outcome.Following.emplace_back(link.Exchange(next, 5));
    outcome.Took = clock.Now() - start;
    outcome.LineFail = link.LineFailAlert;
    outcome.LineRestored = link.LineRestoredAlert;
    return outcome;
}

std::vector<Shape> Shapes() {
    std::vector<Shape> shapes = {
        {"normal", "L", 5, std::nullopt, "228.9"},
        {"short", "L", 5, "12", "12"},
        {"refused", "L", 5, "NA", "NA"},
        {"no answer", "L", 5, "", ""},
        {"run time: CR ends the first read, LF the extra one", "j", 4, std::nullopt, "0123:"},
        {"alerts inside", "L", 5, "!22$8", "228", true, true},
        {"alert between CR and LF", "L", 5, R"(22!8\r$\n)", "228", true, true},
        {"alert behind the line end", "L", 5, std::nullopt, "228.9", true, false, '!', Alert::AfterAnswer},
        {"alert behind a short answer", "L", 5, "NA", "NA", true, false, '!', Alert::AfterAnswer},
        {"alert on its own before the command", "L", 5, std::nullopt, "228.9", false, true, '$',
         Alert::OnItsOwn},
        {"no line end", "L", 5, R"(228.9\c)", "228.9"},
        {"no line end, longer than asked", "Y", 2, R"(SMARTNESS\c)", "SMARTNE"},
        {"a lone line feed", "L", 5, R"(228\n)", "228\n"},
        // The read's time-out cuts the answer: the extra read takes three bytes more, the rest is still on
        // the wire when the next command would go out.
        {"late tail: cut by the total time-out", "Y", 2, "SMARTNESS", "SMARTN", false, false, 0,
         Alert::BeforeAnswer, 130},
        {"zero bytes inside", "L", 5, R"(2\02\08.9)", "228.9"},
        {"capability list over 1000 bytes", "^Z", 1000, std::string(1100, 'x'), std::string(1005, 'x')},
    };
    shapes.back().Raw = true;
    // Over-long by 1 to 10 characters: the plain rule keeps at most the 3 bytes of its extra read.
    for (std::size_t extra = 1; extra <= 10; ++extra) {
        const std::string text = "228.9" + std::string("ABCDEFGHIJ").substr(0, extra);
        shapes.push_back({"over-long by " + std::to_string(extra), "L", 5, text, text.substr(0, 10)});
    }
    // A serial number longer than its field, as a unit with a long one sends it.
    shapes.push_back(
        {"serial number over its field", "n", 14, "QS01234567890123456789", "QS01234567890123456"});
    return shapes;
}

TEST(EarlyCompletion, EveryAnswerShapeLeavesTheFollowingAnswersInPlace) {
    for (const Shape& s : Shapes()) {
        SCOPED_TRACE(s.Name);
        const Outcome plain = Exchange(s, false);
        const Outcome early = Exchange(s, true);
        EXPECT_EQ(plain.Reply, s.Reply);
        EXPECT_EQ(early.Reply, s.Reply);
        EXPECT_EQ(plain.Following, kFollowing);
        EXPECT_EQ(early.Following, kFollowing);
        EXPECT_EQ(plain.LineFail, s.LineFail);
        EXPECT_EQ(early.LineFail, s.LineFail);
        EXPECT_EQ(plain.LineRestored, s.LineRestored);
        EXPECT_EQ(early.LineRestored, s.LineRestored);
        EXPECT_LE(early.Took, plain.Took);
    }
}

// The one shape that is not alike: a unit that sends a second line to one command. The plain rule reads
// on by count and takes the second line as the rest of the answer; early completion stops at the first
// line end, so the second line is still on the wire when the next command goes out and is taken as its
// answer. The protocol has no such answers.
TEST(EarlyCompletion, ASecondLineIsTheOneDifference) {
    const Shape s{"bytes after CR LF", "L", 5, R"(12\r\nXYZ)", "12"};
    const Outcome plain = Exchange(s, false);
    const Outcome early = Exchange(s, true);
    EXPECT_EQ(plain.Reply, "12");
    EXPECT_EQ(early.Reply, "12");
    EXPECT_EQ(plain.Following, kFollowing);
    EXPECT_EQ(early.Following.front(), "XYZ");
}

}  // namespace
}  // namespace kelvane
