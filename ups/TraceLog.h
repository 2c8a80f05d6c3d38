// A protocol trace: one readable line per exchange on the line, written to a file a technician can mail.
// Whoever sees the bytes (the TracingLine on the program's side, the simulated unit's server on the
// unit's side) hands over a finished record; formatting and writing happen on the log's own thread, so
// the trace does not stretch the timing it records.
//
// Thread-safety: every member may be called from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ups/SerialLine.h"

namespace kelvane {

// One read of an exchange: the bytes it delivered and why it ended.
struct TracedRead {
    std::string Bytes;
    ReadEnd End = ReadEnd::Total;
};

// One line of the trace.
struct TraceRecord {
    std::chrono::system_clock::time_point At;
    std::string Note;  // a line of its own ("open COM1", "close"); the fields below are unused then
    int Command = -1;  // the byte sent (or, on the unit's side, received); -1: none
    bool CommandRefused = false;
    std::string Drained;  // what had arrived unasked and was taken before the command went out
    unsigned Purges = 0;
    std::vector<TracedRead> Reads;
    std::string Answer;  // the unit's side: the answer it sent to the command
    bool UnitSide = false;
    double Ms = -1;  // from the command to the end of the last read; negative: not timed
};

class TraceLog {
  public:
    // `side` names whose view the trace is ("the program's side"); it goes into the heading.
    explicit TraceLog(std::string side);
    ~TraceLog();
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;

    // Starts writing into `path` (replaced if it exists), ending a trace still running. False with the
    // system's reason in *why when the file cannot be created.
    bool StartFile(const std::string& path, std::string* why);
    // Starts writing into a stream the caller keeps alive until Stop (the tests' string streams).
    void StartStream(std::ostream& out);
    // Writes out what is pending and closes the file. Records that arrive afterwards are dropped.
    void Stop();

    // Cheap enough to ask before every byte: whether records are being taken.
    bool Active() const { return active_.load(std::memory_order_relaxed); }

    void Add(TraceRecord record);

    // Blocks until everything added so far is written (the tests read the stream after it).
    void Flush();

  private:
    void Begin(std::unique_ptr<std::ostream> owned, std::ostream* out);
    void WriterLoop();

    const std::string side_;
    std::atomic<bool> active_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable written_;
    std::deque<TraceRecord> pending_;
    uint64_t added_ = 0;
    uint64_t done_ = 0;
    bool stopping_ = false;
    std::unique_ptr<std::ostream> owned_;
    std::ostream* out_ = nullptr;
    std::thread writer_;
};

// How a trace line shows received or sent bytes: printable ASCII as it is, a carriage return and a line
// feed as <CR> and <LF>, other control characters as ^A, ^? for DEL and <xNN> above 127.
std::string ShowBytes(std::string_view bytes);

// One line of the trace, without its line end.
std::string FormatTraceRecord(const TraceRecord& record);

}  // namespace kelvane
