/*
 * Checks that ReadTiming, built from a time-out record, a byte count and a start time, ends the
 * read at the earlier of two deadlines. One is the total, which is the constant plus the
 * multiplier times the count, measured from the start. The other is the interval, measured from
 * the last noted byte.
 */
#include <gtest/gtest.h>

#include "serial/ReadTiming.h"

namespace kelvane::serial {
namespace {

using Clock = ReadTiming::Clock;
using std::chrono::milliseconds;

TEST(ReadTiming, TheEarlierOfTotalAndIntervalEndsTheRead) {
    const Clock::time_point t0{milliseconds(1000)};
    struct Case {
        const char* Name;
        Timeouts Record;
        std::size_t K;
        std::optional<milliseconds> LastByteAfter;  // none: no byte yet
        std::optional<milliseconds> Deadline;       // none: no deadline at all
        ReadEnd End;
    };
    // Records read interval, multiplier, constant, then two write fields. For 1000 bytes the total
    // is 60 + 22 * 1000 = 22060 ms, but a byte at 100 ms puts the interval at 100 + 600 = 700 ms,
    // so the interval ends the read.
    const Case cases[] = {
        {"the link's record, nothing yet: 60 + 22 * 7", {600, 22, 60, 0, 0}, 7, {}, milliseconds(214), ReadEnd::Total},
        {"a byte early on: the total still comes first", {600, 22, 60, 0, 0}, 7, milliseconds(10),
         milliseconds(214), ReadEnd::Total},
        {"a long read: the gap after a byte comes first", {600, 22, 60, 0, 0}, 1000, milliseconds(100),
         milliseconds(700), ReadEnd::Interval},
        {"the interval waits for the first byte", {50, 0, 0, 0, 0}, 5, {}, {}, ReadEnd::Total},
        {"interval only, after a byte", {50, 0, 0, 0, 0}, 5, milliseconds(20), milliseconds(70), ReadEnd::Interval},
        {"the second generation's multiplier", {600, 30, 60, 0, 0}, 4, {}, milliseconds(180), ReadEnd::Total},
        {"no time-outs: waits for its bytes", {}, 5, milliseconds(20), {}, ReadEnd::Total},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ReadTiming timing(c.Record, c.K, t0);
        if (c.LastByteAfter) timing.NoteByte(t0 + *c.LastByteAfter);
        const ReadTiming::Limit limit = timing.Next();
        // With no deadline at all, the cause of ending is not compared.
        ASSERT_EQ(limit.Deadline.has_value(), c.Deadline.has_value());
        if (c.Deadline) {
            EXPECT_EQ(*limit.Deadline, t0 + *c.Deadline);
            EXPECT_EQ(limit.EndAtDeadline, c.End);
        }
    }
}

}  // namespace
}  // namespace kelvane::serial
