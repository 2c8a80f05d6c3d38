// The journal of a service visit: what the unit was when it was connected, what it read then, and one
// entry per command carried out on it, with how the command ended and the value before and after.
//
// The window keeps one in memory from connect to disconnect; kelvane-cli appends the same entries to a
// file, one JSON object a line. The service report is rendered from either.
//
// An entry says how a change ended in the loops' own words ("reached", "missed", "no-answer", "limit",
// "refused", "stopped"); only "reached" counts as done anywhere the journal is read.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvane {

class UpsLink;

// Member name and text, in the order they were read.
using JournalValues = std::vector<std::pair<std::string, std::string>>;

struct JournalEntry {
    static constexpr std::string_view Connect = "connect";  // Identity and Snapshot filled
    static constexpr std::string_view Change = "change";    // a value driven, cycled or written
    static constexpr std::string_view Step = "step";        // one adjustment step
    static constexpr std::string_view Action = "action";    // a unit command: self-test, bypass, ...
    static constexpr std::string_view Eeprom = "eeprom";    // an EEPROM read or comparison

    std::string Time;    // UTC, "2026-12-12T17:40:05Z"
    std::string Kind;    // one of the above
    std::string What;    // the field or button, or the kelvane-cli command line
    std::string Asked;   // the value typed, "+" or "-" for a step; empty for a button
    std::string Member;  // the unit's value the command changes ("Const0Text"); empty: none
    std::string Before;
    std::string After;
    std::string Ended;   // how it ended; empty for a connect
    std::string Detail;  // why it was refused or missed, the self-test's result, the comparison
    JournalValues Identity;
    JournalValues Snapshot;

    bool Done() const { return Ended == "reached"; }
};

// Where the dispatcher and kelvane-cli hand their entries.
class JournalSink {
  public:
    virtual ~JournalSink() = default;
    virtual void Record(const JournalEntry& entry) = 0;
};

// The window's journal: written by the worker, read by the window thread.
class MemoryJournal final : public JournalSink {
  public:
    void Record(const JournalEntry& entry) override;
    std::vector<JournalEntry> Entries() const;
    void Clear();

  private:
    mutable std::mutex mutex_;
    std::vector<JournalEntry> entries_;
};

// The entry's time stamp: now, in UTC.
std::string JournalTimeNow();

// The connect entry: the unit's identity and every reading, setting and constant it answered.
JournalEntry ConnectEntry(const UpsLink& link);

// The text of one of the members the connect entry lists; empty for any other name.
std::string ValueOf(const UpsLink& link, std::string_view member);

// A readable name for a member ("Const0Text" -> "Constant 0"); the member itself when there is none.
std::string_view ValueLabel(std::string_view member);

// One entry as one JSON object without a line end. Bytes outside printable ASCII are written \u00XX.
std::string JournalLine(const JournalEntry& entry);

// Reads a journal: one JSON object a line, empty lines skipped. Unknown keys are ignored, so a newer
// journal still reads. On a malformed line returns false with the line number in *why.
bool ReadJournal(std::string_view text, std::vector<JournalEntry>* entries, std::string* why);

// Appends the entry to the journal file; an existing journal keeps its lines. False with the system's
// reason in *why when the file cannot be read or written.
bool AppendToJournalFile(const std::string& path, const JournalEntry& entry, std::string* why);

}  // namespace kelvane
