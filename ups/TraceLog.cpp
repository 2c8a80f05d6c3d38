/*
 * Turns trace records into readable lines and writes them from a background thread. Add queues a
 * record under the mutex and wakes the writer; WriterLoop takes the whole queue, formats and
 * writes it without the lock, then adds the batch to done_ so Flush can wait for done_ to reach
 * added_. Begin writes the heading, installs the stream and starts the writer. Stop clears Active,
 * raises stopping_, joins the writer once the queue is empty and releases the stream.
 */
#include "ups/TraceLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>

#include "kelvane/Version.h"

namespace kelvane {
namespace {

// A value outside the enumeration falls through the switch to "?".
const char* EndName(ReadEnd end) {
    switch (end) {
        case ReadEnd::Count:
            return "count";
        case ReadEnd::LineEnd:
            return "line end";
        case ReadEnd::Interval:
            return "interval";
        case ReadEnd::Total:
            return "total";
        case ReadEnd::Failed:
            return "failed";
    }
    return "?";
}

// Times are UTC: a trace is mailed, and its reader may sit in another zone.
std::string TimeOfDay(std::chrono::system_clock::time_point at) {
    using namespace std::chrono;
    // Milliseconds since the UTC midnight of the same day; 13:05:07.250 splits into 13, 5, 7 and
    // 250.
    const auto sinceMidnight = floor<milliseconds>(at) - floor<days>(at);
    const hh_mm_ss<milliseconds> time(sinceMidnight);
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()),
                  static_cast<int>(time.subseconds().count()));
    return text;
}

std::string Date(std::chrono::system_clock::time_point at) {
    using namespace std::chrono;
    const year_month_day day(floor<days>(at));
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return text;
}

// A space would be invisible in the line, so it is spelled <SP>; any other byte goes through
// ShowBytes, so 'Y' stays Y and 0x01 becomes ^A.
std::string ShowCommand(int command) {
    if (command == ' ') return "<SP>";
    return ShowBytes(std::string(1, static_cast<char>(command)));
}

// The alerts "!" and "$" that came ahead of the answer, where the unit puts them. Further into an answer
// they may as well be data (the capability dump holds "$"), and the bytes are in the line anyway.
std::string AlertsIn(const std::vector<TracedRead>& reads) {
    // Treats the reads as one stream and stops at the first byte that is neither alert, listing
    // each alert once: reads "!" and "$!4.0" give "!$".
    std::string alerts;
    for (const TracedRead& read : reads) {
        for (char byte : read.Bytes) {
            if (byte != '!' && byte != '$') return alerts;
            if (alerts.find(byte) == std::string::npos) alerts += byte;
        }
    }
    return alerts;
}

}  // namespace

std::string ShowBytes(std::string_view bytes) {
    std::string shown;
    shown.reserve(bytes.size() + 8);
    for (char c : bytes) {
        // Unsigned, so bytes above 127 compare as 128 to 255 rather than as negatives.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\r') {
            shown += "<CR>";
        } else if (byte == '\n') {
            shown += "<LF>";
        } else if (byte < 0x20) {
            // Caret notation adds 0x40, so 0x01 shows as ^A and 0x1B as ^[; CR and LF were caught
            // above.
            shown += '^';
            shown += static_cast<char>(byte + 0x40);
        } else if (byte == 0x7F) {
            shown += "^?";
        } else if (byte > 0x7F) {
            char hex[8];
            // 0xE9 becomes <xE9>, five characters plus the terminator.
            std::snprintf(hex, sizeof hex, "<x%02X>", byte);
            shown += hex;
        } else {
            shown += c;
        }
    }
    return shown;
}

// Every line starts with the UTC time of day and two spaces. A note replaces the rest, and a
// unit-side record shows only the command and its answer. A program-side record joins its parts
// with commas in a fixed order, leaving out any part that is empty or unset.
std::string FormatTraceRecord(const TraceRecord& record) {
    std::string line = TimeOfDay(record.At) + "  ";
    if (!record.Note.empty()) return line + record.Note;

    if (record.UnitSide) {
        line += "received " + ShowCommand(record.Command);
        line += record.Answer.empty() ? ", no answer" : ", answered \"" + ShowBytes(record.Answer) + "\"";
        return line;
    }

    std::vector<std::string> parts;
    if (!record.Drained.empty()) parts.push_back("drained \"" + ShowBytes(record.Drained) + "\"");
    // Command is negative when the exchange began with a purge or a read rather than a write.
    if (record.Command >= 0) {
        parts.push_back("sent " + ShowCommand(record.Command) + (record.CommandRefused ? " (refused)" : ""));
    }
    // One purge prints "purged", three print "purged x3".
    if (record.Purges > 0)
        parts.push_back(record.Purges == 1 ? "purged" : "purged x" + std::to_string(record.Purges));
    if (!record.Reads.empty()) {
        std::string received = "received ";
        for (std::size_t i = 0; i < record.Reads.size(); ++i) {
            if (i > 0) received += " + ";
            received += "\"" + ShowBytes(record.Reads[i].Bytes) + "\" (" + EndName(record.Reads[i].End) + ")";
        }
        parts.push_back(received);
    }
    // A negative Ms means untimed; 12.34 prints as "12.3 ms".
    if (record.Ms >= 0) {
        char ms[32];
        std::snprintf(ms, sizeof ms, "%.1f ms", record.Ms);
        parts.emplace_back(ms);
    }
    // Drained bytes came between answers, so each alert in them counts, repeats included, while
    // the reads add only their leading alerts: drained "!!" and a read "$OK" give "alerts !!$".
    std::string alerts;
    for (char c : record.Drained) {
        if (c == '!' || c == '$') alerts += c;
    }
    alerts += AlertsIn(record.Reads);
    if (!alerts.empty()) parts.push_back("alerts " + alerts);

    for (std::size_t i = 0; i < parts.size(); ++i) line += (i > 0 ? ", " : "") + parts[i];
    return line;
}

TraceLog::TraceLog(std::string side) : side_(std::move(side)) {}

// Stop joins the writer; destroying a std::thread that is still joinable would terminate the
// program.
TraceLog::~TraceLog() {
    Stop();
}

bool TraceLog::StartFile(const std::string& path, std::string* why) {
    auto file = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!*file) {
        // why may be null; the reason is taken from errno as the failed open left it.
        if (why) *why = path + ": " + std::strerror(errno);
        return false;
    }
    // The raw pointer is taken before ownership moves into Begin, which needs both.
    std::ostream* out = file.get();
    Begin(std::move(file), out);
    return true;
}

void TraceLog::StartStream(std::ostream& out) {
    // The caller's stream is not owned: owned_ stays null, and Stop only flushes it and forgets
    // it.
    Begin(nullptr, &out);
}

void TraceLog::Begin(std::unique_ptr<std::ostream> owned, std::ostream* out) {
    // Any earlier trace is ended and its writer joined before the new stream is touched.
    Stop();
    // The heading is written before the writer exists, so it comes ahead of every record.
    const auto now = std::chrono::system_clock::now();
    *out << "# Kelvane " << kVersion << " protocol trace, " << side_ << ", started " << Date(now) << " "
         << TimeOfDay(now) << " UTC\n"
         << "# bytes: <CR> <LF> carriage return and line feed, ^A control characters, <xNN> bytes above 127\n"
         << std::flush;
    std::lock_guard<std::mutex> lock(mutex_);
    owned_ = std::move(owned);
    out_ = out;
    // A stopping_ left over from an earlier Stop would make the new writer leave at once.
    stopping_ = false;
    writer_ = std::thread([this] { WriterLoop(); });
    // Active turns true only once out_ and the writer are in place.
    active_.store(true);
}

void TraceLog::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // With no writer running, a second Stop or the destructor's call returns here.
        if (!writer_.joinable()) return;
        // active_ drops first so callers checking Active stop building records.
        active_.store(false);
        stopping_ = true;
    }
    wake_.notify_all();
    // The writer leaves only with the queue empty, so join returns after every accepted record has
    // been written.
    writer_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    out_->flush();
    // Destroying an owned ofstream closes the file.
    owned_.reset();
    out_ = nullptr;
}

void TraceLog::Add(TraceRecord record) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Records are dropped while no trace runs and once Stop has begun.
        if (!active_.load() || stopping_) return;
        pending_.push_back(std::move(record));
        ++added_;
    }
    wake_.notify_one();
}

// With no trace ever started, done_ and added_ are both 0 and the wait ends at once.
void TraceLog::Flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The writer counts everything as done when it ends, so this returns after a Stop as well.
    written_.wait(lock, [this] { return done_ == added_; });
}

void TraceLog::WriterLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        if (pending_.empty() && stopping_) break;
        std::deque<TraceRecord> batch;
        // Swapping takes the whole queue at once, so Add is never held up while formatting and
        // writing run unlocked.
        batch.swap(pending_);
        lock.unlock();
        std::string text;
        for (const TraceRecord& record : batch) text += FormatTraceRecord(record) + "\n";
        // out_ is used without the lock; Begin and Stop change it only while no writer runs.
        out_->write(text.data(), static_cast<std::streamsize>(text.size()));
        out_->flush();
        lock.lock();
        done_ += batch.size();
        written_.notify_all();
    }
    done_ = added_;
    written_.notify_all();
}

}  // namespace kelvane
