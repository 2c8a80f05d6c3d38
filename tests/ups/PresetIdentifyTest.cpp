// Identification of every simulated preset on virtual time, beyond the family and flags the simulator's
// own tests check: the firmware split, the legacy variant, the watts per percent and the time-outs each
// unit ends with, and that what identification finds does not depend on how the line times its answers.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "sim/SimUnit.h"
#include "tests/support/VirtualClock.h"
#include "tests/support/VirtualPort.h"
#include "tests/support/VirtualSleeper.h"
#include "ups/UpsLink.h"

namespace kelvane {
namespace {

// Everything identification decides or reads, on one line, so two runs compare in one assertion.
std::string Snapshot(const UpsLink& l) {
    // The flags come first, then each text under its command's name, bracketed so an empty text
    // still shows as [].
    std::ostringstream out;
    // int{} prints LegacyVariant as a number even if its type is a character type; the multiplier
    // is part of what identification ends with.
    out << "Family=" << l.Family << " ThirdGen=" << l.ThirdGen << " SurtModel=" << l.SurtModel
        << " ScModel=" << l.ScModel << " ScRackModel=" << l.ScRackModel << " SmallModel=" << l.SmallModel
        << " XlModel=" << l.XlModel << " StackModel=" << l.StackModel
        << " ModelCodeViaCtrlB=" << l.ModelCodeViaCtrlB << " HlVariant=" << l.HlVariant
        << " AprogMode=" << l.AprogMode << " RatedPower=" << l.RatedPower << " RatedDigits=" << l.RatedDigits
        << " LegacyVariant=" << int{l.LegacyVariant} << " WattsPerPercent=" << l.WattsPerPercent
        << " Multiplier=" << l.Timeouts.ReadTotalMultiplierMs << "\n";
    // The texts are taken as views, valid only while l is; the array is written out before the
    // function returns.
    const std::pair<const char*, std::string_view> texts[] = {
        {"Model", l.ModelNameText},
        {"Serial", l.SerialNumberText},
        {"Firmware", l.FirmwareText},
        {"Sku", l.SkuCodeText},
        {"O", l.OutputVoltageText},
        {"L", l.InputVoltageText},
        {"P", l.LoadPercentText},
        {"W", l.LoadWattsText},
        {"e5", l.FloatVoltageText},
        {"w", l.RatioText},
        {"v", l.EutVoltageText},
        {"2", l.BbdVoltageText},
        {"c5", l.CapacitorLoadText},
        {"d", l.DcOffsetText},
        {"g", l.NominalBatteryVoltageText},
        {">", l.BatteryPacksText},
        {"C", l.TemperatureText},
        {"^J", l.RtPlusBatteryVoltageText},
        {"^K", l.RtMinusBatteryVoltageText},
        {"^G", l.RtPlus400BatteryVoltageText},
        {"^H", l.RtMinus400BatteryVoltageText},
        {"c", l.UpsIdText},
        {"l", l.LowTransferVoltageText},
        {"u", l.UpTransferVoltageText},
        {"0", l.Const0Text},
        {"4", l.Const4Text},
        {"5", l.Const5Text},
        {"6", l.Const6Text},
        {"#", l.ConstHashText},
        {"$", l.ConstDollarText},
        {"%", l.ConstPercentText},
        {"^", l.ConstCaretText},
        {"^D", l.ConstCtrlDText},
        {"o", l.NominalOutputVoltageText},
        {"E", l.SelfTestIntervalText},
        {"p", l.ShutdownDelayText},
        {"r", l.WakeupDelayText},
        {"q", l.LowBatteryWarningText},
        {"k", l.AlarmDelayText},
        {"e", l.ReturnThresholdText},
        {"s", l.SensitivityText},
        {"F", l.LineFrequencyText},
        {"j", l.RunTimeText},
        {"f", l.BatteryChargeText},
        {"m", l.ManufactureDateText},
        {"x", l.BatteryReplaceDateText},
        {"B", l.BatteryVoltageText},
    };
    for (const auto& [name, text] : texts) out << name << "=[" << text << "] ";
    return out.str();
}

// A named unit: a preset plus answers replaced before the link opens.
struct Unit {
    std::string Name;
    std::string Preset;
    // Each pair is a command and the text that replaces its answer.
    std::vector<std::pair<std::string, std::string>> Answers;  // kelvane-sim's --answer notation
};

// Took is the clock's reading once identification ends; every call makes its clock the same way,
// so readings compare across calls.
struct Identified {
    bool Ok = false;
    std::string State;
    VirtualClock::Duration Took{};
};

// Each call builds its own unit, clock, port and link, so runs share no state.
Identified Identify(const Unit& u, LineTiming timing, bool early) {
    auto unit = sim::SimUnit::FromPreset(u.Preset);
    for (const auto& [command, text] : u.Answers) {
        std::string why;
        EXPECT_TRUE(unit->OverrideAnswer(command, text, &why)) << why;
    }
    VirtualClock clock;
    VirtualSleeper sleeper(clock);
    VirtualPort port(*unit, clock, timing);
    UpsLink link(port.Opener(), &sleeper);
    link.EarlyCompletion = early;
    EXPECT_TRUE(link.OpenPort("COM1"));
    Identified result;
    // && stops at a failed CheckSmartMode, so Identify runs only on a unit in smart mode.
    result.Ok = link.CheckSmartMode() && link.Identify();
    // Taken even on failure, so a mismatch shows what the link held.
    result.State = Snapshot(link);
    result.Took = clock.Now();
    return result;
}

// What a preset must end with after identification; an empty Sku means an empty SKU text.
struct PresetCase {
    const char* Preset;
    const char* Firmware;
    const char* Sku;
    int LegacyVariant;
    float WattsPerPercent;
    uint32_t Multiplier;
};

TEST(PresetIdentify, FirmwareVariantWattsAndTimeoutsOfEveryPreset) {
    // Only the second-gen presets end with a multiplier of 30; only the legacy ones have a nonzero
    // variant.
    const PresetCase cases[] = {
        {"smart", "72.14.I", "", 0, 9.8f, 22},          {"smart-small", "11.3.I", "", 0, 4.34f, 22},
        {"smart-xl", "70.15.D", "", 0, 5.25f, 22},      {"smart-sc", "735.a1.I", "", 0, 7.0f, 22},
        {"smart-3g", ".12.I", "652", 0, 10.5f, 22},     {"surt", ".9.W", "453", 0, 21.0f, 22},
        {"no-serial", "51.9.I", "", 0, 4.9f, 22},       {"back-pro", "12.1.I", "", 0, 4.55f, 22},
        {"back-pro-1500", "12.1.I", "", 0, 10.5f, 22},  {"second-gen", "8QI", "", 0, 8.75f, 30},
        {"second-gen-legacy1", "6QI", "", 1, 4.2f, 30}, {"second-gen-legacy2", "3QI", "", 2, 2.8f, 30},
        {"monitor-only", "666.4.I", "", 0, 21.0f, 22},
    };
    for (const PresetCase& c : cases) {
        SCOPED_TRACE(c.Preset);
        auto unit = sim::SimUnit::FromPreset(c.Preset);
        VirtualClock clock;
        VirtualSleeper sleeper(clock);
        VirtualPort port(*unit, clock);
        UpsLink link(port.Opener(), &sleeper);
        ASSERT_TRUE(link.OpenPort("COM1"));
        ASSERT_TRUE(link.CheckSmartMode());
        ASSERT_TRUE(link.Identify());
        EXPECT_EQ(link.FirmwareText.View(), c.Firmware);
        EXPECT_EQ(link.SkuCodeText.View(), c.Sku);
        EXPECT_EQ(link.LegacyVariant, c.LegacyVariant);
        // EXPECT_FLOAT_EQ allows a few units in the last place, so 4.34f need not come out bit for
        // bit.
        EXPECT_FLOAT_EQ(link.WattsPerPercent, c.WattsPerPercent);
        EXPECT_EQ(link.Timeouts.ReadTotalMultiplierMs, c.Multiplier);
        // Checked on the line as well as in the link, so the time-outs must have been applied to
        // the port, not only computed.
        EXPECT_EQ(port.Line()->CurrentTimeouts().ReadTotalMultiplierMs, c.Multiplier);
    }
}

TEST(PresetIdentify, SameUnitWhateverTheLineTiming) {
    // Both lists are used below as ^Z answers, as they stand, to reach the paths named with them.
    const char* hlList = "#uD43253264271280+H12L348$";
    const char* s431List = "#uD43253264271280+s431abcde4$";
    std::vector<Unit> units;
    // Each unit here is asserted to identify on the reference timing, so these two presets are
    // left out.
    for (const std::string& preset : sim::SimUnit::PresetNames()) {
        if (preset != "silent" && preset != "not-ups") units.push_back({preset, preset, {}});
    }
    // The paths no preset takes on its own.
    units.push_back({"model name summing to 204", "smart", {{"^A", "ff 1400"}}});
    // The sim reads "\\n" as a line feed, so ^M is answered with a bare LF and "1" with nothing.
    units.push_back({"line-feed probe", "smart", {{"1", ""}, {"^M", "\\n"}}});
    units.push_back({"H, L and 8 three apart", "smart", {{"^Z", hlList}}});
    units.push_back({"rack-mount SC", "smart", {{"^A", "Smart SC 1500 RM"}}});
    units.push_back({"Stack", "smart", {{"^A", "Smart Stack 450"}}});
    units.push_back({"s431 with 4 nine places on", "smart", {{"^Z", s431List}}});
    units.push_back({"percent NA, Ctrl-D answered", "smart-3g", {{"%", "NA"}, {"^D", "8E"}}});
    units.push_back({"SURT rated below 3000", "surt", {{"^A", "Smart RT 2000 XL"}}});

    // Early picks early completion or the plain time-out rule for the run.
    struct Timing {
        const char* Name;
        LineTiming Line;
        bool Early;
    };
    const Timing timings[] = {
        {"20 ms latency", {20, 0, true}, true},
        {"80 ms latency", {80, 0, true}, true},
        {"answers at once", {0, 0, false}, true},
        {"time-outs only", {0, 0, true}, false},
        {"time-outs only, 80 ms latency", {80, 0, true}, false},
    };
    for (const Unit& u : units) {
        SCOPED_TRACE(u.Name);
        // The reference uses the default line timing with early completion.
        const Identified reference = Identify(u, {}, true);
        ASSERT_TRUE(reference.Ok);
        for (const Timing& t : timings) {
            SCOPED_TRACE(t.Name);
            const Identified other = Identify(u, t.Line, t.Early);
            EXPECT_TRUE(other.Ok);
            EXPECT_EQ(other.State, reference.State);
            // Only plain time-outs must take longer than the reference; early completion is held
            // to the same state alone.
            if (!t.Early) {
                EXPECT_GT(other.Took, reference.Took);
            }
        }
    }
}

// What identification decides, and nothing it leaves to the refresh lists.
std::string IdentityOf(const UpsLink& l) {
    // Unlike Snapshot it leaves out the readings and takes in the two model-code texts.
    std::ostringstream out;
    out << "Family=" << l.Family << " SmallModel=" << l.SmallModel << " ThirdGen=" << l.ThirdGen
        << " XlModel=" << l.XlModel << " StackModel=" << l.StackModel << " ScModel=" << l.ScModel
        << " ScRackModel=" << l.ScRackModel << " SurtModel=" << l.SurtModel
        << " ModelCodeViaCtrlB=" << l.ModelCodeViaCtrlB << " HlVariant=" << l.HlVariant
        << " AprogMode=" << l.AprogMode << " RatedPower=" << l.RatedPower << " RatedDigits=" << l.RatedDigits
        << " WattsPerPercent=" << l.WattsPerPercent << " LegacyVariant=" << int{l.LegacyVariant}
        << " Multiplier=" << l.Timeouts.ReadTotalMultiplierMs << " Model=[" << l.ModelNameText.View()
        << "] Serial=[" << l.SerialNumberText.View() << "] Firmware=[" << l.FirmwareText.View() << "] Sku=["
        << l.SkuCodeText.View() << "] ModelCode=[" << l.ModelCodeText.View() << "] ModelCode2nd=["
        << l.ModelCode2ndText.View() << "] #=[" << l.ConstHashText.View() << "] $=["
        << l.ConstDollarText.View() << "] %=[" << l.ConstPercentText.View() << "] ^=["
        << l.ConstCaretText.View() << "] ^D=[" << l.ConstCtrlDText.View() << "]";
    return out.str();
}

// The same overriding as Identify, without a line, so one unit can be built more than once.
std::unique_ptr<sim::SimUnit> Build(const Unit& u) {
    auto unit = sim::SimUnit::FromPreset(u.Preset);
    for (const auto& [command, text] : u.Answers) {
        std::string why;
        EXPECT_TRUE(unit->OverrideAnswer(command, text, &why)) << why;
    }
    return unit;
}

TEST(PresetIdentify, AReconnectedLinkKeepsNothingOfTheUnitBefore) {
    struct Case {
        Unit First;
        Unit Second;
    };
    // Each second unit is identified differently from its first, so anything kept across the
    // reconnect would show against a fresh link.
    const Case cases[] = {
        {{"surt", "surt", {}}, {"2nd gen., unknown model digit", "second-gen", {{"V", "XQI"}}}},
        {{"third generation", "smart-3g", {}}, {"back-pro", "back-pro", {}}},
        {{"legacy 2nd gen.", "second-gen-legacy1", {}}, {"small smart", "smart-small", {}}},
        {{"rack-mount SC", "smart", {{"^A", "Smart SC 1500 RM"}}}, {"monitor-only", "monitor-only", {}}},
        {{"XL", "smart-xl", {}}, {"line-feed probe, unidentified", "smart", {{"1", ""}, {"^M", "\\n"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.First.Name + " then " + c.Second.Name);
        auto first = Build(c.First);
        auto second = Build(c.Second);
        // A second copy of the same unit, so the reference link talks to a sim the reconnected
        // link never touched.
        auto fresh = Build(c.Second);
        // One clock serves the sleeper and all three ports.
        VirtualClock clock;
        VirtualSleeper sleeper(clock);
        VirtualPort firstPort(*first, clock);
        VirtualPort secondPort(*second, clock);
        VirtualPort freshPort(*fresh, clock);

        UpsLink link(firstPort.Opener(), &sleeper);
        ASSERT_TRUE(link.OpenPort("COM1"));
        ASSERT_TRUE(link.CheckSmartMode() && link.Identify());
        // The model-code texts are read only on the first unit and never by the reference, so the
        // comparison holds only if the reconnect leaves none behind.
        link.ReadModelCode();
        const std::string before = IdentityOf(link);
        ASSERT_TRUE(link.ClosePort());
        // The port is closed before the opener is swapped, so the next OpenPort uses the second
        // unit's line.
        link.SetLineOpener(secondPort.Opener());
        ASSERT_TRUE(link.OpenPort("COM1"));
        ASSERT_TRUE(link.CheckSmartMode() && link.Identify());

        UpsLink reference(freshPort.Opener(), &sleeper);
        ASSERT_TRUE(reference.OpenPort("COM1"));
        ASSERT_TRUE(reference.CheckSmartMode() && reference.Identify());
        EXPECT_EQ(IdentityOf(link), IdentityOf(reference));
        // Without this, two units identified alike would make the equality above prove nothing.
        EXPECT_NE(IdentityOf(link), before);
    }
}

}  // namespace
}  // namespace kelvane
