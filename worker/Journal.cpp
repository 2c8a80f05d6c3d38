/*
 * Builds, writes and reads the command journal. Two tables map UpsLink member names to labels and
 * readers. ConnectEntry snapshots them when a unit connects, ValueOf supplies the before and after
 * texts the dispatcher records, and ValueLabel names them for reports. JournalLine turns an entry
 * into one JSON object per line, escaping every byte outside printable ASCII, and ReadJournal
 * parses such lines back with a reader that accepts only that shape. AppendToJournalFile rewrites
 * the whole file with the new line added, and MemoryJournal keeps entries in a list guarded by a
 * mutex.
 */
#include "worker/Journal.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>

#include "files/FileWriter.h"
#include "ups/UpsLink.h"

namespace kelvane {
namespace {

// Member is a pointer to a text member fixed at compile time, so each instantiation is a plain
// function that fits NamedValue::Read.
template <auto Member>
std::string TextOf(const UpsLink& link) {
    return (link.*Member).Str();
}

// Member is the key written in journal lines and looked up by ValueOf; Label is what reports show.
struct NamedValue {
    const char* Member;
    const char* Label;
    std::string (*Read)(const UpsLink&);
};

// What the unit is: the texts a technician writes on a work sheet.
constexpr NamedValue kIdentity[] = {
    {"ModelNameText", "Model", &TextOf<&UpsLink::ModelNameText>},
    {"SerialNumberText", "Serial number", &TextOf<&UpsLink::SerialNumberText>},
    {"FirmwareText", "Firmware", &TextOf<&UpsLink::FirmwareText>},
    {"SkuCodeText", "SKU", &TextOf<&UpsLink::SkuCodeText>},
    {"ManufactureDateText", "Manufacture date", &TextOf<&UpsLink::ManufactureDateText>},
    {"BatteryReplaceDateText", "Battery replacement date", &TextOf<&UpsLink::BatteryReplaceDateText>},
    {"UpsIdText", "Identifier", &TextOf<&UpsLink::UpsIdText>},
};

// Readings, settings and constants, in the order the report lists them.
constexpr NamedValue kValues[] = {
    {"InputVoltageText", "Input voltage", &TextOf<&UpsLink::InputVoltageText>},
    {"OutputVoltageText", "Output voltage", &TextOf<&UpsLink::OutputVoltageText>},
    {"LoadPercentText", "Load (%)", &TextOf<&UpsLink::LoadPercentText>},
    {"LoadWattsText", "Load (W)", &TextOf<&UpsLink::LoadWattsText>},
    {"BatteryVoltageText", "Battery voltage", &TextOf<&UpsLink::BatteryVoltageText>},
    {"BatteryChargeText", "Battery charge", &TextOf<&UpsLink::BatteryChargeText>},
    {"RunTimeText", "Run time", &TextOf<&UpsLink::RunTimeText>},
    {"TemperatureText", "Temperature", &TextOf<&UpsLink::TemperatureText>},
    {"LineFrequencyText", "Line frequency", &TextOf<&UpsLink::LineFrequencyText>},
    {"BatteryPacksText", "Battery packs", &TextOf<&UpsLink::BatteryPacksText>},
    {"NominalBatteryVoltageText", "Nominal battery voltage", &TextOf<&UpsLink::NominalBatteryVoltageText>},
    {"FloatVoltageText", "Float voltage", &TextOf<&UpsLink::FloatVoltageText>},
    {"RatioText", "Ratio", &TextOf<&UpsLink::RatioText>},
    {"BbdVoltageText", "BBD voltage", &TextOf<&UpsLink::BbdVoltageText>},
    {"EutVoltageText", "EUT voltage", &TextOf<&UpsLink::EutVoltageText>},
    {"DcOffsetText", "DC offset", &TextOf<&UpsLink::DcOffsetText>},
    {"CapacitorLoadText", "Capacitor load", &TextOf<&UpsLink::CapacitorLoadText>},
    {"RtPlusBatteryVoltageText", "Battery + voltage", &TextOf<&UpsLink::RtPlusBatteryVoltageText>},
    {"RtMinusBatteryVoltageText", "Battery - voltage", &TextOf<&UpsLink::RtMinusBatteryVoltageText>},
    {"RtPlus400BatteryVoltageText", "Battery +400 voltage", &TextOf<&UpsLink::RtPlus400BatteryVoltageText>},
    {"RtMinus400BatteryVoltageText", "Battery -400 voltage", &TextOf<&UpsLink::RtMinus400BatteryVoltageText>},
    {"UpTransferVoltageText", "Upper transfer voltage", &TextOf<&UpsLink::UpTransferVoltageText>},
    {"LowTransferVoltageText", "Lower transfer voltage", &TextOf<&UpsLink::LowTransferVoltageText>},
    {"NominalOutputVoltageText", "Nominal output voltage", &TextOf<&UpsLink::NominalOutputVoltageText>},
    {"SelfTestIntervalText", "Self-test interval", &TextOf<&UpsLink::SelfTestIntervalText>},
    {"ShutdownDelayText", "Shutdown delay", &TextOf<&UpsLink::ShutdownDelayText>},
    {"WakeupDelayText", "Wake-up delay", &TextOf<&UpsLink::WakeupDelayText>},
    {"SensitivityText", "Sensitivity", &TextOf<&UpsLink::SensitivityText>},
    {"AlarmDelayText", "Alarm delay", &TextOf<&UpsLink::AlarmDelayText>},
    {"ReturnThresholdText", "Return threshold", &TextOf<&UpsLink::ReturnThresholdText>},
    {"LowBatteryWarningText", "Low-battery warning", &TextOf<&UpsLink::LowBatteryWarningText>},
    {"ModelCodeText", "Model code", &TextOf<&UpsLink::ModelCodeText>},
    {"ModelCode2ndText", "Model code", &TextOf<&UpsLink::ModelCode2ndText>},
    {"Const0Text", "Constant 0", &TextOf<&UpsLink::Const0Text>},
    {"Const4Text", "Constant 4", &TextOf<&UpsLink::Const4Text>},
    {"Const5Text", "Constant 5", &TextOf<&UpsLink::Const5Text>},
    {"Const6Text", "Constant 6", &TextOf<&UpsLink::Const6Text>},
    {"ConstHashText", "Constant #", &TextOf<&UpsLink::ConstHashText>},
    {"ConstDollarText", "Constant $", &TextOf<&UpsLink::ConstDollarText>},
    {"ConstPercentText", "Constant %", &TextOf<&UpsLink::ConstPercentText>},
    {"ConstCaretText", "Constant ^", &TextOf<&UpsLink::ConstCaretText>},
    {"ConstCtrlDText", "Constant Ctrl-D", &TextOf<&UpsLink::ConstCtrlDText>},
};

// Any family value not listed reads as "unidentified".
std::string FamilyText(int family) {
    switch (family) {
        case FamilySmart:
            return "Smart";
        case FamilyBackPro:
            return "Back-PRO";
        case FamilySmart2ndGen:
            return "Smart 2nd generation";
        case FamilySmartNoSerial:
            return "Smart without serial number";
        default:
            return "unidentified";
    }
}

std::string FlagsText(const UpsLink& link) {
    const std::pair<bool, const char*> flags[] = {
        {link.ThirdGen, "ThirdGen"},     {link.SurtModel, "SurtModel"},
        {link.ScModel, "ScModel"},       {link.ScRackModel, "ScRackModel"},
        {link.SmallModel, "SmallModel"}, {link.XlModel, "XlModel"},
        {link.StackModel, "StackModel"}, {link.ModelCodeViaCtrlB, "ModelCodeViaCtrlB"},
        {link.HlVariant, "HlVariant"},   {link.AprogMode, "AprogMode"},
    };
    // The names of the set flags are joined by single spaces: with ThirdGen and XlModel set the
    // result is "ThirdGen XlModel". With no flag set the text is empty.
    std::string text;
    for (const auto& [set, name] : flags) {
        if (set) text += (text.empty() ? "" : " ") + std::string(name);
    }
    return text;
}

// --- JSON ----------------------------------------------------------------------------------------------

std::string Quoted(std::string_view bytes) {
    std::string out = "\"";
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // A quote or backslash gets a backslash before it; the reader's default escape case then
        // takes the next byte as it is.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte > 0x7E) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string ObjectOf(const JournalValues& values) {
    std::string out = "{";
    for (const auto& [key, text] : values) {
        // A size above one means a pair is already written, so commas fall only between pairs.
        // Pairs keep their order, and a duplicate key is written twice.
        if (out.size() > 1) out += ',';
        out += Quoted(key) + ":" + Quoted(text);
    }
    return out + "}";
}

// A reader for the journal's own lines: objects whose values are strings, numbers, booleans, null or
// objects of the same kind. Numbers and booleans are kept as their text.
class JsonReader {
  public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    // Only fields found in the line are set; the others keep whatever the entry already held.
    bool Entry(JournalEntry* entry) {
        JournalValues top;
        std::vector<std::pair<std::string, JournalValues>> nested;
        if (!Object(&top, &nested)) return false;
        Space();
        // Anything after the object other than spaces, tabs or CR rejects the line.
        if (at_ != text_.size()) return false;
        for (auto& [key, value] : top) {
            // Unknown keys are dropped. A key given twice is assigned twice, so the later value
            // wins.
            std::string* field = key == "time"     ? &entry->Time
                                 : key == "kind"   ? &entry->Kind
                                 : key == "what"   ? &entry->What
                                 : key == "asked"  ? &entry->Asked
                                 : key == "member" ? &entry->Member
                                 : key == "before" ? &entry->Before
                                 : key == "after"  ? &entry->After
                                 : key == "ended"  ? &entry->Ended
                                 : key == "detail" ? &entry->Detail
                                                   : nullptr;
            if (field) *field = std::move(value);
        }
        // A nested object other than identity or snapshot is parsed and then ignored.
        for (auto& [key, values] : nested) {
            if (key == "identity") entry->Identity = std::move(values);
            if (key == "snapshot") entry->Snapshot = std::move(values);
        }
        return true;
    }

  private:
    // nested is null inside a nested object: the journal nests one level only.
    bool Object(JournalValues* values, std::vector<std::pair<std::string, JournalValues>>* nested) {
        // An empty object {} is accepted. After a comma a key string must follow, so a trailing
        // comma fails the line.
        Space();
        if (!Take('{')) return false;
        Space();
        if (Take('}')) return true;
        for (;;) {
            std::string key;
            Space();
            if (!String(&key)) return false;
            Space();
            if (!Take(':')) return false;
            Space();
            if (Peek() == '{') {
                // A second level of nesting fails the line.
                if (!nested) return false;
                JournalValues inner;
                if (!Object(&inner, nullptr)) return false;
                nested->emplace_back(std::move(key), std::move(inner));
            } else {
                std::string value;
                if (!Scalar(&value)) return false;
                values->emplace_back(std::move(key), std::move(value));
            }
            Space();
            if (Take('}')) return true;
            if (!Take(',')) return false;
        }
    }

    bool Scalar(std::string* value) {
        if (Peek() == '"') return String(value);
        // A bare value is the longest run of characters that can appear in numbers, true, false
        // and null, kept as written: 12.5 becomes the text "12.5".
        const std::size_t start = at_;
        while (at_ < text_.size() && std::strchr("+-.0123456789eEtrufalsn", text_[at_])) ++at_;
        if (at_ == start) return false;
        *value = std::string(text_.substr(start, at_ - start));
        // null reads back as an empty text, the same as "".
        if (*value == "null") value->clear();
        return true;
    }

    bool String(std::string* out) {
        if (!Take('"')) return false;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return true;
            if (c != '\\') {
                *out += c;
                continue;
            }
            // A backslash as the last byte leaves the escape unfinished and fails the string.
            if (at_ >= text_.size()) return false;
            const char escaped = text_[at_++];
            switch (escaped) {
                case 'n':
                    *out += '\n';
                    break;
                case 'r':
                    *out += '\r';
                    break;
                case 't':
                    *out += '\t';
                    break;
                case 'b':
                    *out += '\b';
                    break;
                case 'f':
                    *out += '\f';
                    break;
                case 'u': {
                    if (at_ + 4 > text_.size()) return false;
                    unsigned code = 0;
                    for (int i = 0; i < 4; ++i) {
                        const char h = text_[at_++];
                        const int digit = h >= '0' && h <= '9'   ? h - '0'
                                          : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                          : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                                 : -1;
                        if (digit < 0) return false;
                        code = code * 16 + static_cast<unsigned>(digit);
                    }
                    // The journal writes bytes, never characters beyond one byte.
                    if (code > 0xFF) return false;
                    *out += static_cast<char>(code);
                    break;
                }
                default:
                    *out += escaped;
                    break;
            }
        }
        // Reaching the end of the text without a closing quote fails the string.
        return false;
    }

    // Line feeds are not skipped here, because ReadJournal has already split the text on them.
    void Space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r')) ++at_;
    }
    // At the end Peek gives a zero byte, so Take fails there instead of reading past text_.
    char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    bool Take(char c) {
        if (Peek() != c) return false;
        ++at_;
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

void MemoryJournal::Record(const JournalEntry& entry) {
    // Record, Entries and Clear all take the same lock, so the list is never read while it is
    // being changed.
    const std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(entry);
}

std::vector<JournalEntry> MemoryJournal::Entries() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The copy is taken under the lock, and the caller can keep it while new entries arrive.
    return entries_;
}

void MemoryJournal::Clear() {
    const std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

std::string JournalTimeNow() {
    using namespace std::chrono;
    // Calendar arithmetic of the standard library, so no platform's own UTC conversion is needed.
    const auto now = floor<seconds>(system_clock::now());
    // Whole days since the epoch give the date and the remainder gives the time of day, both in
    // UTC because system_clock counts from the UTC epoch.
    const auto day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss<seconds> time{now - day};
    char text[32];
    // Fixed-width, zero-padded year-month-day, a T, hours:minutes:seconds and a Z; the 32-byte
    // buffer has room to spare.
    std::snprintf(text, sizeof text,
                  "%04d-%02u-%02u"
                  "T%02d:%02d:%02dZ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
    return text;
}

JournalEntry ConnectEntry(const UpsLink& link) {
    JournalEntry entry;
    entry.Time = JournalTimeNow();
    entry.Kind = JournalEntry::Connect;
    // Empty identity texts are left out, but Family and Flags are always added, Flags even when no
    // flag is set.
    for (const NamedValue& value : kIdentity) {
        std::string text = value.Read(link);
        if (!text.empty()) entry.Identity.emplace_back(value.Member, std::move(text));
    }
    entry.Identity.emplace_back("Family", FamilyText(link.Family));
    entry.Identity.emplace_back("Flags", FlagsText(link));
    for (const NamedValue& value : kValues) {
        std::string text = value.Read(link);
        // Empty readings are left out as well, so the snapshot holds only non-empty texts.
        if (!text.empty()) entry.Snapshot.emplace_back(value.Member, std::move(text));
    }
    return entry;
}

std::string ValueOf(const UpsLink& link, std::string_view member) {
    // Identity is searched first, then values. The first row whose name matches wins, and an
    // unknown name gives an empty text.
    for (const auto& table : {std::span<const NamedValue>(kIdentity), std::span<const NamedValue>(kValues)}) {
        for (const NamedValue& value : table) {
            if (member == value.Member) return value.Read(link);
        }
    }
    return {};
}

std::string_view ValueLabel(std::string_view member) {
    for (const NamedValue& value : kIdentity) {
        if (member == value.Member) return value.Label;
    }
    for (const NamedValue& value : kValues) {
        if (member == value.Member) return value.Label;
    }
    // Family and Flags have no table row, so they are named here. Any other unknown name is
    // returned as it is.
    if (member == "Family") return "Family";
    if (member == "Flags") return "Model flags";
    return member;
}

std::string JournalLine(const JournalEntry& entry) {
    // time and kind are written for every entry, so each line carries the kind that ReadJournal
    // requires.
    std::string out = "{\"time\":" + Quoted(entry.Time) + ",\"kind\":" + Quoted(entry.Kind);
    const std::pair<const char*, const std::string*> fields[] = {
        {"what", &entry.What},     {"asked", &entry.Asked}, {"member", &entry.Member},
        {"before", &entry.Before}, {"after", &entry.After}, {"ended", &entry.Ended},
        {"detail", &entry.Detail},
    };
    // Entries other than connects write all seven fields in this fixed order, empty ones as "".
    for (const auto& [key, text] : fields) {
        // A connect has no command; its own fields stay out rather than standing there empty.
        if (entry.Kind == JournalEntry::Connect && text->empty()) continue;
        out += ",\"" + std::string(key) + "\":" + Quoted(*text);
    }
    // identity and snapshot are written only for connect entries, as {} when empty.
    if (entry.Kind == JournalEntry::Connect) {
        out += ",\"identity\":" + ObjectOf(entry.Identity) + ",\"snapshot\":" + ObjectOf(entry.Snapshot);
    }
    return out + "}";
}

bool ReadJournal(std::string_view text, std::vector<JournalEntry>* entries, std::string* why) {
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // Without a final line feed, the last piece is still read as a line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        JournalEntry entry;
        // Each line must parse and carry a kind. The first line that fails stops the read, and the
        // entries before it stay in entries.
        if (!JsonReader(line).Entry(&entry) || entry.Kind.empty()) {
            *why = "line " + std::to_string(lineNumber) + " is not a journal entry";
            return false;
        }
        entries->push_back(std::move(entry));
    }
    return true;
}

bool AppendToJournalFile(const std::string& path, const JournalEntry& entry, std::string* why) {
    std::string journal;
    std::error_code error;
    // An existing file is read whole; a missing one starts an empty journal.
    if (std::filesystem::exists(path, error)) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            *why = std::strerror(errno);
            return false;
        }
        std::ostringstream content;
        content << in.rdbuf();
        journal = content.str();
        // A journal cut short by a crash keeps its last line whole on its own.
        if (!journal.empty() && journal.back() != '\n') journal += '\n';
    }
    // The whole journal, old lines and new, is written again in one call, leaving one line per
    // entry, each ending in a line feed.
    journal += JournalLine(entry) + "\n";
    const FileWriteResult written = WriteFileWhole(path, journal);
    // On failure why takes the writer's reason; on success it is left untouched.
    if (!written.Written) *why = written.Reason;
    return written.Written;
}

}  // namespace kelvane
