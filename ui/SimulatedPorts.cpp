// What the simulated ports are alike on every platform: their labels and the life a unit is given. How a
// unit is served is in posix/ and win32/.
#include "ui/SimulatedPorts.h"

#include <random>

#include "sim/SimLife.h"
#include "sim/SimUnit.h"

namespace kelvane {

namespace {
const QString LabelPrefix = QStringLiteral("Simulated: ");
}  // namespace

QStringList SimulatedPorts::Labels() {
    QStringList labels;
    for (const std::string& preset : sim::SimUnit::PresetNames())
        labels << LabelPrefix + QString::fromStdString(preset);
    return labels;
}

bool SimulatedPorts::IsSimulated(const QString& label) {
    return label.startsWith(LabelPrefix);
}

std::string SimulatedPorts::PresetOf(const QString& label) {
    return label.mid(LabelPrefix.size()).toStdString();
}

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
