#include <random>

#include "sim/SimLife.h"
#include "sim/SimUnit.h"
#include "ui/SimulatedPorts.h"

namespace kelvane {

std::shared_ptr<sim::SimLife> SimulatedPorts::GiveLife(sim::SimUnit& unit) {
    // A slow episode: long enough to watch the charge fall, rare enough to leave room for calibrating.
    sim::LifeSettings settings;
    settings.Seed = std::random_device{}();
    settings.OutageEverySeconds = 300;
    settings.OutageSeconds = 40;
    auto life = std::make_shared<sim::SimLife>(settings);
    unit.SetLife(life);
    return life;
}

}  // namespace kelvane
