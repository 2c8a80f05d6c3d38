#include "ui/SimulatedPorts.h"

#include "serial/posix/PtyServer.h"
#include "sim/SimLife.h"
#include "sim/SimUnit.h"

namespace kelvane {

struct SimulatedPorts::Served {
    std::unique_ptr<sim::SimUnit> Unit;
    std::unique_ptr<serial::PtyServer> Server;
    std::shared_ptr<sim::SimLife> Life;
};

SimulatedPorts::SimulatedPorts() = default;

SimulatedPorts::~SimulatedPorts() {
    // The servers call into their units; they stop before the units go.
    for (auto& [name, served] : served_) {
        if (served->Server) served->Server->Stop();
    }
}

std::string SimulatedPorts::DevicePath(const QString& label, std::string* why) {
    const std::string preset = PresetOf(label);
    auto found = served_.find(preset);
    if (found != served_.end() && found->second->Server) return found->second->Server->DevicePath();

    std::unique_ptr<Served> served;
    if (found != served_.end()) {
        served = std::move(found->second);
        served_.erase(found);
    } else {
        served = std::make_unique<Served>();
        served->Unit = sim::SimUnit::FromPreset(preset);
        if (!served->Unit) {
            if (why != nullptr) *why = "no simulated unit \"" + preset + "\"";
            return {};
        }
        if (Lively) served->Life = GiveLife(*served->Unit);
    }
    sim::SimUnit* unit = served->Unit.get();
    served->Server = serial::PtyServer::Start(
        // No time with the byte: the window's own tests pause on a virtual clock, so the unit does not
        // ask the programming-mode pair for its pause here (kelvane-sim does).
        [unit](uint8_t byte) { return unit->OnByte(byte); }, serial::PtyServerOptions{Timing, {}}, why,
        [unit] { return unit->TakeUnprompted(); });
    if (!served->Server) return {};
    std::string path = served->Server->DevicePath();
    served_.emplace(preset, std::move(served));
    return path;
}

sim::SimLife* SimulatedPorts::Life(const QString& label) const {
    const auto found = served_.find(PresetOf(label));
    return found != served_.end() ? found->second->Life.get() : nullptr;
}

LineOpener SimulatedPorts::Opener(LineOpener system) {
    // The units' terminals are devices like any other.
    return system;
}

sim::SimUnit* SimulatedPorts::Unit(const QString& label) const {
    const auto found = served_.find(PresetOf(label));
    return found != served_.end() ? found->second->Unit.get() : nullptr;
}

void SimulatedPorts::Stop(const QString& label) {
    const auto found = served_.find(PresetOf(label));
    if (found != served_.end() && found->second->Server) {
        found->second->Server->Stop();
        found->second->Server.reset();
    }
}

}  // namespace kelvane
