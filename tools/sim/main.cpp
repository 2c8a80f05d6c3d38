// kelvane-sim: a simulated unit on a pseudo-terminal, for trying the program, kelvane-cli or any serial
// terminal without hardware.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "serial/posix/PtyServer.h"
#include "sim/SimLife.h"
#include "sim/SimUnit.h"
#include "tools/sim/SimOptions.h"
#include "kelvane/Version.h"
#include "ups/TraceLog.h"

namespace {

// Prints the reason on standard error with the program's prefix and returns the exit status 1 that
// the usage text promises, so every early exit is a single return statement.
int Refuse(const std::string& why) {
    std::cerr << "kelvane-sim: " << why << "\n";
    return 1;
}

std::shared_ptr<kelvane::sim::SimLife> LifeFor(const kelvane::simtool::SimOptions& options) {
    if (!options.Live) return nullptr;
    kelvane::sim::LifeSettings settings;
    settings.Seed = options.LiveSeed;
    settings.OutageEverySeconds = options.OutageEvery;
    // An outage lasts half the period, capped at 30 seconds: --outage-every 40 gives 20 s outages,
    // 100 gives 30 s, and the default 0 gives 0.
    settings.OutageSeconds = std::min(30.0, options.OutageEvery / 2.0);
    return std::make_shared<kelvane::sim::SimLife>(settings);
}

}  // namespace

int main(int argc, char** argv) {
    using kelvane::sim::SimUnit;
    using namespace kelvane::simtool;

    SimOptions options;
    std::string why;
    if (!ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &why)) {
        return Refuse(why + " (kelvane-sim --help explains the options)");
    }
    // When several are given, help wins over version and version over list, and none of them
    // builds a unit.
    if (options.Help) {
        std::cout << SimUsage();
        return 0;
    }
    if (options.Version) {
        std::cout << "kelvane-sim " << kelvane::kVersion << "\n";
        return 0;
    }
    if (options.List) {
        for (const std::string& name : SimUnit::PresetNames()) std::cout << name << "\n";
        return 0;
    }

    std::unique_ptr<SimUnit> unit = SimUnit::FromPreset(options.Unit);
    if (!unit) return Refuse("unknown unit \"" + options.Unit + "\" (kelvane-sim --list shows the names)");
    // The defaults -1 and 0 leave the preset's own behaviour untouched.
    if (options.MuteAfter >= 0) unit->SetMuteAfter(options.MuteAfter);
    if (options.JumpAt > 0) unit->SetJumpAt(options.JumpAt);
    // An answer the unit refuses ends the program before any pseudo-terminal is opened.
    for (const auto& [command, text] : options.Answers) {
        if (!unit->OverrideAnswer(command, text, &why)) {
            return Refuse("--answer " + command + "=" + text + ": " + why);
        }
    }

    std::shared_ptr<kelvane::sim::SimLife> life = LifeFor(options);
    if (life) unit->SetLife(life);

    // The signals are taken by sigwait below, never by a handler: the server's thread inherits the mask,
    // so a signal cannot land in the middle of an answer.
    sigset_t awaited;
    sigemptyset(&awaited);
    // SIGHUP is awaited with the others, so a closed terminal ends the loop below the same way
    // SIGTERM does and the server is stopped.
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGUSR2}) sigaddset(&awaited, signal);
    pthread_sigmask(SIG_BLOCK, &awaited, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    // Declared before the server, so the server's last answer is traced before the log ends.
    kelvane::TraceLog trace("the unit's side");
    if (!options.TracePath.empty() && !trace.StartFile(options.TracePath, &why)) return Refuse("--trace: " + why);

    kelvane::serial::PtyServerOptions serving;
    serving.Timing = {options.Pace, options.LatencyMs, options.LateMs};
    serving.LinkPath = options.LinkPath;
    // This timing is used only when there is no SimLife; the parser admits just three words, so
    // anything other than "after" or "alone" here is the default "before".
    const SimUnit::AlertTiming alertTiming = options.AlertsAt == "after" ? SimUnit::AlertTiming::AfterAnswer
                                             : options.AlertsAt == "alone"
                                                 ? SimUnit::AlertTiming::OnItsOwn
                                                 : SimUnit::AlertTiming::BeforeAnswer;
    // Each received byte goes to the unit together with the current steady time, and its reply
    // goes back to the server; while a trace file is open, the byte and reply are also recorded
    // with the wall-clock time.
    auto answer = [&unit, &trace](uint8_t byte) {
        auto answered = unit->OnByte(byte, kelvane::sim::SteadyMs());
        if (trace.Active()) {
            kelvane::TraceRecord record;
            record.At = std::chrono::system_clock::now();
            record.UnitSide = true;
            record.Command = byte;
            record.Answer = answered;
            trace.Add(std::move(record));
        }
        return answered;
    };
    auto server = kelvane::serial::PtyServer::Start(answer, serving, &why,
                                                    [&unit] { return unit->TakeUnprompted(); });
    if (!server) return Refuse(why);

    // std::endl flushes, so a script reading the first line gets the device path while the process
    // keeps running.
    std::cout << server->DevicePath() << std::endl;

    for (;;) {
        int received = 0;
        // A failed wait is retried.
        if (sigwait(&awaited, &received) != 0) continue;
        if (received == SIGUSR1 || received == SIGUSR2) {
            const bool fail = received == SIGUSR1;
            // With --live the signals drive the simulated line failure instead of sending an alert
            // directly; without it, LifeFor returned null and the alert byte is injected with the
            // chosen timing.
            if (life && fail) {
                life->StartLineFailure();
            } else if (life) {
                life->EndLineFailure();
            } else {
                unit->InjectAlert(fail ? '!' : '$', alertTiming);
            }
            server->Wake();
        } else {
            // SIGTERM, SIGINT and SIGHUP all end the loop, and the server is stopped before main
            // returns.
            break;
        }
    }
    server->Stop();
    return 0;
}
