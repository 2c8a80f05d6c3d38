// A simulated unit on a line whose answers the fuzzer may spoil. Every byte written reaches the unit, which
// acts on it as a real one would; then the input decides what becomes of the answer on its way back: it
// arrives whole, goes missing, is cut short, gains noise or an alert, or is replaced by bytes of the input.
// Once the input is used up every answer arrives whole, so a short input still drives a loop to its end
// against a well-behaved unit. A budget of written bytes stands for a unit that is unplugged at last: past
// it every read fails, which bounds any run however many cycles or steps the input asks for.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include "sim/SimUnit.h"
#include "ups/SerialLine.h"
#include "ups/Sleeper.h"

namespace kelvane::fuzz {

inline void Require(bool condition) {
    if (!condition) __builtin_trap();
}

class FuzzedUnitLine final : public SerialLine {
  public:
    FuzzedUnitLine(sim::SimUnit& unit, FuzzedDataProvider& input, std::size_t writeBudget)
        : unit_(unit), input_(input), budget_(writeBudget) {}

    bool WriteByte(uint8_t byte) override {
        if (written_ >= budget_) return false;
        ++written_;
        std::string answer = unit_.OnByte(byte);
        switch (input_.ConsumeIntegralInRange<int>(0, 63)) {
            case 1:
                answer.clear();
                spoiled_ = true;
                break;
            case 2:
                answer.resize(input_.ConsumeIntegralInRange<std::size_t>(0, answer.size()));
                spoiled_ = true;
                break;
            case 3:
                answer = input_.ConsumeRandomLengthString(48);
                spoiled_ = true;
                break;
            case 4:
                answer += input_.ConsumeRandomLengthString(8);
                spoiled_ = true;
                break;
            case 5:
                answer.insert(answer.begin(), input_.PickValueInArray({'!', '$', '%', '+', '?', '=', '#', '&'}));
                spoiled_ = true;
                break;
            default:
                break;
        }
        // Whatever came before is in; the new answer is still on its way and survives a purge.
        arrived_ = pending_.size();
        pending_.insert(pending_.end(), answer.begin(), answer.end());
        return true;
    }

    void PurgeInput() override {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(arrived_));
        arrived_ = 0;
    }

    // Before a command, what is still queued has arrived: the tail of an earlier answer.
    std::size_t ReadPending(uint8_t* buf, std::size_t k) override {
        std::size_t count = 0;
        while (count < k && !pending_.empty()) {
            const char c = pending_.front();
            pending_.pop_front();
            if (c != '\0') buf[count++] = static_cast<uint8_t>(c);
        }
        arrived_ = pending_.size();
        return count;
    }

    ReadResult Read(uint8_t* buf, std::size_t k, bool stopAtLineEnd, bool afterCarriageReturn) override {
        if (written_ >= budget_) return {0, ReadEnd::Failed};
        ReadResult result;
        bool lastWasCr = afterCarriageReturn;
        while (result.Count < k && !pending_.empty()) {
            const char c = pending_.front();
            pending_.pop_front();
            if (c == '\0') continue;  // the line drops received zero bytes
            buf[result.Count++] = static_cast<uint8_t>(c);
            if (stopAtLineEnd && lastWasCr && c == '\n') {
                arrived_ = pending_.size();
                result.End = ReadEnd::LineEnd;
                return result;
            }
            lastWasCr = c == '\r';
        }
        arrived_ = pending_.size();
        result.End = result.Count == k ? ReadEnd::Count : (result.Count > 0 ? ReadEnd::Interval : ReadEnd::Total);
        return result;
    }

    void SetTimeouts(const Timeouts&) override {}
    bool Close() override { return true; }
    std::string LastError() const override { return written_ >= budget_ ? "device removed" : ""; }

    std::size_t Written() const { return written_; }
    // True once any answer was not passed on as the unit sent it.
    bool Spoiled() const { return spoiled_; }

  private:
    sim::SimUnit& unit_;
    FuzzedDataProvider& input_;
    std::size_t budget_;
    std::size_t written_ = 0;
    bool spoiled_ = false;
    std::deque<char> pending_;
    std::size_t arrived_ = 0;  // bytes at the front of pending_ that a purge discards
};

class NoSleep final : public Sleeper {
  public:
    void SleepMs(uint32_t) override {}
};

// A preset chosen by the input; every preset is reachable.
inline std::unique_ptr<sim::SimUnit> PickUnit(FuzzedDataProvider& input) {
    static const std::vector<std::string> names = sim::SimUnit::PresetNames();
    return sim::SimUnit::FromPreset(names[input.ConsumeIntegralInRange<std::size_t>(0, names.size() - 1)]);
}

}  // namespace kelvane::fuzz
