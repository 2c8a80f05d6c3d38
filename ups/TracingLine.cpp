/*
 * Forwards every call to the wrapped line and, while the log is active, gathers what passed into a
 * single record per exchange. Current opens a record on the first traced call after the last one
 * was handed over; FinishExchange hands it to the log. WriteByte closes the previous exchange
 * before opening a new one with the bytes ReadPending gathered since. TracingOpener wraps each
 * opened line and notes the opening.
 */
#include "ups/TracingLine.h"

#include <utility>

namespace kelvane {
namespace {

// A record holding only a time and a note, which FormatTraceRecord prints as the note alone.
TraceRecord Note(std::string text) {
    TraceRecord record;
    record.At = std::chrono::system_clock::now();
    record.Note = std::move(text);
    return record;
}

}  // namespace

TracingLine::TracingLine(std::unique_ptr<SerialLine> inner, std::shared_ptr<TraceLog> log)
    : inner_(std::move(inner)), log_(std::move(log)) {}

TracingLine::~TracingLine() {
    // An exchange still being collected is handed over, so it survives a line destroyed without
    // Close.
    FinishExchange();
}

TraceRecord& TracingLine::Current() {
    if (!collecting_) {
        current_ = TraceRecord{};
        current_.At = std::chrono::system_clock::now();
        // Steady time keeps Ms clear of wall-clock changes.
        started_ = std::chrono::steady_clock::now();
        collecting_ = true;
    }
    return current_;
}

void TracingLine::FinishExchange() {
    if (!collecting_) return;
    collecting_ = false;
    log_->Add(std::move(current_));
}

bool TracingLine::WriteByte(uint8_t byte) {
    // The previous exchange ends even while the log is inactive, so none of it leaks into this
    // command's record.
    FinishExchange();
    const bool sent = inner_->WriteByte(byte);
    if (log_->Active()) {
        // Current runs only after the write returns, so Ms counts from the moment the byte has
        // gone out.
        TraceRecord& record = Current();
        record.Command = byte;
        record.CommandRefused = !sent;
        record.Drained = std::move(drained_);
    }
    // Cleared either way, so bytes drained while the log was inactive never reach a later record.
    drained_.clear();
    return sent;
}

void TracingLine::PurgeInput() {
    inner_->PurgeInput();
    // A purge before any command still opens a record, whose Command stays -1.
    if (log_->Active()) ++Current().Purges;
}

std::size_t TracingLine::ReadPending(uint8_t* buf, std::size_t k) {
    const std::size_t count = inner_->ReadPending(buf, k);
    // At most k bytes are kept, should the inner line report more than it had room for.
    if (log_->Active() && count > 0) drained_.append(reinterpret_cast<const char*>(buf), count < k ? count : k);
    return count;
}

ReadResult TracingLine::Read(uint8_t* buf, std::size_t k, bool stopAtLineEnd, bool afterCarriageReturn) {
    const ReadResult result = inner_->Read(buf, k, stopAtLineEnd, afterCarriageReturn);
    if (log_->Active()) {
        TraceRecord& record = Current();
        const std::size_t count = result.Count < k ? result.Count : k;
        record.Reads.push_back({std::string(reinterpret_cast<const char*>(buf), count), result.End});
        // Updated on every read, so it ends at the last one.
        record.Ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_).count();
        // An answer that ended in its line feed, or a failed device, gets no further read: the exchange
        // goes out now rather than at the next command, so a trace stopped in between still holds it.
        const bool lineDone = count > 0 && buf[count - 1] == '\n';
        if (lineDone || result.End == ReadEnd::Failed) FinishExchange();
    }
    return result;
}

void TracingLine::SetTimeouts(const Timeouts& timeouts) {
    // Time-out changes pass through untraced and leave the current exchange open.
    inner_->SetTimeouts(timeouts);
}

bool TracingLine::Close() {
    // Finished first so the exchange line comes ahead of the close note.
    FinishExchange();
    const bool closed = inner_->Close();
    if (log_->Active()) log_->Add(Note(closed ? "close" : "close failed: " + inner_->LastError()));
    return closed;
}

std::string TracingLine::LastError() const {
    return inner_->LastError();
}

LineOpener TracingOpener(LineOpener inner, std::shared_ptr<TraceLog> log) {
    return [inner = std::move(inner), log = std::move(log)](const std::string& portName,
                                                            std::string* why) -> std::unique_ptr<SerialLine> {
        std::string reason;
        // A missing inner opener counts as a failed open with an empty reason.
        std::unique_ptr<SerialLine> line = inner ? inner(portName, &reason) : nullptr;
        // why may be null; the reason is still kept for the trace.
        if (why) *why = reason;
        if (!line) {
            if (log->Active()) log->Add(Note("open " + portName + " failed: " + reason));
            return nullptr;
        }
        if (log->Active()) log->Add(Note("open " + portName));
        // Each wrapped line shares the log, keeping it alive as long as the line.
        return std::make_unique<TracingLine>(std::move(line), log);
    };
}

}  // namespace kelvane
