/*
 * Turns a read's time-out settings into the deadline that ends it next, and says whether that is
 * the total or the interval time-out.
 */
#include "serial/ReadTiming.h"

#include <cstdint>

namespace kelvane::serial {

ReadTiming::ReadTiming(const Timeouts& timeouts, std::size_t k, Clock::time_point started)
    : interval_(std::chrono::milliseconds(timeouts.ReadIntervalMs)) {
    // In 64 bits so the product cannot wrap; constant 100, multiplier 10 and k of 5 end the read
    // 150 ms after it started, and zero sets no total deadline.
    const uint64_t totalMs = uint64_t{timeouts.ReadTotalConstantMs} + uint64_t{timeouts.ReadTotalMultiplierMs} * k;
    if (totalMs > 0) totalDeadline_ = started + std::chrono::milliseconds(totalMs);
}

void ReadTiming::NoteByte(Clock::time_point at) {
    anyByte_ = true;
    lastByteAt_ = at;
}

ReadTiming::Limit ReadTiming::Next() const {
    Limit limit{totalDeadline_, ReadEnd::Total};
    if (interval_.count() > 0 && anyByte_) {
        const auto intervalDeadline = lastByteAt_ + interval_;
        if (!limit.Deadline || intervalDeadline < *limit.Deadline) limit = {intervalDeadline, ReadEnd::Interval};
    }
    return limit;
}

}  // namespace kelvane::serial
