#include "ui/SystemTone.h"

#include <windows.h>

#include "ups/Sleeper.h"

namespace kelvane {

// The system's own tone: Beep blocks for the tone's length, as the worker's pacing expects. Where it
// fails (no sound device, a remote session) the caller is held for the length all the same.
void SystemTone::Beep() {
    const bool heard = ::Beep(ToneFrequencyHz, ToneDurationMs) != 0;
    Audible.store(heard);
    if (!heard) Waits.SleepMs(ToneDurationMs);
}

}  // namespace kelvane
