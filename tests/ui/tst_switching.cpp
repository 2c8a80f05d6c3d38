// Moving between units without a restart: the feedback while a connection is made, the closing
// handshake before the next unit, "Disconnect", nothing of one unit left on the next one's pages, and a
// simulated line failure seen where the technician looks for it.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>
#include <map>

#include "controls/Performancegraph.h"
#include "sim/SimLife.h"
#include "tests/ui/ConnectBench.h"
#include "ui/StatusBar.h"
#include "ui/pages/GeneralInfoPanel.h"

using namespace kelvane;
using namespace kelvane::testing;

namespace {

// Every value the pages show: field texts and bar positions, by control name.
std::map<QString, QString> PageValues(TForm1& window) {
    std::map<QString, QString> values;
    for (QWidget* place :
         {static_cast<QWidget*>(window.PageControl1), static_cast<QWidget*>(window.GroupBox7)}) {
        for (QLineEdit* edit : place->findChildren<QLineEdit*>())
            if (!edit->objectName().isEmpty()) values[edit->objectName()] = edit->text();
        for (QProgressBar* bar : place->findChildren<QProgressBar*>())
            values[bar->objectName()] = QString::number(bar->value());
    }
    return values;
}

// Records what the window shows at every pause the link makes while connecting.
class WatchingSleeper final : public Sleeper {
  public:
    WatchingSleeper(TForm1& window, Sleeper& next) : window_(window), next_(next) {}
    void SleepMs(uint32_t ms) override {
        const QCursor* cursor = QApplication::overrideCursor();
        Seen << window_.StatusBar1->PanelText(0) +
                    (cursor && cursor->shape() == Qt::WaitCursor ? " [busy]" : "");
        next_.SleepMs(ms);
    }
    QStringList Seen;

  private:
    TForm1& window_;
    Sleeper& next_;
};

// Waits for the connection to the port that follows a choice: opened once more, with a worker on it.
bool ConnectedAgain(ConnectBench& bench, const std::string& port, int opensBefore) {
    return QTest::qWaitFor(
        [&] { return bench.Port(port).Opens() > opensBefore && bench.Window->Poller != nullptr; }, 60000);
}

}  // namespace

class SwitchingTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY(Scratch.isValid());
        ConnectBench::UseScratchOptions(Scratch);
    }
    void connectingShowsWhatIsHappeningUnderABusyCursor();
    void switchingUnitsLeavesNothingOfTheLastOne();
    void disconnectEndsTheUnitWithTheClosingHandshake();
    void aModelNameWithoutDigitsLeavesTheLoadFieldOpen();
    void aSimulatedLineFailureShowsInFlagsMessagesAndCharts();

  private:
    QTemporaryDir Scratch;
};

void SwitchingTest::connectingShowsWhatIsHappeningUnderABusyCursor() {
    ConnectBench bench;
    bench.Plug("smart");
    TForm1& window = bench.OpenWindow();
    WatchingSleeper watching(window, *window.Pauses);
    window.Ups->SetSleeper(&watching);
    window.Pauses = &watching;

    bench.Choose("COM1");
    QVERIFY(watching.Seen.contains(QStringLiteral("Identifying the unit\u2026 [busy]")));
    QCOMPARE(window.StatusBar1->PanelText(0), QStringLiteral("Connection to UPS established."));
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    // Choosing again ends the worker first; the port is then closed and the pause after it falls while
    // the window says where it is connecting to.
    watching.Seen.clear();
    bench.Choose("COM1");
    QVERIFY(ConnectedAgain(bench, "COM1", 1));
    QVERIFY(watching.Seen.contains(QStringLiteral("Connecting to COM1\u2026 [busy]")));
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    // An attempt that ends in a message box leaves panel 0 as it was.
    bench.Window->DisconnectClick();
    QVERIFY(bench.WaitForWorkersToEnd());
    window.StatusBar1->SetPanelText(0, QStringLiteral("before"));
    bench.Choose("COM9");
    QCOMPARE(bench.Dialogs->Errors.size(), 1);
    QCOMPARE(window.StatusBar1->PanelText(0), QStringLiteral("before"));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void SwitchingTest::switchingUnitsLeavesNothingOfTheLastOne() {
    const std::vector<std::pair<std::string, QString>> units{
        {"smart-3g", "COM1"}, {"back-pro", "COM2"}, {"second-gen", "COM3"}};

    // What each unit shows when it is the first one connected.
    std::map<QString, std::map<QString, QString>> fresh;
    for (const auto& [preset, port] : units) {
        ConnectBench bench;
        bench.Plug(preset, port.toStdString());
        TForm1& window = bench.OpenWindow();
        bench.Choose(port);
        QVERIFY(bench.RunCycles(2));
        fresh[port] = PageValues(window);
    }

    ConnectBench bench;
    std::vector<sim::SimUnit*> plugged;
    for (const auto& [preset, port] : units) plugged.push_back(&bench.Plug(preset, port.toStdString()));
    TForm1& window = bench.OpenWindow();
    for (std::size_t i = 0; i < units.size(); ++i) {
        bench.Choose(units[i].second);
        QVERIFY(ConnectedAgain(bench, units[i].second.toStdString(), 0));
        QVERIFY(bench.RunCycles(2));
        if (i > 0) {
            // The last unit was let go as a close would: "R", then the port closed.
            QCOMPARE(plugged[i - 1]->Received().back(), std::uint8_t{'R'});
            QVERIFY(bench.Port(units[i - 1].second.toStdString()).Line() == nullptr);
        }
        const std::map<QString, QString> shown = PageValues(window);
        for (const auto& [name, value] : fresh[units[i].second])
            QVERIFY2(shown.at(name) == value, qPrintable(units[i].second + " " + name + ": " +
                                                         shown.at(name) + " instead of " + value));
    }
    QVERIFY(window.ComboBox1->isEnabled());
    QVERIFY(window.Reconnect->isEnabled());
    QCOMPARE(window.LiveWorkers(), std::size_t{1});
}

void SwitchingTest::disconnectEndsTheUnitWithTheClosingHandshake() {
    ConnectBench bench;
    sim::SimUnit& unit = bench.Plug("smart");
    TForm1& window = bench.OpenWindow();
    QVERIFY(!window.Disconnect1->isEnabled());
    bench.Choose("COM1");
    QVERIFY(bench.RunCycles(1));
    QVERIFY(window.Disconnect1->isEnabled());

    window.Disconnect1->trigger();
    QVERIFY(bench.WaitForWorkersToEnd());
    QCOMPARE(unit.Received().back(), std::uint8_t{'R'});
    QVERIFY(!window.Ups->Port.IsOpen());
    QVERIFY(window.PageControl1->isHidden());
    QVERIFY(window.findChild<QLineEdit*>("SerialNumber")->text().isEmpty());
    QVERIFY(!window.Disconnect1->isEnabled());

    // Reconnect brings the unit back.
    window.Reconnect->click();
    QVERIFY(window.Poller != nullptr);
    QVERIFY(!window.PageControl1->isHidden());
}

void SwitchingTest::aModelNameWithoutDigitsLeavesTheLoadFieldOpen() {
    ConnectBench bench;
    sim::SimUnit& unit = bench.Plug("smart");
    QVERIFY(unit.OverrideAnswer("^A", "Smart Rack"));
    TForm1& window = bench.OpenWindow();
    bench.Choose("COM1");
    QCOMPARE(window.Ups->RatedDigits, 0);
    auto* load = window.findChild<QLineEdit*>("LoadSmartConst");
    QVERIFY(load->maxLength() > 5);  // Qt's 0 would take no character at all
}

void SwitchingTest::aSimulatedLineFailureShowsInFlagsMessagesAndCharts() {
    // The unit's clock outlives the bench: the window's closing "R" still reaches the unit and its life.
    double now = 0;
    ConnectBench bench;
    sim::SimUnit& unit = bench.Plug("smart");
    auto life = std::make_shared<sim::SimLife>(sim::LifeSettings{3, 0, 30}, [&now] { return now; });
    unit.SetLife(life);
    TForm1& window = bench.OpenWindow();
    bench.Choose("COM1");
    auto* chart = window.findChild<KPerformanceGraph*>("KPerformanceGraph1");  // input voltage
    QVERIFY(bench.RunCycles(3));
    const int onLineY = chart->penPos().y();

    life->StartLineFailure();
    now += 30;
    QVERIFY(bench.RunCycles(3));
    QVERIFY(chart->penPos().y() > onLineY);  // the trace fell to 0 V
    QCOMPARE(window.findChild<QLineEdit*>("InputVoltage")->text(), QStringLiteral("000.0"));
    auto* messages = window.findChild<QTextEdit*>("UPSMessage");
    QVERIFY(messages->toPlainText().contains(QStringLiteral("  Line Failure ! ")));

    window.PageControl1->setCurrentWidget(window.findChild<QWidget*>("TabSheet6"));
    QVERIFY(bench.RunCycles(2));
    QVERIFY(window.findChild<QCheckBox*>("CheckBox29")->isChecked());   // "On Battery."
    QVERIFY(!window.findChild<QCheckBox*>("CheckBox28")->isChecked());  // "On Line."

    life->EndLineFailure();
    QVERIFY(bench.RunCycles(2));
    QVERIFY(window.findChild<QCheckBox*>("CheckBox28")->isChecked());
    QVERIFY(messages->toPlainText().contains(QStringLiteral("Returning from Line Failure")));
}

QTEST_MAIN(SwitchingTest)
#include "tst_switching.moc"
