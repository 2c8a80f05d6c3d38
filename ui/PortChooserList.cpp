/*
 * Keeps a port combo box in step with the machine. A delegate paints each item's description role
 * after its name. RefreshPorts rebuilds the adapter and simulated items around the fixed ones
 * while the box's signals are blocked. Adapter items are recognised by a flag in their own data
 * role and simulated ones by their text, so a refresh can remove what an earlier one added.
 */
#include "ui/PortChooserList.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace kelvane {
namespace {

constexpr int AdapterRole = Qt::UserRole + 2;

class DescribedPortDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString description = index.data(PortDescriptionRole).toString();
        // Only the painted text changes; the item's own text stays the port name. Example: "COM5"
        // with the description "USB Serial" shows as "COM5   (USB Serial)".
        if (!description.isEmpty()) option->text += QStringLiteral("   (%1)").arg(description);
    }
};

QString FromLocal(const std::string& text) {
    return QString::fromLocal8Bit(text.c_str());
}

}  // namespace

void ShowPortDescriptions(QComboBox& chooser) {
    chooser.view()->setItemDelegate(new DescribedPortDelegate(&chooser));
}

void RefreshPorts(QComboBox& chooser, const std::vector<serial::SerialPortInfo>& adapters,
                  const QStringList& simulated) {
    const QSignalBlocker quiet(&chooser);
    const QString text = chooser.currentText();
    const bool chosen = chooser.currentIndex() >= 0;

    // Walking backwards keeps the remaining indices valid as items are removed.
    for (int i = chooser.count() - 1; i >= 0; --i) {
        if (chooser.itemData(i, AdapterRole).toBool() || simulated.contains(chooser.itemText(i))) {
            chooser.removeItem(i);
        }
    }
    // What remains are the fixed ports of the layout.
    for (int i = 0; i < chooser.count(); ++i) {
        std::string why;
        const std::string device =
            serial::DevicePathForPort(chooser.itemText(i).toLocal8Bit().toStdString(), &why);
        // A fixed port gets the device path as its description only when it resolves to something
        // other than its own name; the reason for a failed lookup is not used.
        if (!device.empty() && FromLocal(device) != chooser.itemText(i))
            chooser.setItemData(i, FromLocal(device), PortDescriptionRole);
    }
    for (const serial::SerialPortInfo& port : adapters) {
        const QString name = FromLocal(port.Name);
        // An adapter whose name is already listed, as a fixed port or as an earlier adapter, is
        // not added twice.
        if (chooser.findText(name) >= 0) continue;
        chooser.addItem(name);
        chooser.setItemData(chooser.count() - 1, true, AdapterRole);
        chooser.setItemData(chooser.count() - 1, FromLocal(port.Description), PortDescriptionRole);
    }
    chooser.addItems(simulated);

    // The old choice is found again by its text. When it is gone, the index becomes -1 and an
    // editable box gets its typed text back.
    const int index = chosen ? chooser.findText(text) : -1;
    chooser.setCurrentIndex(index);
    if (index < 0 && chooser.isEditable()) chooser.setEditText(text);
}

}  // namespace kelvane
