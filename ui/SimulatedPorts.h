// The simulated units the port chooser offers, one per preset, labelled "Simulated: " + preset name.
// Each is served from its first choice on and kept for the window's life, so what a technician changed
// in it is still there after a reconnect. The window opens it through the ordinary serial path, like any
// adapter: on POSIX it is served on a pseudo-terminal, on Windows in process, behind Opener().
#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <string>

#include "serial/AnswerScheduler.h"
#include "ups/SerialLine.h"

namespace kelvane {

namespace sim {
class SimLife;
class SimUnit;
}  // namespace sim
namespace serial {
class PtyServer;
}

class SimulatedPorts {
  public:
    SimulatedPorts();
    ~SimulatedPorts();
    SimulatedPorts(const SimulatedPorts&) = delete;
    SimulatedPorts& operator=(const SimulatedPorts&) = delete;

    // Paced like a real unit and answering at once, so the window meets the timing a real line has.
    serial::ServeTiming Timing{true, 0, 0};

    // Whether units served from now on live (drifting readings, a line failure every few minutes).
    bool Lively = true;

    static QStringList Labels();
    static bool IsSimulated(const QString& label);

    // The device to open for the unit behind the label, serving it from now on; empty, with the reason,
    // when the label names no preset or the terminal cannot be had.
    std::string DevicePath(const QString& label, std::string* why);

    // The opener the link uses: the simulated units' names open their units, every other name goes to
    // system. Live as long as this object.
    LineOpener Opener(LineOpener system);

    // The unit behind the label once it is served; null before. For tests.
    sim::SimUnit* Unit(const QString& label) const;
    // The life of the unit behind the label; null before it is served or when it is quiet.
    sim::SimLife* Life(const QString& label) const;
    // Stops serving the unit behind the label, as if its adapter were pulled. For tests.
    void Stop(const QString& label);

  private:
    struct Served;
    // The preset's name in a label.
    static std::string PresetOf(const QString& label);
    // A life for a window's simulated unit: slow outages, readings that drift.
    static std::shared_ptr<sim::SimLife> GiveLife(sim::SimUnit& unit);
    std::map<std::string, std::unique_ptr<Served>> served_;
};

}  // namespace kelvane
