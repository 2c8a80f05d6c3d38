// What makes a simulated unit look alive: readings that drift and jitter as a real unit's do, and line
// failures that come and go. A failure takes the input to 0, puts the unit on battery (charge, run time
// and battery voltage fall, the status flags change, "!" is sent) until the line returns ("$" is sent,
// the charge recovers).
//
// Everything follows from a seed and a clock, so a test with its own clock sees the same unit each run.
// Thread-safety: every member locks; the unit's server and a menu item may call in at the same time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>

namespace kelvane::sim {

struct LifeSettings {
    uint32_t Seed = 1;
    // A line failure starts every this many seconds and lasts OutageSeconds; 0: only when asked for.
    double OutageEverySeconds = 0;
    double OutageSeconds = 30;
};

class SimLife {
  public:
    // Seconds on any steady scale.
    using Clock = std::function<double()>;
    static Clock SteadyClock();

    explicit SimLife(LifeSettings settings, Clock clock = SteadyClock());

    // The answer to `command` as the unit measures it now; `answer` is what the quiet unit would say.
    // Commands that are not live readings or the status flags pass unchanged, and so does an answer that
    // is not a number (an "NA").
    std::string Shape(uint8_t command, const std::string& answer);
    // The alert characters due since the last call, in order.
    std::string TakeAlerts();

    // A failure started by hand lasts until it is ended by hand.
    void StartLineFailure();
    void EndLineFailure();
    bool OnBattery() const;

  private:
    struct Wander {
        double Value = 0;
        double Step = 0;   // how far one second may move it
        double Limit = 0;  // how far from the quiet value it may go
    };
    void Advance();
    void Fail(double until);
    void Return();
    double Jitter(double size);

    mutable std::mutex mutex_;
    LifeSettings settings_;
    Clock clock_;
    std::mt19937 random_;
    double last_ = 0;
    double nextOutage_ = 0;
    double outageEnds_ = -1;  // -1: none scheduled to end (not on battery, or started by hand)
    bool onBattery_ = false;
    double deficit_ = 0;  // per cent of charge used up on battery and not yet recharged
    std::map<uint8_t, Wander> wander_;
    std::string alerts_;
};

}  // namespace kelvane::sim
