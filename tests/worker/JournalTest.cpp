// The service journal: what the dispatcher records of a visit to a simulated unit, and the journal's
// own lines read back as they were written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/worker/DispatcherBench.h"
#include "worker/Journal.h"

namespace kelvane::testing {
namespace {

// Returns the text of the first pair with the given name; a missing member yields "<absent>", so a
// failed EXPECT_EQ shows that marker instead of an empty string that could pass for an empty
// value.
std::string Value(const JournalValues& values, const std::string& member) {
    for (const auto& [name, text] : values) {
        if (name == member) return text;
    }
    return "<absent>";
}

TEST(ServiceJournal, AVisitRecordsEveryCommandInOrderWithItsValuesBeforeAndAfter) {
    DispatchBench b("smart");
    MemoryJournal journal;
    // The connect entry is recorded by hand before the journal reaches the dispatcher, so it is
    // entries[0] and the seven Run calls fill entries 1 to 7.
    journal.Record(ConnectEntry(b.ups));
    b.dispatcher.SetJournal(&journal);

    b.Type("Const0", "A0");
    b.Run('l');  // constant "0" stands at 9C
    b.Type("InputVoltageConstantSmart", "230");
    b.Run('J');  // the input reads 228.9
    b.Run('w');  // self-test interval, one place on
    b.Type("SerialNumber", "KV0000000001");
    b.Run('k');
    b.Type("BatSmart2nd", "27.40");
    b.Run('s');  // a 2nd-generation calibration: this unit has none, nothing is sent
    b.Run('P');
    b.Run('2', '+');

    const std::vector<JournalEntry> entries = journal.Entries();
    // Eight is the connect entry plus one for each of the seven Run calls, including the refused
    // 's'.
    ASSERT_EQ(entries.size(), 8u);
    const JournalEntry& connect = entries[0];
    EXPECT_EQ(connect.Kind, JournalEntry::Connect);
    EXPECT_EQ(Value(connect.Identity, "ModelNameText"), "Smart 1400");
    EXPECT_EQ(Value(connect.Identity, "SerialNumberText"), "KV0527310642XB");
    EXPECT_EQ(Value(connect.Identity, "Family"), "Smart");
    EXPECT_EQ(Value(connect.Snapshot, "Const0Text"), "9C");
    EXPECT_EQ(Value(connect.Snapshot, "InputVoltageText"), "228.9");

    struct Expected {
        std::string_view Kind;
        const char* What;
        const char* Asked;
        const char* Member;
        const char* Before;
        const char* After;
        const char* Ended;
    };
    // Row i is checked against entries[i + 1]; values read from b.ups are taken after the visit,
    // so they hold the unit's final texts, and the refused battery row expects Before and After to
    // be equal because nothing was sent.
    const Expected expected[] = {
        {JournalEntry::Change, "Const0", "A0", "Const0Text", "9C", "A0", "reached"},
        {JournalEntry::Change, "InputVoltageConstantSmart", "230", "InputVoltageText", "228.9",
         b.ups.InputVoltageText.CStr(), "reached"},
        {JournalEntry::Change, "SelfTest", "", "SelfTestIntervalText", "336", "168", "reached"},
        {JournalEntry::Change, "SerialNumber", "KV0000000001", "SerialNumberText", "KV0527310642XB",
         b.ups.SerialNumberText.CStr(), "reached"},
        {JournalEntry::Change, "BatSmart2nd", "", "BatteryVoltageText", b.ups.BatteryVoltageText.CStr(),
         b.ups.BatteryVoltageText.CStr(), "refused"},
        {JournalEntry::Action, "SelfTest", "", "", "", "", "reached"},
        {JournalEntry::Step, "LoadPercent", "+", "LoadPercentText", nullptr, b.ups.LoadPercentText.CStr(),
         "reached"},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        const JournalEntry& entry = entries[i + 1];
        SCOPED_TRACE(entry.What);
        EXPECT_EQ(entry.Kind, e.Kind);
        EXPECT_EQ(entry.What, e.What);
        // Action rows are not checked for a member, and an empty Asked or a null Before means "not
        // checked", not "must be empty".
        if (e.Kind != JournalEntry::Action) {
            EXPECT_EQ(entry.Member, e.Member);
        }
        if (e.Asked[0] != '\0') {
            EXPECT_EQ(entry.Asked, e.Asked);
        }
        if (e.Before) {
            EXPECT_EQ(entry.Before, e.Before);
        }
        EXPECT_EQ(entry.After, e.After);
        EXPECT_EQ(entry.Ended, e.Ended);
        EXPECT_FALSE(entry.Time.empty());
    }
    // The refusal says why, and a step really moved the reading.
    EXPECT_FALSE(entries[5].Detail.empty());
    // entries[5] is the BatSmart2nd row, expected[4].
    EXPECT_FALSE(entries[5].Done());
    EXPECT_NE(entries[7].Before, entries[7].After);
}

// A change that does not reach its target is journalled as such, never as done.
TEST(ServiceJournal, AChangeShortOfItsTargetIsNotDone) {
    DispatchBench b("smart");
    MemoryJournal journal;
    b.dispatcher.SetJournal(&journal);
    b.unit->SetJumpAt(1);  // the reading leaps 40 V past the reference at the first step
    b.Type("InputVoltageConstantSmart", "230");
    b.Run('J');
    b.unit->SetMuteAfter(3);  // the selection and two steps, then silence
    b.Type("Const0", "A0");
    b.Run('l');

    const std::vector<JournalEntry> entries = journal.Entries();
    // This test records no connect entry, so index 0 is the voltage change and index 1 the
    // constant change.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Ended, "missed");
    // The reading was 228.9 before the jump and is 40 higher after it, giving 268.9, beyond the
    // asked 230, so the change ends as missed rather than reached.
    EXPECT_EQ(entries[0].After, "268.9");
    EXPECT_NE(entries[0].Detail.find("268.9"), std::string::npos) << entries[0].Detail;
    EXPECT_EQ(entries[1].Ended, "no-answer");
    // Silence after the selection and two steps leaves the entry with the value it found, 9C, and
    // the ending no-answer.
    EXPECT_EQ(entries[1].Before, "9C");
    for (const JournalEntry& entry : entries) EXPECT_FALSE(entry.Done());
}

TEST(ServiceJournal, LinesReadBackAsWritten) {
    JournalEntry connect;
    connect.Time = "2026-12-12T17:40:05Z";
    connect.Kind = JournalEntry::Connect;
    // The identity holds a quote, a backslash, the byte 0x01 and the byte 0xff, so writing must
    // escape them into printable ASCII and reading must restore them byte for byte.
    connect.Identity = {{"ModelNameText", "Smart \"1400\""}, {"SerialNumberText", "A\\B\x01\xff"}};
    connect.Snapshot = {{"Const0Text", "9C"}};
    JournalEntry change;
    change.Time = "2026-12-12T17:41:00Z";
    change.Kind = JournalEntry::Change;
    change.What = "const 0 A0";
    change.Asked = "A0";
    change.Member = "Const0Text";
    change.Before = "9C";
    change.After = "A0";
    change.Ended = "reached";
    change.Detail = "line\nbreak";

    // The blank line between the two entries must be skipped by the reader, since exactly two
    // entries are expected back.
    const std::string text = JournalLine(connect) + "\n\n" + JournalLine(change) + "\n";
    // One object a line, plain ASCII whatever the unit sent.
    for (char c : JournalLine(connect)) EXPECT_TRUE(c >= 0x20 && c <= 0x7E);
    std::vector<JournalEntry> read;
    std::string why;
    ASSERT_TRUE(ReadJournal(text, &read, &why)) << why;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].Identity, connect.Identity);
    EXPECT_EQ(read[0].Snapshot, connect.Snapshot);
    // Comparing the re-serialised lines checks every field at once, including the newline inside
    // Detail.
    EXPECT_EQ(JournalLine(read[0]), JournalLine(connect));
    EXPECT_EQ(JournalLine(read[1]), JournalLine(change));

    for (const char* broken : {"{\"time\":\"x\",\"kind\":", "not json", "{\"kind\":\"change\"} trailing",
                               "{\"time\":\"x\"}", "{\"kind\":\"change\",\"a\":{\"b\":{}}}"}) {
        SCOPED_TRACE(broken);
        std::vector<JournalEntry> entries;
        // One bad line fails the whole read, and the reason names that line by its number.
        EXPECT_FALSE(ReadJournal(text + broken + "\n", &entries, &why));
        EXPECT_EQ(why, "line 4 is not a journal entry");
    }
}

}  // namespace
}  // namespace kelvane::testing
