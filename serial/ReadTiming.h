// The time-out rules of one read, apart from any device, so every backend ends its reads at the same
// moments: the total time-out counts from the start of the read, the interval time-out from the last
// byte once one has arrived, and the earlier of the two ends the read.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

#include "ups/SerialLine.h"

namespace kelvane::serial {

class ReadTiming {
  public:
    using Clock = std::chrono::steady_clock;

    ReadTiming(const Timeouts& timeouts, std::size_t k, Clock::time_point started);

    void NoteByte(Clock::time_point at);

    struct Limit {
        std::optional<Clock::time_point> Deadline;  // none: the read waits for its bytes however long
        ReadEnd EndAtDeadline = ReadEnd::Total;
    };
    Limit Next() const;

  private:
    std::optional<Clock::time_point> totalDeadline_;
    Clock::duration interval_{};
    bool anyByte_ = false;
    Clock::time_point lastByteAt_{};
};

}  // namespace kelvane::serial
