// The port chooser's list as it follows the machine: descriptions beside the names, adapters that come
// and go, and a refresh that neither loses what the user chose or typed nor connects anything.
#include <QComboBox>
#include <QSignalSpy>
#include <QtTest>

#include "ui/PortChooserList.h"

using namespace kelvane;

namespace {

// The names handed to every refresh as the simulated entries; the tests expect them after the
// detected adapters and without a description.
const QStringList Simulated{"Simulated: smart", "Simulated: back-pro"};

// Builds the same starting list for each test: four fixed COM names, editable so text can be
// typed, and no current item, so a refresh that picks an item would show as an index other than
// -1.
std::unique_ptr<QComboBox> LayoutChooser() {
    auto chooser = std::make_unique<QComboBox>();
    chooser->setEditable(true);
    chooser->addItems({"COM1", "COM2", "COM3", "COM4"});
    chooser->setCurrentIndex(-1);
    return chooser;
}

// Collects every item text in list order, so one QCOMPARE checks both which ports are listed and
// where each one sits.
QStringList Items(const QComboBox& chooser) {
    QStringList items;
    for (int i = 0; i < chooser.count(); ++i) items << chooser.itemText(i);
    return items;
}

// Finds the item by its text and reads its PortDescriptionRole data; an empty QString here means
// the refresh gave that item no description.
QString Description(const QComboBox& chooser, const QString& item) {
    return chooser.itemData(chooser.findText(item), PortDescriptionRole).toString();
}

}  // namespace

class PortChooserTest : public QObject {
    Q_OBJECT
  private slots:
    // Fixed names get a device path whose number is one less than theirs (COM1 gives /dev/ttyS0,
    // COM4 gives /dev/ttyS3), an adapter gets the text it was listed with, and an empty text or a
    // simulated entry gets nothing.
    void portsShowWhatTheSystemKnowsOfThem() {
        auto chooser = LayoutChooser();
        RefreshPorts(*chooser, {{"/dev/ttyUSB0", "usb-Maker_Adapter_A1-if00-port0"}, {"/dev/ttyACM0", ""}},
                     Simulated);

        // The order is fixed names, then adapters in the order given, then the simulated entries.
        QCOMPARE(Items(*chooser), QStringList({"COM1", "COM2", "COM3", "COM4", "/dev/ttyUSB0", "/dev/ttyACM0",
                                               "Simulated: smart", "Simulated: back-pro"}));
        QCOMPARE(Description(*chooser, "COM1"), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(Description(*chooser, "COM4"), QStringLiteral("/dev/ttyS3"));
        QCOMPARE(Description(*chooser, "/dev/ttyUSB0"), QStringLiteral("usb-Maker_Adapter_A1-if00-port0"));
        QCOMPARE(Description(*chooser, "/dev/ttyACM0"), QString());
        QCOMPARE(Description(*chooser, "Simulated: smart"), QString());
        QCOMPARE(chooser->currentIndex(), -1);
    }

    // indexAfter follows the item's text, not its old row: /dev/ttyUSB1 is row 5 before the
    // refresh (COM1 to COM4, ttyUSB0, ttyUSB1) and row 4 once ttyUSB0 is gone.
    void adaptersFollowTheMachineAndTheChoiceIsKept_data() {
        QTest::addColumn<QString>("chosen");  // an item chosen before the refresh, or typed text
        QTest::addColumn<bool>("typed");
        QTest::addColumn<int>("indexAfter");
        QTest::newRow("a fixed port stays chosen") << "COM2" << false << 1;
        QTest::newRow("an adapter still present stays chosen") << "/dev/ttyUSB1" << false << 4;
        QTest::newRow("a removed adapter leaves its name in the field") << "/dev/ttyUSB0" << false << -1;
        QTest::newRow("typed text is kept") << "/dev/ttyS7" << true << -1;
    }
    void adaptersFollowTheMachineAndTheChoiceIsKept() {
        QFETCH(QString, chosen);
        QFETCH(bool, typed);
        QFETCH(int, indexAfter);
        auto chooser = LayoutChooser();
        RefreshPorts(*chooser, {{"/dev/ttyUSB0", "usb-first"}, {"/dev/ttyUSB1", "usb-second"}}, Simulated);
        if (typed) {
            chooser->setEditText(chosen);
        } else {
            chooser->setCurrentIndex(chooser->findText(chosen));
        }
        // The spies are attached after the choice is made, so they count only what the refreshes
        // emit.
        QSignalSpy activated(chooser.get(), &QComboBox::activated);
        QSignalSpy textChanged(chooser.get(), &QComboBox::currentTextChanged);

        // The first adapter is unplugged, a third one arrives; a refresh with nothing changed is harmless.
        RefreshPorts(*chooser, {{"/dev/ttyUSB1", "usb-second"}, {"/dev/ttyUSB2", "usb-third"}}, Simulated);
        // Repeating the same refresh must leave the list, the index and the text as they were.
        RefreshPorts(*chooser, {{"/dev/ttyUSB1", "usb-second"}, {"/dev/ttyUSB2", "usb-third"}}, Simulated);

        QCOMPARE(Items(*chooser), QStringList({"COM1", "COM2", "COM3", "COM4", "/dev/ttyUSB1", "/dev/ttyUSB2",
                                               "Simulated: smart", "Simulated: back-pro"}));
        QCOMPARE(Description(*chooser, "/dev/ttyUSB2"), QStringLiteral("usb-third"));
        QCOMPARE(chooser->currentIndex(), indexAfter);
        QCOMPARE(chooser->currentText(), chosen);
        // Neither signal may fire, so a refresh never looks like a user's choice and never starts
        // a connection.
        QCOMPARE(activated.count(), 0);
        QCOMPARE(textChanged.count(), 0);
    }
};

QTEST_MAIN(PortChooserTest)
#include "tst_portchooser.moc"
