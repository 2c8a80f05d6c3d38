/*
 * Serves each simulated unit on an in-process port under an invented name, one entry per preset.
 * DevicePath creates the unit on first use, or reuses a stopped one, and returns the name. Opener
 * hands opens of such names to the matching in-process port and passes every other name to the
 * system's opener. Stop unplugs one port but keeps the entry, so Unit and Life still find that
 * unit and its life; the destructor unplugs every port that is left.
 */
#include "ui/SimulatedPorts.h"

#include "serial/InProcessPort.h"
#include "sim/SimLife.h"
#include "sim/SimUnit.h"

namespace kelvane {

namespace {

// The name the link is given for a simulated unit; no port of the system looks like it.
std::string PortNameOf(const std::string& preset) {
    // Each preset always maps to the same name, which is what Opener compares against when a port
    // is opened.
    return "Simulated: " + preset;
}
}  // namespace

struct SimulatedPorts::Served {
    std::unique_ptr<sim::SimUnit> Unit;
    std::shared_ptr<serial::InProcessPort> Port;
    std::shared_ptr<sim::SimLife> Life;
};

SimulatedPorts::SimulatedPorts() = default;

SimulatedPorts::~SimulatedPorts() {
    // A line the link still holds must not reach a unit that is gone.
    for (auto& [name, served] : served_) {
        if (served->Port) served->Port->Unplug();
    }
}

std::string SimulatedPorts::DevicePath(const QString& label, std::string* why) {
    const std::string preset = PresetOf(label);
    auto found = served_.find(preset);
    // A preset that is already served keeps its port; no second port is made.
    if (found != served_.end() && found->second->Port) return PortNameOf(preset);

    std::unique_ptr<Served> served;
    // A stopped entry keeps its unit and life, so serving it again goes on with the same unit
    // state; it is taken out here and put back below with a new port.
    if (found != served_.end()) {
        served = std::move(found->second);
        served_.erase(found);
    } else {
        served = std::make_unique<Served>();
        served->Unit = sim::SimUnit::FromPreset(preset);
        // An unknown preset leaves nothing stored, and the empty return is the failure.
        if (!served->Unit) {
            if (why != nullptr) *why = "no simulated unit \"" + preset + "\"";
            return {};
        }
        if (Lively) served->Life = GiveLife(*served->Unit);
    }
    sim::SimUnit* unit = served->Unit.get();
    // Both callbacks hold the unit as a raw pointer, which lives as long as its entry; Stop and
    // the destructor unplug the port before that can end.
    served->Port = serial::InProcessPort::Serve([unit](uint8_t byte) { return unit->OnByte(byte); }, Timing,
                                                [unit] { return unit->TakeUnprompted(); });
    served_.emplace(preset, std::move(served));
    return PortNameOf(preset);
}

LineOpener SimulatedPorts::Opener(LineOpener system) {
    // The opener holds this, so it must not be used after this SimulatedPorts is gone.
    return [this, system = std::move(system)](const std::string& portName, std::string* why) {
        for (const auto& [preset, served] : served_) {
            // A stopped entry has no port and never matches, so its name falls through to the
            // system opener.
            if (served->Port && portName == PortNameOf(preset)) return served->Port->Open(why);
        }
        return system(portName, why);
    };
}

sim::SimLife* SimulatedPorts::Life(const QString& label) const {
    const auto found = served_.find(PresetOf(label));
    return found != served_.end() ? found->second->Life.get() : nullptr;
}

sim::SimUnit* SimulatedPorts::Unit(const QString& label) const {
    const auto found = served_.find(PresetOf(label));
    return found != served_.end() ? found->second->Unit.get() : nullptr;
}

void SimulatedPorts::Stop(const QString& label) {
    const auto found = served_.find(PresetOf(label));
    if (found != served_.end() && found->second->Port) {
        found->second->Port->Unplug();
        found->second->Port.reset();
    }
}

}  // namespace kelvane
