// kelvane-cli's programming-mode commands: in process on virtual time for the command line, the ends of
// each loop and the files, and a few runs of the built tool against the built kelvane-sim.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/Cli.h"
#include "sim/SimUnit.h"
#include "tests/cli/FlatJson.h"
#include "tests/cli/Processes.h"
#include "tests/support/ChangeGateCases.h"
#include "tests/support/VirtualClock.h"
#include "tests/support/VirtualPort.h"
#include "tests/support/VirtualSleeper.h"
#include "ups/UpsLink.h"

namespace kelvane::cli {
namespace {

using testing::CliProcess;
using testing::CliRun;
using testing::FlatObject;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::ReadJsonLines;
using testing::SimProcess;

using kelvane::testing::ScratchFolder;

// Parses the run's standard output as JSON lines and expects exactly one. It gives that object
// when the first line is present and parsed, or an empty FlatObject otherwise, so later Text and
// Number lookups fail as plain mismatches rather than dereferencing a missing line.
FlatObject OnlyObject(const CliRun& run) {
    const auto lines = ReadJsonLines(run.Out);
    EXPECT_EQ(lines.size(), 1u) << run.Out;
    return !lines.empty() && lines[0] ? *lines[0] : FlatObject{};
}

// --- In process -----------------------------------------------------------------------------------------

struct Bench {
    // The members are built in declaration order: unit, clock, sleeper, port. The sleeper needs
    // the clock, and the port needs both *unit and the clock, so that order has to stay. "COM1" is
    // the name Run passes with --port.
    explicit Bench(const std::string& preset)
        : unit(sim::SimUnit::FromPreset(preset)), sleeper(clock), port(*unit, clock, {}, "COM1") {}

    // Changes the unit's answer to one command; the reference of SentAfterIdentification gets it too.
    void Override(const std::string& command, const std::string& text) {
        // The override is also recorded so SentAfterIdentification can replay it on its reference
        // bench. That keeps the reference's identifying bytes the same as this bench's.
        EXPECT_TRUE(unit->OverrideAnswer(command, text));
        overrides.emplace_back(command, text);
    }

    // Runs the CLI in process against this bench's unit. The opener, sleeper and clock are all
    // virtual, so pauses and timeouts cost no real time, and standard output and error are
    // captured instead of printed.
    CliRun Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--port", "COM1"});
        std::ostringstream out;
        std::ostringstream err;
        CliEnvironment environment;
        environment.Opener = port.Opener();
        environment.Pauses = &sleeper;
        environment.NowMs = [this] { return clock.NowMs(); };
        CliRun run;
        run.Status = RunCli(args, out, err, environment);
        run.Out = out.str();
        run.Err = err.str();
        return run;
    }

    // Every byte the unit has received over all runs of this bench, not just the last one.
    std::string Received() const { return std::string(unit->Received().begin(), unit->Received().end()); }

    // What the command sent after identification: the bytes of a second run less those of identifying.
    std::string SentAfterIdentification(const std::vector<std::string>& args) {
        // Bytes from earlier runs on this bench are set aside, so only the coming run is measured.
        const std::size_t before = unit->Received().size();
        // A fresh bench of the same preset, with the same overrides, identifies exactly as this
        // one will. Its byte count, less the closing "R", is the cost of identifying. For example,
        // 10 received bytes ending in "R" give 9; a run receiving those 9, then "0++++", then "R"
        // leaves "0++++R".
        Bench reference(unit->Name());
        for (const auto& [command, text] : overrides) reference.Override(command, text);
        reference.Run({"identify"});
        const std::size_t identifying = reference.unit->Received().size() - 1;  // less its "R"
        // Kept in last so the caller can check the status and output of this run.
        last = Run(args);
        const std::string all = Received().substr(before);
        // A run that sent fewer bytes than identifying takes is returned whole rather than cut.
        return all.size() >= identifying ? all.substr(identifying) : all;
    }

    // Owned here; the port holds a reference to *unit, so the unit must outlive the port.
    std::unique_ptr<sim::SimUnit> unit;
    VirtualClock clock;
    VirtualSleeper sleeper;
    VirtualPort port;
    // The run made by the latest SentAfterIdentification.
    CliRun last;
    // Command and answer pairs applied through Override, in order, for replay on a reference
    // bench.
    std::vector<std::pair<std::string, std::string>> overrides;
};

// Each case fails an argument check with status 1, prints no JSON and leaves the unit with no byte
// received. That shows the checks run before the port is opened or the unit is identified.
TEST(ProgrammingCli, BadArgumentsAreRefusedBeforeTheUnitIsAsked) {
    struct Case {
        std::vector<std::string> Args;
        const char* Reason;
    };
    // Reasons are matched as substrings, so a short prefix such as "\"A00\" is not" covers the
    // whole message. The cases cover unknown names, malformed hex, empty values, texts longer than
    // their field, a non-printable character, a missing option and a wrong argument count.
    const Case cases[] = {
        {{"const", "7", "A0"}, "unknown constant \"7\""},
        {{"const", "0", "G0"}, "\"G0\" is not one or two hexadecimal digits"},
        {{"const", "0", "A00"}, "\"A00\" is not"},
        {{"const", "0", ""}, "\"\" is not"},
        {{"model", "0x8C"}, "\"0x8C\" is not"},
        {{"calibrate", "output", "230"}, "unknown calibration \"output\""},
        {{"calibrate", "input", "23O"}, "\"23O\" is not a reference value"},
        {{"calibrate", "input", ""}, "is not a reference value"},
        {{"cycle", "bypass"}, "unknown setting \"bypass\""},
        {{"write", "model", "X"}, "unknown text \"model\""},
        {{"write", "id", "NINECHARS"}, "longer than the 8 characters of id"},
        {{"write", "serial", "KV0527310642XB1"}, "longer than the 14 characters of serial"},
        {{"write", "sku", "6651"}, "longer than the 3 characters of sku"},
        {{"write", "id", "A\tB"}, "printable ASCII"},
        {{"eeprom"}, "eeprom needs --out FILE"},
        {{"const", "0"}, "const needs 2 argument(s)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        // A fresh bench per case, so Received starts empty.
        Bench b("smart");
        const CliRun run = b.Run(c.Args);
        EXPECT_EQ(run.Status, 1);
        EXPECT_THAT(run.Err, HasSubstr(c.Reason));
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(b.Received(), "");
    }
}

// Each case checks the exact bytes sent after identification, the exit status, and the value and
// "ended" field of the single JSON object.
TEST(ProgrammingCli, LoopsPrintTheirValueAndHowTheyEnded) {
    struct Case {
        const char* Preset;
        std::vector<std::string> Args;
        int Status;
        const char* Key;
        const char* Value;
        const char* Ended;
        const char* Sent;  // after identification, "R" last
    };
    // Lowercase input is printed uppercased, as in "a0" becoming "A0". The same "const caret"
    // reaches on "smart-3g" but is refused on "smart", sending only "R". In the model-code string,
    // "\x01" and "bR" are split so that the 'b' is not read as another hex digit of the escape.
    // The refused battery calibration still prints the unit's current value.
    const Case cases[] = {
        {"smart", {"const", "0", "a0"}, 0, "Const0Text", "A0", "reached", "0++++R"},
        {"smart-3g", {"const", "caret", "84"}, 0, "ConstCaretText", "84", "reached", "^-R"},
        {"smart", {"const", "caret", "84"}, 5, "ConstCaretText", "", "refused", "R"},  // "^" is bypass here
        {"smart",
         {"model", "85"},
         0,
         "ModelCodeText",
         "85",
         "reached",
         "b+-b+\x01"
         "bR"},
        {"second-gen-legacy2",
         {"model", "4b"},
         0,
         "ModelCode2ndText",
         "4B",
         "reached",
         "HHV"
         "VR"},
        {"smart",
         {"calibrate", "input", "229.2"},
         0,
         "InputVoltageText",
         "229.2",
         "reached",
         "L+LL+LL+LL+LL-LR"},
        {"smart", {"calibrate", "battery", "27.4"}, 5, "BatteryVoltageText", "27.37", "refused", "R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Preset) + " " + ::testing::PrintToString(c.Args));
        Bench b(c.Preset);
        // Sets b.last as a side effect, which the lines after this one examine.
        EXPECT_EQ(b.SentAfterIdentification(c.Args), c.Sent);
        EXPECT_EQ(b.last.Status, c.Status) << b.last.Err;
        const FlatObject result = OnlyObject(b.last);
        EXPECT_EQ(result.Text(c.Key), c.Value);
        EXPECT_EQ(result.Text("ended"), c.Ended);
        // A run that reached leaves standard error empty. Any other ending names itself there in
        // parentheses, for example "(refused)".
        if (c.Status == 0) {
            EXPECT_EQ(b.last.Err, "");
        } else {
            EXPECT_THAT(b.last.Err, HasSubstr(std::string("(") + c.Ended + ")"));
        }
    }
}

TEST(ProgrammingCli, ALoopThatMissesItsTargetEndsWithFive) {
    {
        Bench b("smart");
        // Every "+" now gets the fixed answer "9D", so the constant can never reach A0.
        ASSERT_TRUE(b.unit->OverrideAnswer("+", "9D"));
        const CliRun run = b.Run({"const", "0", "A0"});
        EXPECT_EQ(run.Status, 5);
        EXPECT_EQ(OnlyObject(run).Text("ended"), "limit");
        // The loop gives up after 300 steps and ends with "limit", exit status 5.
        EXPECT_EQ(OnlyObject(run).Number("steps"), 300);
        // Even after hitting the step limit, the run still closes with "R".
        EXPECT_EQ(b.Received().back(), 'R');
    }
    {
        Bench b("smart");
        // The simulated reading jumps partway through the loop, so the calibration cannot land on
        // 225 and ends "missed".
        b.unit->SetJumpAt(2);
        const CliRun run = b.Run({"calibrate", "input", "225"});
        EXPECT_EQ(run.Status, 5);
        EXPECT_EQ(OnlyObject(run).Text("ended"), "missed");
        EXPECT_EQ(OnlyObject(run).Text("InputVoltageText"),
                  "188.8");  // past its reach: the extra "-" moves it no further
    }
}

// Each command sends its change, re-reads the setting and closes. The printed value is the unit's
// answer to that re-read, not the argument given.
TEST(ProgrammingCli, OneStepCommandsPrintWhatTheUnitAnswersAfterwards) {
    struct Case {
        const char* Preset;
        std::vector<std::string> Args;
        int Status;
        const char* Key;
        const char* Value;
        const char* Sent;
    };
    // Written texts are space-padded to their field; "BAY3" becomes "BAY3    " both in the bytes
    // sent and in the value read back. reset-defaults is checked through one of the settings it
    // reads back, the low transfer voltage.
    const Case cases[] = {
        {"smart", {"cycle", "self-test"}, 0, "SelfTestIntervalText", "168", "E-ER"},
        {"monitor-only", {"cycle", "sensitivity"}, 0, "SensitivityText", " Medium", "s-sR"},
        {"smart", {"write", "id", "BAY3"}, 0, "UpsIdText", "BAY3    ", "c-BAY3    cR"},
        {"smart-3g", {"write", "sku", "665"}, 0, "SkuCodeText", "665", "b-665 bR"},
        {"second-gen-legacy2",
         {"write", "serial", "GS0431"},
         0,
         "SerialNumberText",
         "GS0431  ",
         "n-GS0431  nR"},
        {"smart", {"reset-defaults"}, 0, "LowTransferVoltageText", "208", "zluoEprkesqR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Preset) + " " + ::testing::PrintToString(c.Args));
        Bench b(c.Preset);
        EXPECT_EQ(b.SentAfterIdentification(c.Args), c.Sent);
        EXPECT_EQ(b.last.Status, c.Status) << b.last.Err;
        EXPECT_EQ(OnlyObject(b.last).Text(c.Key), c.Value);
    }
}

// Each case is caught only after identification, so the unit receives identification and then only
// the close "R".
TEST(ProgrammingCli, CommandsThatDoNotApplyToTheUnitSendOnlyTheClose) {
    struct Case {
        const char* Preset;
        std::vector<std::string> Args;
        int Status;
        const char* Reason;
    };
    // The overlong serial exits with 1, not 5, even though identification ran first. Its limit of
    // 8 characters comes from the identified unit, unlike the 14 allowed on "smart". Only status-5
    // cases print a JSON object with "ended".
    const Case cases[] = {
        // "e" is a calibrated reading on this family: "-" after it would move it.
        {"back-pro", {"cycle", "return-threshold"}, 5, "keeps no stored settings"},
        {"back-pro", {"write", "id", "X"}, 5, "keeps no identifier to write"},  // "c" is the capacitor load
        {"smart", {"write", "sku", "665"}, 5, "keeps no SKU code"},  // "-" after "b" steps the model code
        {"back-pro", {"reset-defaults"}, 5, "keeps no stored settings"},
        {"second-gen-legacy2", {"write", "serial", "GS0431220"}, 1, "longer than the 8 characters of serial"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Preset) + " " + ::testing::PrintToString(c.Args));
        Bench b(c.Preset);
        EXPECT_EQ(b.SentAfterIdentification(c.Args), "R");
        EXPECT_EQ(b.last.Status, c.Status);
        EXPECT_THAT(b.last.Err, HasSubstr(c.Reason));
        if (c.Status == 5) {
            EXPECT_EQ(OnlyObject(b.last).Text("ended"), "refused");
        }
    }
}

// A loop that refuses sends nothing but the closing "R", and says why.
TEST(ProgrammingCli, RefusedLoopsSendOnlyTheClose) {
    struct Case {
        const char* Name;
        const char* Preset;
        std::pair<const char*, const char*> Override;
        std::vector<std::string> Args;
        const char* Reason;
    };
    const Case cases[] = {
        // "XX" to the second "1": no programming mode, so the unit is not identified.
        {"model of an unidentified unit",
         "smart",
         {"1", "XX"},
         {"model", "85"},
         "the unit was not identified"},
        // Without a rating the load reads 0 W whatever it is.
        {"load of an unrated unit",
         "smart",
         {"^A", "Smart UPS"},
         {"calibrate", "load", "300"},
         "model name \"Smart UPS\" gives no rated power, so its load in watts cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Bench b(c.Preset);
        b.Override(c.Override.first, c.Override.second);
        EXPECT_EQ(b.SentAfterIdentification(c.Args), "R");
        EXPECT_EQ(b.last.Status, 5);
        EXPECT_EQ(OnlyObject(b.last).Text("ended"), "refused");
        // Each refusal reason ends with "; nothing was sent".
        EXPECT_THAT(b.last.Err, HasSubstr(std::string(c.Reason) + "; nothing was sent"));
    }
}

TEST(ProgrammingCli, AUnitThatStopsAnsweringIsLost) {
    // Measures the bytes identification takes on this preset. The closing "R" is left out because
    // a lost run never sends it.
    Bench reference("smart");
    reference.Run({"identify"});
    const int identifying = static_cast<int>(reference.unit->Received().size()) - 1;

    struct Case {
        const char* Setting;
        const char* Member;
        const char* Shown;  // a decoded setting keeps its old text when the answer is missing
    };
    const Case cases[] = {
        {"self-test", "SelfTestIntervalText", ""},
        {"sensitivity", "SensitivityText", " High "},
        {"alarm-delay", "AlarmDelayText", " 5 Seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Setting);
        Bench b("smart");
        // The unit goes silent right after the selection byte, so the step that changes the
        // setting gets no answer.
        b.unit->SetMuteAfter(identifying + 1);  // answers the selection only
        const CliRun run = b.Run({"cycle", c.Setting});
        // A lost link exits with 4. It still prints the object with whatever the setting's text
        // was before the answer went missing.
        EXPECT_EQ(run.Status, 4);
        EXPECT_EQ(OnlyObject(run).Text(c.Member), c.Shown);
        EXPECT_THAT(run.Err, HasSubstr(std::string("stopped answering during cycle ") + c.Setting));
        // No closing "R" is sent once the unit is lost.
        EXPECT_NE(b.Received().back(), 'R');
    }
}

// The command kelvane-cli runs for a change of the shared table.
std::vector<std::string> ArgsFor(Change change) {
    // Maps each change of the shared gate table to a kelvane-cli command line. A change with no
    // mapping fails the test and gives empty arguments.
    switch (change) {
        case Change::WriteSerial:
            return {"write", "serial", "GS0431"};
        case Change::CycleSetting:
            return {"cycle", "sensitivity"};
        case Change::CycleVoltageSetting:
            return {"cycle", "low-transfer"};
        case Change::WriteSku:
            return {"write", "sku", "665"};
        case Change::ConstCtrlD:
            return {"const", "ctrl-d", "80"};
        case Change::ConstCaret:
            return {"const", "caret", "84"};
        case Change::Const0:
            return {"const", "0", "A0"};
        case Change::WriteUpsId:
            return {"write", "id", "BAY3"};
        case Change::ModelCode:
            return {"model", "63"};
        default:
            ADD_FAILURE() << "no command for this change";
            return {};
    }
}

TEST(ProgrammingCli, ChangesTheWindowWouldNotOfferAreRefusedBeforeAByteIsSent) {
    // The gate table says, per preset and change, whether the change may be made. Allowed changes
    // must send more than the close and must not end "refused". Disallowed ones must send only
    // "R", exit 5 and say nothing was sent.
    for (const kelvane::testing::GateCase& c : kelvane::testing::GateCases()) {
        const std::vector<std::string> args = ArgsFor(c.Which);
        SCOPED_TRACE(std::string(c.Preset) + " " + ::testing::PrintToString(args));
        Bench b(c.Preset);
        const std::string sent = b.SentAfterIdentification(args);
        if (c.Allowed) {
            EXPECT_NE(sent, "R");
            EXPECT_NE(OnlyObject(b.last).Text("ended"), "refused") << b.last.Err;
        } else {
            EXPECT_EQ(sent, "R");
            EXPECT_EQ(b.last.Status, 5);
            EXPECT_EQ(OnlyObject(b.last).Text("ended"), "refused");
            EXPECT_THAT(b.last.Err, HasSubstr("nothing was sent"));
        }
    }
    // The reasons name what is wrong with the unit at hand.
    const std::pair<const char*, const char*> reasons[] = {
        {"no-serial", "answers \"NA\" to \"n\": it keeps no serial number"},
        {"monitor-only", "monitor-only dialect"},
    };
    // Each preset's refusal names the specific cause on that unit, not a generic message.
    for (const auto& [preset, reason] : reasons) {
        Bench b(preset);
        EXPECT_THAT(b.Run({"write", "serial", "X"}).Err, HasSubstr(reason));
    }
    Bench unidentified("smart");
    // Goes through Override so any reference bench sees the same failed identification.
    unidentified.Override("1", "XX");  // no programming mode: identified as no family
    ScratchFolder scratch;
    const CliRun run = unidentified.Run({"eeprom", "--out", (scratch.Path() / "x.bin").string()});
    EXPECT_THAT(run.Err, HasSubstr("the unit was not identified"));
    // The refusal is the one for an unidentified unit, not the eeprom refusal given to an SC unit.
    EXPECT_THAT(run.Err, Not(HasSubstr("SC unit")));
}

// Where the unit ends up, and what the exit status and "ended" make of it.
TEST(ProgrammingCli, EndingsTellWhereTheUnitIs) {
    {
        // A jump of 40 V upward carries the reading from 228.9 past the reference of 230.
        Bench b("smart");
        // The jump comes on the first step. The reading leaves 228.9 and lands at 268.9,
        // overshooting 230, and standard error reports where it went.
        b.unit->SetJumpAt(1);
        const CliRun run = b.Run({"calibrate", "input", "230"});
        EXPECT_EQ(run.Status, 5);
        const FlatObject result = OnlyObject(run);
        EXPECT_EQ(result.Text("ended"), "missed");
        EXPECT_EQ(result.Text("before"), "228.9");
        EXPECT_EQ(result.Text("after"), "268.9");
        EXPECT_THAT(run.Err, HasSubstr("jumped to 268.9"));
    }
    {
        // Codes 80 to 86 only: 4B comes round to the code the unit had, and its name stays.
        Bench b("smart");
        // The unit only accepts codes 80 to 86, so stepping toward 4B wraps back round to 84.
        // Before and after match, and the run ends "missed".
        const CliRun run = b.Run({"model", "4B"});
        EXPECT_EQ(run.Status, 5);
        const FlatObject result = OnlyObject(run);
        EXPECT_EQ(result.Text("ended"), "missed");
        EXPECT_EQ(result.Text("before"), "84");
        EXPECT_EQ(result.Text("after"), "84");
        EXPECT_EQ(result.Text("ModelNameText"), "Smart 1400");
        // Asks the simulated unit directly after the run, confirming the unit itself kept its name
        // and not only the printed result.
        EXPECT_EQ(b.unit->OnByte(0x01), "Smart 1400\r\n");
        EXPECT_THAT(run.Err, HasSubstr("cannot take model code 4B"));
    }
    {
        Bench b("smart");
        // A reachable code does change the unit: its model name follows the new code.
        const CliRun run = b.Run({"model", "85"});
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(OnlyObject(run).Text("before"), "84");
        EXPECT_EQ(OnlyObject(run).Text("after"), "85");
        EXPECT_EQ(b.unit->OnByte(0x01), "Smart 2200\r\n");
    }
    {
        // Every answer of the walk is "NA": nothing of the unit's EEPROM was read.
        ScratchFolder scratch;
        Bench b("smart");
        // Every "+" step answers "NA", so no EEPROM byte is read. The run reports zero steps, ends
        // "missed" and creates no file, temporary or final.
        b.Override("+", "NA");
        const CliRun run = b.Run({"eeprom", "--out", (scratch.Path() / "na.bin").string()});
        EXPECT_EQ(run.Status, 5);
        EXPECT_EQ(OnlyObject(run).Text("ended"), "missed");
        EXPECT_EQ(OnlyObject(run).Number("steps"), 0);
        EXPECT_TRUE(scratch.Names().empty());
    }
    {
        // One setting of the ten is not re-read: the reset is not known to have taken.
        Bench b("smart");
        // An empty answer to "s" leaves one setting unconfirmed after the reset. That ends
        // "no-answer" with status 4, not "reached".
        b.Override("s", "");
        const CliRun run = b.Run({"reset-defaults"});
        EXPECT_EQ(run.Status, 4);
        EXPECT_EQ(OnlyObject(run).Text("ended"), "no-answer");
    }
}

// Whatever the command, a unit that falls silent in the middle ends it as a lost link: status 4, no "R".
TEST(ProgrammingCli, AUnitThatFallsSilentEndsEveryChangeWithFour) {
    Bench reference("smart");
    reference.Run({"identify"});
    const int identifying = static_cast<int>(reference.unit->Received().size()) - 1;
    const std::vector<std::string> commands[] = {
        {"const", "0", "A0"},   {"model", "85"},         {"calibrate", "input", "235"},
        {"cycle", "self-test"}, {"write", "id", "BAY3"}, {"reset-defaults"},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(::testing::PrintToString(args));
        Bench b("smart");
        // Muted right after the first byte following identification, whatever that byte is for the
        // command.
        b.unit->SetMuteAfter(identifying + 1);  // answers the first byte only
        const CliRun run = b.Run(args);
        EXPECT_EQ(run.Status, 4) << run.Err;
        EXPECT_THAT(run.Err, HasSubstr("Could not establish connection to UPS."));
        EXPECT_NE(b.Received().back(), 'R');
        const FlatObject result = OnlyObject(run);
        // Even a lost run reports before, after and steps, so the JSON shape is the same for every
        // ending.
        EXPECT_TRUE(result.Has("before") && result.Has("after") && result.Has("steps"));
    }
}

TEST(ProgrammingCli, EepromFileIsWrittenWholeOrNotAtAll) {
    ScratchFolder scratch;
    const std::filesystem::path target = scratch.Path() / "dump.bin";
    {
        Bench b("smart");
        // A full dump against an unchanged unit must match the simulator's own EEPROM image.
        const CliRun run = b.Run({"eeprom", "--out", target.string()});
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(OnlyObject(run).Text("ended"), "reached");
        const auto image = b.unit->Eeprom();
        std::string expected(image.begin(), image.end());
        // Byte 0 of the expected image is zeroed to match what the walk writes there.
        expected[0] = '\0';  // the walk starts at 00 and does not read the byte there
        EXPECT_EQ(ScratchFolder::Read(target), expected);
    }
    // Kept for comparison: later failing runs must leave this file byte for byte as it is.
    const std::string good = ScratchFolder::Read(target);
    {
        // The unit falls silent in the middle: the dump of the earlier run stays as it was.
        Bench b("smart");
        Bench reference("smart");
        reference.Run({"identify"});
        // Identification plus 100 more answered bytes, so the walk stops partway through the dump.
        b.unit->SetMuteAfter(static_cast<int>(reference.unit->Received().size()) - 1 + 100);
        const CliRun run = b.Run({"eeprom", "--out", target.string()});
        EXPECT_EQ(run.Status, 4);
        EXPECT_EQ(OnlyObject(run).Text("ended"), "no-answer");
        // A partial dump never replaces the earlier complete one.
        EXPECT_EQ(ScratchFolder::Read(target), good);
    }
    {
        // An SC unit is refused for eeprom, and its target sc.bin is never created.
        Bench b("smart-sc");
        const CliRun run = b.Run({"eeprom", "--out", (scratch.Path() / "sc.bin").string()});
        EXPECT_EQ(run.Status, 5);
        EXPECT_THAT(run.Err, HasSubstr("selects a calibration constant"));
    }
    // No temporary file is left behind, and the refused dump was never created.
    EXPECT_EQ(scratch.Names(), std::vector<std::string>{"dump.bin"});
    // A target that cannot take the dump is known before the unit is asked.
    const std::pair<std::filesystem::path, std::string> unusable[] = {
        {scratch.Path() / "no-such-folder" / "x.bin", "no-such-folder: No such file or directory"},
        {target / "x.bin", "dump.bin: Not a directory"},
        {scratch.Path(), scratch.Path().string() + ": Is a directory"},
    };
    // An unusable target exits with 6 and names the file system's reason. The unit receives no
    // byte, so the target is checked before the port is used.
    for (const auto& [out, reason] : unusable) {
        SCOPED_TRACE(out.string());
        Bench b("smart");
        const CliRun run = b.Run({"eeprom", "--out", out.string()});
        EXPECT_EQ(run.Status, 6);
        EXPECT_THAT(run.Err, HasSubstr(reason));
        EXPECT_EQ(b.Received(), "");
    }
    // None of the unusable-target runs touched the earlier dump, including the one that puts x.bin
    // under the file dump.bin.
    EXPECT_EQ(ScratchFolder::Read(target), good);
}

// --- The built tool against kelvane-sim -----------------------------------------------------------------

TEST(ProgrammingCliEndToEnd, CommandsAgainstKelvaneSim) {
    ScratchFolder scratch;
    const std::string dump = (scratch.Path() / "smart.bin").string();
    // Every run identifies, which costs 1.5 s of real time: the runs go side by side.
    SimProcess smart({"--unit", "smart"});
    SimProcess jumping({"--unit", "smart", "--jump", "2"});
    SimProcess sc({"--unit", "smart-sc"});
    SimProcess second({"--unit", "second-gen-legacy2"});
    // All four CLI processes start before any Finish, so their identifications overlap in real
    // time.
    CliProcess constant({"--port", smart.Device(), "const", "6", "c8"});
    // Runs against the simulator started with --jump 2, so this calibration misses as the
    // in-process jump case does.
    CliProcess calibration({"--port", jumping.Device(), "calibrate", "input", "225"});
    CliProcess refused({"--port", sc.Device(), "eeprom", "--out", (scratch.Path() / "sc.bin").string()});
    CliProcess written({"--port", second.Device(), "write", "serial", "GS0431"});

    // Finish waits for exit under the hang limit, then reads the process's captured output and
    // error files.
    const CliRun constantRun = constant.Finish();
    EXPECT_EQ(constantRun.Status, 0) << constantRun.Err;
    EXPECT_EQ(OnlyObject(constantRun).Text("Const6Text"), "C8");

    const CliRun calibrationRun = calibration.Finish();
    EXPECT_EQ(calibrationRun.Status, 5);
    EXPECT_EQ(OnlyObject(calibrationRun).Text("ended"), "missed");
    EXPECT_THAT(calibrationRun.Err, HasSubstr("calibrate input"));

    const CliRun refusedRun = refused.Finish();
    EXPECT_EQ(refusedRun.Status, 5);
    EXPECT_EQ(OnlyObject(refusedRun).Text("ended"), "refused");

    const CliRun writtenRun = written.Finish();
    EXPECT_EQ(writtenRun.Status, 0) << writtenRun.Err;
    EXPECT_EQ(OnlyObject(writtenRun).Text("SerialNumberText"), "GS0431  ");

    // The same unit again: what the first run changed is what it answers now; then its EEPROM.
    CliProcess reread({"--port", smart.Device(), "const", "6", "C8"});
    // The smart simulator lives for the whole test and keeps the constant set by the first run.
    const CliRun rereadRun = reread.Finish();
    // Two steps: one away from the value it already has and one back.
    EXPECT_EQ(OnlyObject(rereadRun).Number("steps"), 2);  // already there: one step away and back
    CliProcess eeprom({"--port", smart.Device(), "eeprom", "--out", dump});
    const CliRun eepromRun = eeprom.Finish();
    EXPECT_EQ(eepromRun.Status, 0) << eepromRun.Err;
    const std::string bytes = ScratchFolder::Read(dump);
    ASSERT_EQ(bytes.size(), 256u);
    // The dump reflects the constant as the first run stepped it.
    EXPECT_EQ(static_cast<uint8_t>(bytes[0x13]), 0xC8);  // constant "6" as stepped
    // The refused SC dump left no file, and the good dump left no temporary beside it.
    EXPECT_EQ(scratch.Names(), std::vector<std::string>{"smart.bin"});
}

}  // namespace
}  // namespace kelvane::cli
