/*
 * Serves a simulated unit's answers to one line at a time inside the process, with all shared
 * state behind the port's mutex. A write hands its byte and arrival time to the scheduler; each
 * read, purge or open first moves what the scheduler has made due into arrived_, then consumes it
 * there. Reads drop zero bytes, end on a full buffer, a CR LF pair or a ReadTiming deadline, and
 * sleep on the condition variable until the next due byte or the deadline, whichever comes first;
 * Unplug wakes them to fail.
 */
#include "serial/InProcessPort.h"

#include <utility>

#include "serial/LineErrors.h"
#include "serial/ReadTiming.h"

namespace kelvane::serial {

using Clock = std::chrono::steady_clock;

// Holds the port through a shared pointer, so the port outlives any open line; every call takes
// the port's mutex, which also guards the scheduler and the arrived bytes.
class InProcessLine final : public SerialLine {
  public:
    explicit InProcessLine(std::shared_ptr<InProcessPort> port) : port_(std::move(port)) {}
    ~InProcessLine() override { Close(); }
    InProcessLine(const InProcessLine&) = delete;
    InProcessLine& operator=(const InProcessLine&) = delete;

    bool WriteByte(uint8_t byte) override {
        std::lock_guard lock(mutexOf());
        if (!Usable()) return false;
        port_->scheduler_.Receive(byte, Clock::now());
        return true;
    }

    void PurgeInput() override {
        std::lock_guard lock(mutexOf());
        if (!Usable()) return;
        // Takes what is due first, so bytes the unit has sent by now are thrown away too instead
        // of turning up in the next read.
        TakeArrived();
        port_->arrived_.clear();
    }

    std::size_t ReadPending(uint8_t* buf, std::size_t k) override {
        std::lock_guard lock(mutexOf());
        if (!Usable()) return 0;
        TakeArrived();
        std::string& arrived = port_->arrived_;
        std::size_t count = 0;
        std::size_t used = 0;
        // Zero bytes are used up but not counted: with k of 3 and arrived holding A, zero, B, C,
        // all four are used and ABC is returned.
        while (used < arrived.size() && count < k) {
            const auto byte = static_cast<uint8_t>(arrived[used++]);
            if (byte != 0) buf[count++] = byte;  // discard-null
        }
        arrived.erase(0, used);
        return count;
    }

    ReadResult Read(uint8_t* buf, std::size_t k, bool stopAtLineEnd, bool afterCarriageReturn) override {
        ReadResult result;
        std::unique_lock lock(mutexOf());
        if (!Usable()) {
            result.End = ReadEnd::Failed;
            return result;
        }
        if (k == 0) {
            result.End = ReadEnd::Count;
            return result;
        }
        ReadTiming timing(timeouts_, k, Clock::now());
        // A carriage return that ended the previous read still counts, so a read that starts with
        // a line feed after one ends at once with LineEnd.
        bool previousWasCarriageReturn = afterCarriageReturn;
        for (;;) {
            TakeArrived();
            std::string& arrived = port_->arrived_;
            std::size_t used = 0;
            while (used < arrived.size()) {
                const auto byte = static_cast<uint8_t>(arrived[used++]);
                if (byte == 0) continue;  // discard-null
                buf[result.Count++] = byte;
                timing.NoteByte(Clock::now());
                const bool lineEnd = stopAtLineEnd && byte == '\n' && previousWasCarriageReturn;
                previousWasCarriageReturn = byte == '\r';
                if (result.Count == k || lineEnd) {
                    // Whatever follows stays for the next read or purge.
                    arrived.erase(0, used);
                    // When the k-th byte is also a line end, Count wins.
                    result.End = result.Count == k ? ReadEnd::Count : ReadEnd::LineEnd;
                    return result;
                }
            }
            arrived.clear();

            const ReadTiming::Limit limit = timing.Next();
            const auto now = Clock::now();
            if (limit.Deadline && now >= *limit.Deadline) {
                result.End = limit.EndAtDeadline;
                return result;
            }
            // Wake for the next answer byte or the deadline, whichever is first; Unplug wakes us too.
            std::optional<Clock::time_point> wakeAt = port_->scheduler_.NextDue();
            if (limit.Deadline && (!wakeAt || *limit.Deadline < *wakeAt)) wakeAt = limit.Deadline;
            if (wakeAt) {
                // wait_until returns at once for a time already past, and an early or spurious
                // wake only loops back to take what is due and check the deadline again.
                port_->unplugged_.wait_until(lock, *wakeAt);
            } else {
                // With no deadline and nothing scheduled, only Unplug ends this wait.
                port_->unplugged_.wait(lock);
            }
            if (!Usable()) {
                result.End = ReadEnd::Failed;
                return result;
            }
        }
    }

    void SetTimeouts(const Timeouts& timeouts) override { timeouts_ = timeouts; }

    // Clearing open_ lets the port hand out another line; the destructor calls this, so dropping
    // the line frees the port.
    bool Close() override {
        if (closed_) return true;
        closed_ = true;
        std::lock_guard lock(mutexOf());
        port_->open_ = false;
        return true;
    }

    std::string LastError() const override { return lastError_; }

  private:
    std::mutex& mutexOf() { return port_->mutex_; }

    // Under the lock.
    bool Usable() {
        if (closed_) {
            lastError_ = "the port is not open";
            return false;
        }
        if (port_->pulled_) {
            lastError_ = kDeviceRemoved;
            return false;
        }
        return true;
    }

    // Under the lock: what the unit has sent by now joins what arrived before.
    void TakeArrived() { port_->arrived_ += port_->scheduler_.TakeDue(Clock::now()); }

    std::shared_ptr<InProcessPort> port_;
    Timeouts timeouts_{600, 22, 60, 0, 0};
    bool closed_ = false;
    std::string lastError_;
};

InProcessPort::InProcessPort(AnswerScheduler::Handler handler, ServeTiming timing,
                             AnswerScheduler::Unprompted unprompted)
    : scheduler_(std::move(handler), timing, std::move(unprompted)) {}

std::shared_ptr<InProcessPort> InProcessPort::Serve(AnswerScheduler::Handler handler, ServeTiming timing,
                                                    AnswerScheduler::Unprompted unprompted) {
    // Built with new because the constructor is private; ownership by a shared_ptr is what lets
    // Open call shared_from_this.
    return std::shared_ptr<InProcessPort>(new InProcessPort(std::move(handler), timing, std::move(unprompted)));
}

std::unique_ptr<SerialLine> InProcessPort::Open(std::string* why) {
    std::lock_guard lock(mutex_);
    const char* refusal = pulled_ ? kDeviceRemoved : open_ ? "the port is in use" : nullptr;
    if (refusal != nullptr) {
        if (why) *why = refusal;
        return nullptr;
    }
    open_ = true;
    // A new line starts with nothing pending, as after the purge of an open.
    arrived_ += scheduler_.TakeDue(Clock::now());
    arrived_.clear();
    return std::make_unique<InProcessLine>(shared_from_this());
}

void InProcessPort::Unplug() {
    {
        std::lock_guard lock(mutex_);
        pulled_ = true;
    }
    // Notified after the lock is released; waiting reads wake, find pulled_ set and fail.
    unplugged_.notify_all();
}

}  // namespace kelvane::serial
