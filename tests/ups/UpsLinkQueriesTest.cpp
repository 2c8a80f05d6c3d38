// The query operations: command and answer length of each, storage, conversions, decoded settings and
// status registers.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/ups/ScriptedLine.h"
#include "ups/UpsLink.h"

namespace kelvane {
namespace {

using fake::LinkHarness;
using Transcript = std::vector<std::string>;

// One text query: the member to call, the transcript entry it must leave, written as the command
// and the requested length with control bytes as caret letters (0x0A as "^J"), the command byte
// the scripted line answers, and the member the answer lands in.
struct TextQuery {
    std::string (UpsLink::*read)();
    const char* sent;
    uint8_t command;
    std::function<std::string_view(const UpsLink&)> stored;
    // Only the serial number changes with family in the table: 14 characters for Smart, 8 for
    // FamilySmart2ndGen.
    int16_t family = FamilySmart;
};

// Turns a member name into an accessor, so each row names where its answer is stored.
#define STORED(member) [](const UpsLink& link) -> std::string_view { return link.member; }

TEST(UpsLinkQueries, EachQuerySendsItsCommandAndStoresTheAnswer) {
    // 'e' and 'c' each appear twice with different lengths: the same command byte is asked for 2
    // or 5 and for 8 or 5 bytes, depending on the query.
    const std::vector<TextQuery> queries = {
        {&UpsLink::ReadInputVoltage, "L(5)", 'L', STORED(InputVoltageText)},
        {&UpsLink::ReadOutputVoltage, "O(5)", 'O', STORED(OutputVoltageText)},
        {&UpsLink::ReadLoad, "P(5)", 'P', STORED(LoadPercentText)},
        {&UpsLink::ReadBatteryVoltage, "B(5)", 'B', STORED(BatteryVoltageText)},
        {&UpsLink::ReadBatteryCharge, "f(5)", 'f', STORED(BatteryChargeText)},
        {&UpsLink::ReadRunTime, "j(4)", 'j', STORED(RunTimeText)},
        {&UpsLink::ReadTemperature, "C(5)", 'C', STORED(TemperatureText)},
        {&UpsLink::ReadLineFrequency, "F(5)", 'F', STORED(LineFrequencyText)},
        {&UpsLink::ReadRtPlusBatteryVoltage, "^J(8)", 0x0A, STORED(RtPlusBatteryVoltageText)},
        {&UpsLink::ReadRtMinusBatteryVoltage, "^K(8)", 0x0B, STORED(RtMinusBatteryVoltageText)},
        {&UpsLink::ReadRtPlus400BatteryVoltage, "^G(8)", 0x07, STORED(RtPlus400BatteryVoltageText)},
        {&UpsLink::ReadRtMinus400BatteryVoltage, "^H(8)", 0x08, STORED(RtMinus400BatteryVoltageText)},
        {&UpsLink::ReadSerialNumber, "n(14)", 'n', STORED(SerialNumberText)},
        {&UpsLink::ReadSerialNumber, "n(8)", 'n', STORED(SerialNumberText), FamilySmart2ndGen},
        {&UpsLink::ReadManufactureDate, "m(8)", 'm', STORED(ManufactureDateText)},
        {&UpsLink::ReadBatteryReplaceDate, "x(8)", 'x', STORED(BatteryReplaceDateText)},
        {&UpsLink::ReadUpsId, "c(8)", 'c', STORED(UpsIdText)},
        {&UpsLink::ReadNominalBatteryVoltage, "g(3)", 'g', STORED(NominalBatteryVoltageText)},
        {&UpsLink::ReadBatteryPacks, ">(3)", '>', STORED(BatteryPacksText)},
        {&UpsLink::ReadNominalOutputVoltage, "o(3)", 'o', STORED(NominalOutputVoltageText)},
        {&UpsLink::ReadLowTransferVoltage, "l(3)", 'l', STORED(LowTransferVoltageText)},
        {&UpsLink::ReadUpTransferVoltage, "u(3)", 'u', STORED(UpTransferVoltageText)},
        {&UpsLink::ReadSelfTestInterval, "E(3)", 'E', STORED(SelfTestIntervalText)},
        {&UpsLink::ReadShutdownDelay, "p(3)", 'p', STORED(ShutdownDelayText)},
        {&UpsLink::ReadWakeupDelay, "r(3)", 'r', STORED(WakeupDelayText)},
        {&UpsLink::ReadLowBatteryWarning, "q(2)", 'q', STORED(LowBatteryWarningText)},
        {&UpsLink::ReadReturnThreshold, "e(2)", 'e', STORED(ReturnThresholdText)},
        {&UpsLink::ReadModelCode2nd, "H(2)", 'H', STORED(ModelCode2ndText)},
        {&UpsLink::ReadConst0, "0(2)", '0', STORED(Const0Text)},
        {&UpsLink::ReadConst4, "4(2)", '4', STORED(Const4Text)},
        {&UpsLink::ReadConst5, "5(2)", '5', STORED(Const5Text)},
        {&UpsLink::ReadConst6, "6(2)", '6', STORED(Const6Text)},
        {&UpsLink::ReadConstHash, "#(2)", '#', STORED(ConstHashText)},
        {&UpsLink::ReadConstDollar, "$(2)", '$', STORED(ConstDollarText)},
        {&UpsLink::ReadConstPercent, "%(2)", '%', STORED(ConstPercentText)},
        {&UpsLink::ReadConstCaret, "^(2)", '^', STORED(ConstCaretText)},
        {&UpsLink::ReadConstCtrlD, "^D(2)", 0x04, STORED(ConstCtrlDText)},
        {&UpsLink::ReadFloatVoltage, "e(5)", 'e', STORED(FloatVoltageText)},
        {&UpsLink::ReadRatio, "w(5)", 'w', STORED(RatioText)},
        {&UpsLink::ReadBbdVoltage, "2(5)", '2', STORED(BbdVoltageText)},
        {&UpsLink::ReadEutVoltage, "v(5)", 'v', STORED(EutVoltageText)},
        {&UpsLink::ReadDcOffset, "d(5)", 'd', STORED(DcOffsetText)},
        {&UpsLink::ReadCapacitorLoad, "c(5)", 'c', STORED(CapacitorLoadText)},
    };
    for (const TextQuery& q : queries) {
        SCOPED_TRACE(q.sent);
        LinkHarness h;
        h.link.Family = q.family;
        // "12" fits even the return threshold, which keeps only three characters, so no row is
        // cut.
        h.line->Answer(q.command, {"12"});

        // Calls the member through its pointer; the returned text, the stored member and the
        // single transcript entry must all agree.
        EXPECT_EQ((h.link.*q.read)(), "12");
        EXPECT_EQ(q.stored(h.link), "12");
        // Exactly one entry, so each query makes one exchange with no retry.
        EXPECT_EQ(h.log.Transcript, Transcript{q.sent});
    }
}

// Each reading keeps its text and converts it to a number; an answer that is no number gives 0.
TEST(UpsLinkQueries, ReadingsConvertToValues) {
    LinkHarness h;
    h.line->Answer('L', {"118.5"});
    h.line->Answer('O', {"NA"});
    h.line->Answer('B', {"1+3.6"});
    h.line->Answer('f', {"100.0"});
    h.line->Answer('>', {"002"});

    // Set first so the "NA" answer is seen to reset it to 0 rather than leave it.
    h.link.OutputVoltageValue = 230;
    h.link.ReadInputVoltage();
    h.link.ReadOutputVoltage();
    h.link.ReadBatteryVoltage();
    h.link.ReadBatteryCharge();
    h.link.ReadBatteryPacks();

    EXPECT_FLOAT_EQ(h.link.InputVoltageValue, 118.5f);
    EXPECT_FLOAT_EQ(h.link.OutputVoltageValue, 0.0f);
    EXPECT_EQ(h.link.BatteryVoltageText, "13.6") << "the alert character is not part of the reading";
    EXPECT_FLOAT_EQ(h.link.BatteryVoltageValue, 13.6f);
    EXPECT_FLOAT_EQ(h.link.BatteryChargeValue, 100.0f);
    // "002" converts to the integer 2.
    EXPECT_EQ(h.link.BatteryPacksValue, 2);
}

TEST(UpsLinkQueries, LoadInWattsFollowsTheRating) {
    struct Case {
        float ratedPower;
        const char* answer;
        float watts;
        const char* wattsText;
    };
    // The expected watts are 0.7 × rating × per cent / 100: 1400 VA at 33.3 % gives 9.8 × 33.3 =
    // 326.34 W, shown as "326".
    const std::vector<Case> cases = {
        {1000.0f, "050.0", 350.0f, "350"},
        {1400.0f, "050.0", 490.0f, "490"},
        {1400.0f, "033.3", 326.34f, "326"},  // truncated, not rounded
        {0.0f, "080.0", 0.0f, "0"},          // no rating known
        {1400.0f, "NA", 0.0f, "0"},
        // Exact products stay exact, where the float watts per per cent (4.2 is 4.1999998) lose a watt.
        {600.0f, "050.0", 210.0f, "210"},
        {600.0f, "100.0", 420.0f, "420"},
        {3000.0f, "010.0", 210.0f, "210"},
        {750.0f, "040.0", 210.0f, "210"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ratedPower) + " VA at " + c.answer);
        LinkHarness h;
        // As identification leaves them.
        h.link.RatedPower = c.ratedPower;
        h.link.WattsPerPercent = static_cast<float>(c.ratedPower * 0.007);
        h.line->Answer('P', {c.answer});

        h.link.ReadLoad();

        // The tolerance covers float error in fractional watts such as 326.34; the text is
        // compared exactly.
        EXPECT_NEAR(h.link.LoadWattsValue, c.watts, 0.01);
        EXPECT_EQ(h.link.LoadWattsText, c.wattsText);
    }
}

// Run time comes back as minutes, possibly zero-padded and followed by a colon.
TEST(UpsLinkQueries, RunTimeIsNormalisedToMinutes) {
    struct Case {
        const char* answer;  // null: no answer
        uint16_t minutes;
        const char* text;
    };
    // A trailing colon is ignored, and values past 65535, the largest uint16_t, are held at 65535.
    const std::vector<Case> cases = {
        {"0123", 123, "123"},
        {"0123:", 123, "123"},
        {"999999", 65535, "65535"},
        // No number is no reading, whether nothing came or something else did.
        {nullptr, 0, ""},
        {"NA", 0, ""},
        {":", 0, ""},
        {"-", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer != nullptr ? c.answer : "no answer");
        LinkHarness h;
        // Set to 7 first so a failed reading is seen to clear the minutes to 0 and the text to
        // empty.
        h.link.RunTimeMinutes = 7;
        if (c.answer != nullptr) h.line->Answer('j', {c.answer});

        EXPECT_EQ(h.link.ReadRunTime(), c.text);
        EXPECT_EQ(h.link.RunTimeMinutes, c.minutes);
        EXPECT_EQ(h.link.RunTimeText, c.text);
    }
}

// ReadReturnThreshold keeps three characters of "12345", and ReadModel, asked with command 0x01,
// keeps the first 26 of its answer.
TEST(UpsLinkQueries, LongAnswersAreCutAtTheMembersCapacity) {
    LinkHarness h;
    h.line->Answer('e', {"12345"});
    h.line->Answer(0x01, {"Smart 1400 with a name far too long for it"});

    EXPECT_EQ(h.link.ReadReturnThreshold(), "123");
    EXPECT_EQ(h.link.ReadModel(), "Smart 1400 with a name far");
}

TEST(UpsLinkQueries, DecodedSettingsLookAtTheFirstCharacterOnly) {
    struct Case {
        uint8_t command;
        std::optional<std::string> answer;
        const char* stored;
    };
    // Only the first character decides: "NA" reads like "N", and no answer or an unknown character
    // such as "X" or "?" leaves the stored text as it was.
    const std::vector<Case> cases = {
        {'k', "0", " 5 Seconds"}, {'k', "T", "30 Seconds"}, {'k', "L", "Low Battery"},
        {'k', "N", " Disabled"},  {'k', "NA", " Disabled"}, {'k', std::nullopt, "previous"},
        {'k', "X", "previous"},   {'s', "H", " High "},     {'s', "L", " Low "},
        {'s', "M", " Medium"},    {'s', "A", " Auto "},     {'s', std::nullopt, "previous"},
        {'s', "?", "previous"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.command)) + " " + c.answer.value_or("no answer"));
        LinkHarness h;
        // Both texts start as "previous" so an answer that decodes to nothing is seen to keep
        // them.
        h.link.AlarmDelayText = "previous";
        h.link.SensitivityText = "previous";
        if (c.answer) h.line->Answer(c.command, {*c.answer});

        const std::string stored = c.command == 'k' ? h.link.ReadAlarmDelay() : h.link.ReadSensitivity();

        EXPECT_EQ(stored, c.stored);
        // Each query asks once, for one byte; only the first four characters of the entry are
        // compared.
        ASSERT_EQ(h.log.Transcript.size(), 1u);
        EXPECT_EQ(h.log.Transcript[0].substr(0, 4), c.command == 'k' ? "k(1)" : "s(1)");
    }
}

TEST(UpsLinkQueries, RegisterTakesTwoHexDigitsOrKeepsItsByte) {
    struct Case {
        std::optional<std::string> answer;
        uint8_t value;
    };
    // The first two characters must both be hex digits, of either case, and anything after them is
    // ignored: "A5x" gives 0xA5, while "0", "8G", "NA" or no answer keeps 0x42.
    const std::vector<Case> cases = {
        {"08", 0x08}, {"fF", 0xFF}, {"A5x", 0xA5}, {std::nullopt, 0x42},
        {"NA", 0x42}, {"0", 0x42},  {"8G", 0x42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.value_or("no answer"));
        LinkHarness h;
        // A marker byte, so a rejected answer is seen to leave the register as it was.
        h.link.StateRegister1 = 0x42;
        if (c.answer) h.line->Answer('~', {*c.answer});

        EXPECT_EQ(h.link.ReadStateRegister1(), c.value);
        EXPECT_EQ(h.link.StateRegister1, c.value);
    }
}

TEST(UpsLinkQueries, RegisterRefreshReadsAllFourInOrder) {
    LinkHarness h;
    h.line->Answer('~', {"01"});
    h.line->Answer('\'', {"02"});
    h.line->Answer('8', {"03"});
    h.line->Answer('Q', {"08"});

    // The registers are asked in the order ~, ', 8 and Q, each for two characters, and the call
    // returns the last, StatusFlags.
    EXPECT_EQ(h.link.RefreshRegisters(), 0x08);

    EXPECT_EQ(h.log.Transcript, (Transcript{"~(2)", "'(2)", "8(2)", "Q(2)"}));
    EXPECT_EQ(h.link.StateRegister1, 0x01);
    EXPECT_EQ(h.link.StateRegister2, 0x02);
    EXPECT_EQ(h.link.StateRegister3, 0x03);
    EXPECT_EQ(h.link.StatusFlags, 0x08);
}

}  // namespace
}  // namespace kelvane
