// The port chooser's list as the machine has it: every port shows beside its name what the system knows
// of it (the adapter's own name, the device behind COM1 to COM4), and the adapters follow the machine as
// they are plugged in and removed. The item texts stay the bare port names, which is what a choice opens.
#pragma once

#include <QStringList>
#include <Qt>
#include <vector>

#include "serial/SerialPorts.h"

class QComboBox;

namespace kelvane {

// Where an item keeps what the system knows of its port.
inline constexpr int PortDescriptionRole = Qt::UserRole + 1;

// Paints each item of the chooser's list with its description after the name.
void ShowPortDescriptions(QComboBox& chooser);

// Brings the chooser's items up to date: the fixed COM ports first, then `adapters`, then `simulated`;
// adapters that went away are dropped. The text in the chooser's field and the choice are kept, and no
// change signal is sent, so a refresh never connects anything.
void RefreshPorts(QComboBox& chooser, const std::vector<serial::SerialPortInfo>& adapters,
                  const QStringList& simulated);

}  // namespace kelvane
