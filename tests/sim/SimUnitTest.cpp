// The simulated unit on its own: bytes in, answer bytes out, no line and no time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/Presets.h"
#include "sim/SimUnit.h"

namespace kelvane::sim {
namespace {

// EXPECT_NE records a missing preset without leaving the helper, because gtest's fatal assertions
// only work in functions that return void; the null pointer still goes back to the caller.
std::unique_ptr<SimUnit> Unit(const std::string& preset) {
    auto unit = SimUnit::FromPreset(preset);
    EXPECT_NE(unit, nullptr) << preset;
    return unit;
}

// Feeds a text of command bytes and returns the answer to the last of them.
std::string Send(SimUnit& unit, const std::string& commands) {
    // Answers to the earlier bytes are dropped, so an empty command text gives an empty answer.
    std::string answer;
    for (char c : commands) answer = unit.OnByte(static_cast<uint8_t>(c));
    return answer;
}

// The list must match in order, and lookup is exact: "Smart" and the empty name both give no unit.
TEST(SimUnitPresets, NamesComeInOrderAndEachBuildsItsUnit) {
    const std::vector<std::string> expected = {"smart",
                                               "smart-small",
                                               "smart-xl",
                                               "smart-sc",
                                               "smart-3g",
                                               "surt",
                                               "no-serial",
                                               "back-pro",
                                               "back-pro-1500",
                                               "second-gen",
                                               "second-gen-legacy1",
                                               "second-gen-legacy2",
                                               "monitor-only",
                                               "silent",
                                               "not-ups"};
    EXPECT_EQ(SimUnit::PresetNames(), expected);
    for (const auto& name : expected) {
        auto unit = SimUnit::FromPreset(name);
        ASSERT_NE(unit, nullptr) << name;
        EXPECT_EQ(unit->Name(), name);
    }
    EXPECT_EQ(SimUnit::FromPreset("Smart"), nullptr);
    EXPECT_EQ(SimUnit::FromPreset(""), nullptr);
}

// Unknown commands get "NA", "silent" answers nothing at all, and "not-ups" answers "ERR" with a
// line end.
TEST(SimUnitAnswers, EveryAnswerEndsWithLineEndAndUnknownCommandsGetNa) {
    auto unit = Unit("smart");
    EXPECT_EQ(Send(*unit, "Y"), "SM\r\n");
    EXPECT_EQ(Send(*unit, "L"), "228.9\r\n");
    EXPECT_EQ(Send(*unit, "j"), "0123:\r\n");
    EXPECT_EQ(Send(*unit, "0"), "9C\r\n");
    EXPECT_EQ(Send(*unit, "V"), "NA\r\n");

    EXPECT_EQ(Send(*Unit("silent"), "Y"), "");
    EXPECT_EQ(Send(*Unit("not-ups"), "Y"), "ERR\r\n");
}

TEST(SimUnitAnswers, SerialNumberKeepsItsZeroBytes) {
    // The length 16 must be given explicitly because the literal's zero bytes would otherwise end
    // the string: 12 serial characters, two zeros, then "\r\n".
    EXPECT_EQ(Send(*Unit("smart-small"), "n"), std::string("KV0603112233\0\0\r\n", 16));
}

TEST(SimUnitAnswers, CapabilityListCarriesAlertCharactersAsData) {
    for (const auto& preset : {"smart", "smart-3g", "surt", "monitor-only"}) {
        // "\x1a" is the byte 0x1A; the list starts with '#' and carries '+' and '$', which
        // elsewhere act as alert characters, so a reader must take them as data here.
        const std::string list = Send(*Unit(preset), "\x1a");
        EXPECT_EQ(list.front(), '#') << preset;
        EXPECT_NE(list.find('+'), std::string::npos) << preset;
        EXPECT_NE(list.find('$'), std::string::npos) << preset;
        EXPECT_LT(list.size(), 1000u) << preset;
    }
}

TEST(SimUnitProgrammingMode, SecondOneOfAPairEntersIt) {
    struct Case {
        const char* Preset;
        const char* Bytes;
        const char* LastAnswer;
        bool Entered;
    };
    // Each row gives the bytes fed in one after another, the answer to the last byte only, and
    // whether the unit ends in programming mode.
    const Case cases[] = {
        {"smart", "11", "PROG\r\n", true},
        {"monitor-only", "11", "APROG\r\n", true},
        {"second-gen", "11", "", true},  // enters without a word
        {"smart", "1", "", false},
        {"smart", "1Y1", "", false},  // another byte between the two breaks the pair
        {"smart", "111", "", true},   // the third "1" starts a new pair
    };
    for (const auto& c : cases) {
        auto unit = Unit(c.Preset);
        EXPECT_EQ(Send(*unit, c.Bytes), c.LastAnswer) << c.Preset << " " << c.Bytes;
        EXPECT_EQ(unit->InProgrammingMode(), c.Entered) << c.Preset << " " << c.Bytes;
    }
}

TEST(SimUnitProgrammingMode, ATimedPairNeedsItsPause) {
    struct Case {
        std::vector<int64_t> OnesAtMs;
        bool Entered;
    };
    // Times are milliseconds passed to OnByte. The second "1" must come at least 1000 ms after the
    // first: 999 fails and 1000 enters. In {0, 10, 1010} the "1" at 10 becomes the new first and
    // 1010 is 1000 after it; in {0, 10, 1000} the gap is only 990.
    const Case cases[] = {
        {{0, 1500}, true},      {{0, 999}, false},
        {{0, 1000}, true},      {{0, 10, 1010}, true},  // a "1" too soon is a new first one
        {{0, 10, 1000}, false},
    };
    for (const Case& c : cases) {
        auto unit = Unit("smart");
        std::string answer;
        for (int64_t at : c.OnesAtMs) answer = unit->OnByte('1', at);
        EXPECT_EQ(unit->InProgrammingMode(), c.Entered) << ::testing::PrintToString(c.OnesAtMs);
        EXPECT_EQ(answer, c.Entered ? "PROG\r\n" : "") << ::testing::PrintToString(c.OnesAtMs);
        // Only the programming mode lets a constant step.
        EXPECT_EQ(unit->OnByte('0', 5000), "9C\r\n");
        // In programming mode "+" steps the constant from 0x9C to 0x9D; outside it the unit
        // answers "NA".
        EXPECT_EQ(unit->OnByte('+', 5001), c.Entered ? "9D\r\n" : "NA\r\n");
    }
}

TEST(SimUnitAnswers, ByteWithTwoMeaningsAnswersAsThatUnitDoes) {
    // "#" is a constant on SC units and the EEPROM walk's start elsewhere.
    EXPECT_EQ(Send(*Unit("smart-sc"), "#"), "8F\r\n");
    EXPECT_EQ(Send(*Unit("smart"), "#"), "00\r\n");

    // "^" is a constant on third-generation units: asking twice gives the same value.
    auto thirdGen = Unit("smart-3g");
    EXPECT_EQ(Send(*thirdGen, "^"), "85\r\n");
    EXPECT_EQ(Send(*thirdGen, "^"), "85\r\n");
    // Elsewhere it switches bypass on and off again.
    auto smart = Unit("smart");
    EXPECT_EQ(Send(*smart, "^"), "BYP\r\n");
    EXPECT_EQ(Send(*smart, "^"), "INV\r\n");

    // "b" and "e" also have different meanings: a dotted text on "smart-3g", a decimal reading on
    // "back-pro", and a two-digit code for "e" on "smart".
    EXPECT_EQ(Send(*Unit("smart-3g"), "b"), "652.12.I\r\n");
    EXPECT_EQ(Send(*Unit("back-pro"), "e"), "13.65\r\n");
    EXPECT_EQ(Send(*Unit("smart"), "e"), "00\r\n");
}

// Every "H" answers the current model code and then raises it by one in the EEPROM image, so 0x4A
// is followed by 0x4B.
TEST(SimUnitAnswers, SecondGenModelCodeMovesOnWithEveryQuery) {
    auto unit = Unit("second-gen-legacy2");
    EXPECT_EQ(Send(*unit, "H"), "4A\r\n");
    EXPECT_EQ(unit->Eeprom()[eeprom::kModelCode], 0x4A);
    EXPECT_EQ(Send(*unit, "H"), "4B\r\n");
    EXPECT_EQ(unit->Eeprom()[eeprom::kModelCode], 0x4B);
}

// kelvane-sim and the window's simulated ports may serve one unit for days.
TEST(SimUnitReceived, KeepsTheNewestBytesWithinItsBound) {
    auto unit = SimUnit::FromPreset("smart");
    // Three times the bound plus five pushes the record past its bound several times before the
    // final "R".
    const std::size_t sent = 3 * SimUnit::kReceivedKept + 5;
    for (std::size_t i = 0; i < sent; ++i) unit->OnByte(i % 2 == 0 ? 'Y' : 'B');
    unit->OnByte('R');

    const std::vector<uint8_t>& received = unit->Received();
    // Any size from the bound up to twice the bound is accepted, so the record may be trimmed in
    // batches rather than one byte at a time; only the newest bytes are checked.
    EXPECT_GE(received.size(), SimUnit::kReceivedKept);
    EXPECT_LE(received.size(), 2 * SimUnit::kReceivedKept);
    ASSERT_GE(received.size(), 3u);
    // The run ends with "B", "Y" (its last index is even), then comes the "R".
    EXPECT_EQ(std::string(received.end() - 3, received.end()), "BYR");
}

// The image puts each constant at its named offset with the same value the unit answers, for
// example 0x8F for "#" on this SC unit.
TEST(SimUnitEeprom, ImageHoldsConstantsSettingsAndIdentity) {
    auto unit = Unit("smart-sc");
    const auto image = unit->Eeprom();
    EXPECT_EQ(image[eeprom::kConst0], 0x9C);
    EXPECT_EQ(image[eeprom::kConst6], 0xC4);
    EXPECT_EQ(image[eeprom::kConstHash], 0x8F);
    EXPECT_EQ(image[eeprom::kSettings], 0);  // first value of the low transfer list
    // The serial field is compared over 14 bytes and the UPS identity over 8.
    EXPECT_EQ(std::string(image.begin() + eeprom::kSerialNumber, image.begin() + eeprom::kSerialNumber + 14),
              "KV0822334455AB");
    EXPECT_EQ(std::string(image.begin() + eeprom::kUpsId, image.begin() + eeprom::kUpsId + 8), "UPS_IDEN");
    // Units differ beyond the named fields, so two dumps of different units never compare equal.
    EXPECT_NE(image, Unit("smart")->Eeprom());
}

TEST(SimUnitEeprom, ImageFollowsTheStateItIsBuiltFrom) {
    // The definition is a copy that can be edited before the unit is built from it, so the answers
    // and the image must both reflect the edits.
    auto definition = PresetDefinition("smart");
    ASSERT_TRUE(definition.has_value());
    definition->Items['0'].Byte = 0xA0;
    definition->Items['E'].Choice = 3;
    definition->Items['c'].Text = "BAY3";
    SimUnit unit(std::move(*definition));
    EXPECT_EQ(Send(unit, "0"), "A0\r\n");
    // Choice 3 of "E" answers "OFF", and the same index 3 is stored at kSettings + 3.
    EXPECT_EQ(Send(unit, "E"), "OFF\r\n");
    const auto image = unit.Eeprom();
    EXPECT_EQ(image[eeprom::kConst0], 0xA0);
    EXPECT_EQ(image[eeprom::kSettings + 3], 3);
    // A shorter UPS identity is padded with spaces to the field's 8 bytes.
    EXPECT_EQ(std::string(image.begin() + eeprom::kUpsId, image.begin() + eeprom::kUpsId + 8), "BAY3    ");
}

TEST(SimUnitOverrides, CommandNotation) {
    struct Case {
        const char* Command;
        int Byte;  // -1: refused
    };
    // Accepted forms: a single printable character, caret notation in either case (^M is 0x4D
    // minus 0x40, so 0x0D; ^@ is 0 and ^? is 0x7F), or 0x followed by exactly two hex digits. Raw
    // control bytes, pairs and bad digits are refused.
    const Case cases[] = {
        {"L", 'L'},   {"^", '^'},   {" ", ' '},    {"^A", 0x01},   {"^a", 0x01},   {"^M", 0x0D},
        {"^Z", 0x1A}, {"^@", 0x00}, {"^?", 0x7F},  {"0x1A", 0x1A}, {"0X1a", 0x1A}, {"0x00", 0x00},
        {"", -1},     {"LL", -1},   {"\x01", -1},  {"\x7f", -1},   {"^1", -1},     {"^~", -1},
        {"0x", -1},   {"0x1", -1},  {"0x123", -1}, {"0xG1", -1},   {"^AB", -1},
    };
    for (const auto& c : cases) {
        // 0xEE is none of the expected bytes, so a parse that reports success without writing the
        // byte still fails.
        uint8_t byte = 0xEE;
        std::string why;
        const bool parsed = SimUnit::ParseCommand(c.Command, &byte, &why);
        EXPECT_EQ(parsed, c.Byte >= 0) << "\"" << c.Command << "\"";
        if (parsed) {
            EXPECT_EQ(byte, c.Byte) << c.Command;
        } else {
            // Every refusal must give a reason.
            EXPECT_FALSE(why.empty()) << c.Command;
        }
    }
}

TEST(SimUnitOverrides, TextEscapes) {
    struct Case {
        const char* Text;
        std::string Bytes;
        bool Parsed;
    };
    const Case cases[] = {
        {"228.9", "228.9", true},
        {"\\r\\n", "\r\n", true},
        {"AB\\0C", std::string("AB\0C", 4), true},
        {"\\x41\\x0a", "A\n", true},
        {"\\xfF", "\xff", true},
        {"a\\\\b", "a\\b", true},
        {"", "", true},
        {"abc\\", "", false},
        {"\\q", "", false},
        {"\\x4", "", false},
        {"\\xZ1", "", false},
    };
    for (const auto& c : cases) {
        // The output is compared only on success, so its content on refusal is left unchecked.
        std::string bytes = "unchanged";
        std::string why;
        EXPECT_EQ(SimUnit::ParseText(c.Text, &bytes, &why), c.Parsed) << c.Text;
        if (c.Parsed) {
            EXPECT_EQ(bytes, c.Bytes) << c.Text;
        } else {
            EXPECT_FALSE(why.empty()) << c.Text;
        }
    }
}

TEST(SimUnitOverrides, ReplaceTheAnswerButNotWhatTheUnitDoes) {
    auto unit = Unit("smart");
    struct Case {
        const char* Command;
        const char* Text;
        std::string Sent;
    };
    // "\r\n" is added to the override unless the text is empty or ends in a line feed, as the
    // "^M", "O" and "F" rows show; zero bytes are kept as given.
    const Case cases[] = {
        {"L", "231.0", "231.0\r\n"},
        {"^A", "Smart SC 1500 RM", "Smart SC 1500 RM\r\n"},
        {"0x1A", "#s431abcde4$", "#s431abcde4$\r\n"},
        {"^M", "\\n", "\n"},      // a lone line feed, no line end appended
        {"O", "\\r\\n", "\r\n"},  // a bare line end
        {"F", "", ""},            // no answer at all
        {"n", "AB\\0\\0", std::string("AB\0\0\r\n", 6)},
    };
    for (const auto& c : cases) {
        std::string why;
        ASSERT_TRUE(unit->OverrideAnswer(c.Command, c.Text, &why)) << c.Command << ": " << why;
        uint8_t byte = 0;
        // The byte to send is found with the same notation that the override was registered under.
        ASSERT_TRUE(SimUnit::ParseCommand(c.Command, &byte, nullptr));
        EXPECT_EQ(unit->OnByte(byte), c.Sent) << c.Command;
    }

    // Silencing "1" leaves the programming-mode entry in place.
    ASSERT_TRUE(unit->OverrideAnswer("1", ""));
    EXPECT_EQ(Send(*unit, "11"), "");
    EXPECT_TRUE(unit->InProgrammingMode());
}

// A refused override changes nothing; for a bad command, the reason quotes the command text.
TEST(SimUnitOverrides, MalformedOneLeavesTheUnitAlone) {
    auto unit = Unit("smart");
    std::string why;
    EXPECT_FALSE(unit->OverrideAnswer("LL", "1", &why));
    EXPECT_NE(why.find("LL"), std::string::npos);
    EXPECT_FALSE(unit->OverrideAnswer("L", "bad\\", &why));
    EXPECT_EQ(Send(*unit, "L"), "228.9\r\n");
}

TEST(SimUnitMute, AnswersTheGivenNumberOfBytesThenStops) {
    auto unit = Unit("smart");
    // The count starts at this call. "Y" and the first "1" use up the two bytes, so the second "1"
    // is recorded but neither answered nor acted on.
    unit->SetMuteAfter(2);
    EXPECT_EQ(Send(*unit, "Y"), "SM\r\n");
    EXPECT_EQ(Send(*unit, "1"), "");  // the first of a pair counts as received too
    EXPECT_EQ(Send(*unit, "1"), "");
    EXPECT_FALSE(unit->InProgrammingMode());  // a silent unit acts on nothing
    EXPECT_EQ(Send(*unit, "Y"), "");
    EXPECT_EQ(unit->Received(), (std::vector<uint8_t>{'Y', '1', '1', 'Y'}));

    // -1 turns muting off and 0 mutes from the very next byte.
    unit->SetMuteAfter(-1);
    EXPECT_EQ(Send(*unit, "Y"), "SM\r\n");
    unit->SetMuteAfter(0);
    EXPECT_EQ(Send(*unit, "Y"), "");
}

// Queued alerts wait for the next non-empty answer, go in front of it in order of injection and
// are then gone; a muted unit sends none of them.
TEST(SimUnitAlerts, RideOnTheNextAnswerInOrder) {
    auto unit = Unit("smart");
    unit->InjectAlert('!');
    unit->InjectAlert('$');
    EXPECT_EQ(Send(*unit, "1"), "");  // not answered: the alerts wait
    EXPECT_EQ(Send(*unit, "L"), "!$228.9\r\n");
    EXPECT_EQ(Send(*unit, "L"), "228.9\r\n");

    unit->InjectAlert('!');
    unit->SetMuteAfter(0);
    EXPECT_EQ(Send(*unit, "L"), "");
}

TEST(SimUnitAlerts, GoBeforeOrBehindTheNextAnswerOrOnTheirOwn) {
    using Timing = SimUnit::AlertTiming;
    auto unit = Unit("smart");
    unit->InjectAlert('!', Timing::AfterAnswer);
    unit->InjectAlert('$', Timing::BeforeAnswer);
    unit->InjectAlert('!', Timing::OnItsOwn);
    unit->InjectAlert('$', Timing::OnItsOwn);
    // BeforeAnswer goes ahead of the answer and AfterAnswer behind its line end. OnItsOwn alerts
    // stay out of the answer and come out of TakeUnprompted, in order and only once.
    EXPECT_EQ(Send(*unit, "L"), "$228.9\r\n!");
    EXPECT_EQ(unit->TakeUnprompted(), "!$");
    EXPECT_EQ(unit->TakeUnprompted(), "");

    unit->InjectAlert('!', Timing::OnItsOwn);
    unit->SetMuteAfter(0);
    EXPECT_EQ(unit->TakeUnprompted(), "");  // a silent unit sends nothing on its own either
}

TEST(SimUnitOverrides, AFinalBackslashCSendsNoLineEnd) {
    auto unit = Unit("smart");
    std::string why;
    ASSERT_TRUE(unit->OverrideAnswer("L", "228.9\\c", &why)) << why;
    // A final "\c" keeps the answer bare. Anywhere else it is refused with a reason that mentions
    // the end, and ParseText refuses it at the end as well.
    EXPECT_EQ(Send(*unit, "L"), "228.9");
    ASSERT_TRUE(unit->OverrideAnswer("n", "QS01234567890123456789", &why)) << why;
    // An override longer than the field is sent in full.
    EXPECT_EQ(Send(*unit, "n"), "QS01234567890123456789\r\n");  // longer than its field, as sent
    EXPECT_FALSE(unit->OverrideAnswer("L", "22\\c8", &why));
    EXPECT_NE(why.find("end"), std::string::npos);
    std::string bytes;
    EXPECT_FALSE(SimUnit::ParseText("228\\c", &bytes, &why));  // not for texts other than answers
}

TEST(SimUnitReceived, RecordsEveryByteInOrder) {
    // Even a unit that never answers records every byte, control bytes included.
    auto unit = Unit("silent");
    Send(*unit, std::string("Y\x01\x1aR", 4));
    EXPECT_EQ(unit->Received(), (std::vector<uint8_t>{'Y', 0x01, 0x1A, 'R'}));
}

}  // namespace
}  // namespace kelvane::sim
