// The EEPROM read ("#" and 255 "+") against kelvane-sim pacing its answers at 2400 baud: the time the
// walk takes set against the wire time of the bytes it exchanged (target: at most 1.05). The simulated
// unit delivers each byte when its last bit would arrive on a real wire, command byte included, so the
// ratio shows what the host adds per exchange.
//
//   bench_eeprom [--sim PATH] [--runs N] [--unit NAME]
//
// PATH defaults to the kelvane-sim of the same build (../tools/kelvane-sim beside this program).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "serial/SerialPorts.h"
#include "sim/SimUnit.h"
#include "ups/Drivers.h"
#include "ups/UpsLink.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// One character on the wire at 2400 baud, 8N1: ten bits.
constexpr double kCharacterMs = 10.0 * 1000.0 / 2400.0;
constexpr double kTarget = 1.05;

// kelvane-sim serving one unit until this goes.
class Simulator {
  public:
    Simulator(const std::string& program, const std::string& unit) {
        std::vector<std::string> args{program, "--unit", unit, "--pace"};
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        int output[2];
        if (::pipe2(output, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, output[1], 1);
        if (posix_spawn(&pid_, program.c_str(), &files, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&files);
        ::close(output[1]);
        pollfd waiting{output[0], POLLIN, 0};
        char byte = 0;
        while (::poll(&waiting, 1, 10000) > 0 && ::read(output[0], &byte, 1) == 1 && byte != '\n') {
            device_ += byte;
        }
        ::close(output[0]);
    }
    ~Simulator() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;
    const std::string& Device() const { return device_; }

  private:
    pid_t pid_ = -1;
    std::string device_;
};

std::string DefaultSimulator() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "kelvane-sim";
    return (self.parent_path().parent_path() / "tools" / "kelvane-sim").string();
}

// The machine on its own: the best a program could do, waking once per step when the step's wire time
// is up, each step starting where the last one ended, as the walk's steps do. Set against the nominal
// time. A virtual machine whose processors the host holds up now and then loses time here with no
// serial line at all.
double MachineAlone(int steps, double stepMs) {
    const auto step =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(stepMs));
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < steps; ++i) std::this_thread::sleep_for(step);
    const double elapsedMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return elapsedMs / (steps * stepMs);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "bench_eeprom: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string simulator = DefaultSimulator();
    std::string unitName = "smart";
    int runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--sim") {
            simulator = argv[i + 1];
        } else if (option == "--runs") {
            runs = std::max(1, std::atoi(argv[i + 1]));
        } else if (option == "--unit") {
            unitName = argv[i + 1];
        } else {
            return Fail("unknown option " + option);
        }
    }

    // The machine-alone chain sleeps as exactly as the simulated unit does (see MachineAlone).
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    Simulator sim(simulator, unitName);
    if (sim.Device().empty()) return Fail("kelvane-sim did not start: " + simulator);

    kelvane::UpsLink link(kelvane::serial::SystemLineOpener());
    if (!link.OpenPort(sim.Device()))
        return Fail("cannot open " + sim.Device() + ": " + link.LastOpenError());
    if (!link.CheckSmartMode() || !link.Identify()) return Fail("the simulated unit was not identified");

    const auto expected = kelvane::sim::SimUnit::FromPreset(unitName)->Eeprom();
    std::printf("EEPROM read of 256 bytes against kelvane-sim --unit %s --pace (%s)\n", unitName.c_str(),
                sim.Device().c_str());
    // Each step is one "+" and its four-byte answer: five characters of wire time.
    const double stepWireMs = 5 * kCharacterMs;
    std::printf("%4s %10s %10s %8s %8s %7s %9s %9s %7s %s\n", "run", "time_ms", "wire_ms", "bytes_tx",
                "bytes_rx", "ratio", "step_med", "step_max", "alone", "image");
    std::vector<double> ratios;
    std::vector<double> alone;
    std::vector<double> net;
    int complete = 0;
    for (int run = 1; run <= runs; ++run) {
        link.EepromImage.fill(0);
        const uint64_t sentBefore = link.BytesSent;
        const uint64_t receivedBefore = link.BytesReceived;
        // The time of every step as well as of the whole walk: the median step shows what the host adds to
        // each exchange, the slowest one how long the machine held either side up.
        std::vector<double> steps;
        steps.reserve(256);
        const Clock::time_point start = Clock::now();
        Clock::time_point stepStart = start;
        kelvane::LoopHooks hooks;
        hooks.OnStep = [&](int, std::string_view) {
            const Clock::time_point now = Clock::now();
            steps.push_back(std::chrono::duration<double, std::milli>(now - stepStart).count());
            stepStart = now;
        };
        const kelvane::LoopResult result = kelvane::ReadEeprom(link, 0, hooks);
        const double timeMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const uint64_t sent = link.BytesSent - sentBefore;
        const uint64_t received = link.BytesReceived - receivedBefore;
        const double wireMs = static_cast<double>(sent + received) * kCharacterMs;

        // The walk starts at address 0 and leaves the byte there alone.
        bool matches = result.Ended == kelvane::LoopEnd::Reached;
        for (std::size_t address = 1; address < 256 && matches; ++address) {
            matches = link.EepromImage[address] == expected[address];
        }
        // Every walk counts: an answer that went missing is a fault of the link, not noise to leave out.
        ratios.push_back(timeMs / wireMs);
        if (matches) ++complete;
        const std::string image =
            matches ? "matches" : "incomplete (" + std::string(kelvane::LoopEndName(result.Ended)) + ")";
        std::sort(steps.begin(), steps.end());
        const double stepMedian = steps.empty() ? 0.0 : steps[steps.size() / 2] / stepWireMs;
        const double stepMax = steps.empty() ? 0.0 : steps.back() / stepWireMs;
        // Right after the walk, so that both see the machine in the same state.
        alone.push_back(MachineAlone(static_cast<int>(sent), stepWireMs));
        net.push_back(ratios.back() - (alone.back() - 1.0));
        std::printf("%4d %10.1f %10.1f %8llu %8llu %7.3f %9.3f %9.3f %7.3f %s\n", run, timeMs, wireMs,
                    static_cast<unsigned long long>(sent), static_cast<unsigned long long>(received),
                    timeMs / wireMs, stepMedian, stepMax, alone.back(), image.c_str());
    }
    link.SendCloseCommand();
    link.ClosePort();

    const double median = Median(ratios);
    std::printf("complete walks: %d of %d\n", complete, runs);
    std::printf(
        "ratio to the wire time of the bytes exchanged: best %.3f, median %.3f, worst %.3f "
        "(target at most %.2f)\n",
        *std::min_element(ratios.begin(), ratios.end()), median, *std::max_element(ratios.begin(), ratios.end()),
        kTarget);
    std::printf("the machine alone, as many sleeps of one step's wire time one after the other: median %.3f\n",
                Median(alone));
    std::printf("walk less the machine's own loss (ratio - (alone - 1)): median %.3f\n", Median(net));
    return median <= kTarget && complete == runs ? 0 : 2;
}
