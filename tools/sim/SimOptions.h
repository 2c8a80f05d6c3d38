// The command line of kelvane-sim.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kelvane::simtool {

struct SimOptions {
    bool Help = false;
    bool List = false;
    bool Version = false;
    std::string TracePath;  // empty: no trace
    std::string Unit;
    bool Pace = true;
    uint32_t LatencyMs = 0;
    uint32_t LateMs = 0;
    int MuteAfter = -1;                                        // -1: never falls silent
    int JumpAt = 0;                                            // 0: no calibration step jumps
    std::vector<std::pair<std::string, std::string>> Answers;  // CMD, TEXT as given; the unit checks them
    std::string LinkPath;
    std::string AlertsAt = "before";  // where SIGUSR1 and SIGUSR2 put their alert: before, after, alone
    bool Live = false;                // --live: drifting readings and line failures
    uint32_t LiveSeed = 0;
    uint32_t OutageEvery = 0;  // seconds between line failures; 0: only on SIGUSR1
};

// Parses the arguments after the program name; false with the reason in *why on a bad command line.
bool ParseSimOptions(const std::vector<std::string>& args, SimOptions* options, std::string* why);

std::string SimUsage();

}  // namespace kelvane::simtool
