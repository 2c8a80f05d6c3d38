// The port chooser's simulated units through the real serial path: a pseudo-terminal served in process,
// opened by the system's serial backend at 2400 baud. The link keeps real time here, so these tests are
// few; the pauses the protocol prescribes still go through a virtual sleeper.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include "sim/SimLife.h"
#include "sim/SimUnit.h"
#include "tests/support/AnsweringDialogs.h"
#include "tests/support/VirtualClock.h"
#include "tests/support/VirtualSleeper.h"
#include "tests/ui/ConnectBench.h"
#include "ui/SimulatedPorts.h"
#include "ui/StatusBar.h"
#include "ui/TForm1.h"
#include "ups/UpsLink.h"

using namespace kelvane;
using namespace kelvane::testing;

namespace {
const QString SmartLabel = QStringLiteral("Simulated: smart");
}

class ConnectPtyTest : public QObject {
    Q_OBJECT
  private slots:
    // Runs once for the whole binary, so every window in these tests reads and writes its options
    // in the scratch folder rather than the user's own.
    void initTestCase() {
        QVERIFY(Scratch.isValid());
        // The scratch folder must stay alive while any window can still save options, which is why
        // it is a member and not a local.
        ConnectBench::UseScratchOptions(Scratch);
    }
    void init() {
        Window = std::make_unique<TForm1>();
        // The link's pauses and the window's pauses go to the same virtual sleeper, so the waits
        // the protocol prescribes advance the virtual clock instead of real time; only the
        // pseudo-terminal traffic costs wall-clock time.
        Window->Ups->SetSleeper(&Sleeper);
        Window->Pauses = &Sleeper;
        // The window takes ownership of the recording dialogs; the raw pointer kept here stays
        // valid only until cleanup resets the window.
        auto dialogs = std::make_unique<RecordingDialogs>();
        Dialogs = dialogs.get();
        Window->Dialogs = std::move(dialogs);
    }
    // Destroying the window after each test gives the next test a fresh window, link and set of
    // simulated units.
    void cleanup() { Window.reset(); }

    void simulatedUnitsAreOfferedAfterThePorts();
    void aSimulatedUnitShowsLiveReadingsAndGetsTheClosingCommand();
    void aStoppedServerIsALinkLoss();
    void theUnitMenuStartsAndEndsALineFailureOnASimulatedUnit();
    void aProtocolTraceRecordsTheConnectionUntilStopped();

  private:
    // Looks the label up by its exact text and returns false when the chooser does not offer it.
    // The window's change handler is called directly after the index is set, so the connection
    // attempt runs before this helper returns.
    bool Choose(const QString& label) {
        const int index = Window->ComboBox1->findText(label);
        if (index < 0) return false;
        Window->ComboBox1->setCurrentIndex(index);
        Window->ComboBox1Change();
        return true;
    }
    // Waits up to 60 seconds for the current poll worker to finish `cycles` more cycles. It fails
    // at once when no worker exists, and fails when the worker was replaced or cleared during the
    // wait. Example: with Cycles() at 5 and cycles 2, the target is 7.
    bool RunCycles(unsigned long cycles) {
        PollWorker* worker = Window->Poller;
        if (worker == nullptr) return false;
        const unsigned long target = worker->Cycles() + cycles;
        // Ending the wait when the window's worker changes keeps a lost link from burning the
        // whole 60 seconds; the comparison after the wait then reports that case as a failure.
        return QTest::qWaitFor([&] { return Window->Poller != worker || worker->Cycles() >= target; },
                               60000) &&
               Window->Poller == worker;
    }

    QTemporaryDir Scratch;
    VirtualClock Clock;
    VirtualSleeper Sleeper{Clock};
    std::unique_ptr<TForm1> Window;
    RecordingDialogs* Dialogs = nullptr;
};

void ConnectPtyTest::simulatedUnitsAreOfferedAfterThePorts() {
    QStringList items;
    for (int i = 0; i < Window->ComboBox1->count(); ++i) items << Window->ComboBox1->itemText(i);
    // Only the first simulated label is searched for; everything from there to the end of the list
    // is compared at once below.
    const qsizetype first = items.indexOf(SmartLabel);
    // The four fixed port names come before any simulated unit, so the first simulated label
    // cannot sit before index 4.
    QVERIFY(first >= 4);
    // The simulated units must form the tail of the list, in the same order as
    // SimulatedPorts::Labels().
    QCOMPARE(items.mid(first), SimulatedPorts::Labels());
    // One chooser label for each simulator preset, no more and no fewer.
    QCOMPARE(SimulatedPorts::Labels().size(), static_cast<qsizetype>(sim::SimUnit::PresetNames().size()));
}

void ConnectPtyTest::aSimulatedUnitShowsLiveReadingsAndGetsTheClosingCommand() {
    Window->show();
    QVERIFY(Choose(SmartLabel));
    // The status text is already set when Choose returns, because the connect routine ran inside
    // it.
    QCOMPARE(Window->StatusBar1->PanelText(0), QStringLiteral("Connection to UPS established."));
    QVERIFY(Window->UnitIdentified.load());
    auto* input = Window->findChild<QLineEdit*>(QStringLiteral("InputVoltage"));
    // Emptying the field first proves that the text seen after the cycles was written by new
    // polls.
    input->clear();
    QVERIFY(RunCycles(2));
    QVERIFY(!input->text().isEmpty());

    // The close is refused while a worker is live; the window hides by itself once the worker has
    // sent its closing command and ended.
    QVERIFY(!Window->close());
    QVERIFY(QTest::qWaitFor([&] { return !Window->isVisible(); }, 60000));
    QVERIFY(!Window->Ups->Port.IsOpen());
    sim::SimUnit* unit = Window->Simulated().Unit(SmartLabel);
    QVERIFY(unit != nullptr);
    Window->Simulated().Stop(SmartLabel);  // the unit is read only once nothing feeds it
    // The last byte the unit received is 'R', the closing command this test is named for.
    QCOMPARE(unit->Received().back(), std::uint8_t{'R'});
    QVERIFY(Dialogs->Errors.isEmpty());
}

void ConnectPtyTest::aStoppedServerIsALinkLoss() {
    QVERIFY(Choose(SmartLabel));
    QVERIFY(RunCycles(1));
    Window->Simulated().Stop(SmartLabel);  // the adapter is pulled mid-session
    // The wait ends when every worker thread of the window has ended after the lost link.
    QVERIFY(QTest::qWaitFor([&] { return Window->LiveWorkers() == 0; }, 60000));
    QCOMPARE(Window->StatusBar1->PanelText(0), QStringLiteral("Could not establish connection to UPS."));
    // The chooser is usable again, so the user can pick the unit once more.
    QVERIFY(Window->ComboBox1->isEnabled());

    // Chosen again, the unit is served anew with the state it had.
    QVERIFY(Choose(SmartLabel));
    QCOMPARE(Window->StatusBar1->PanelText(0), QStringLiteral("Connection to UPS established."));
}

void ConnectPtyTest::theUnitMenuStartsAndEndsALineFailureOnASimulatedUnit() {
    // The line failure item stays disabled until a unit has been connected and polled.
    QVERIFY(!Window->LineFailure1->isEnabled());
    QVERIFY(Choose(SmartLabel));
    QVERIFY(RunCycles(1));
    QVERIFY(Window->LineFailure1->isEnabled());
    auto* input = Window->findChild<QLineEdit*>(QStringLiteral("InputVoltage"));
    auto* messages = Window->findChild<QTextEdit*>(QStringLiteral("UPSMessage"));

    Window->LineFailure1->trigger();
    // The menu item switches the simulated unit's power state directly, so the unit is on battery
    // before any poll runs.
    QVERIFY(Window->Simulated().Life(SmartLabel)->OnBattery());
    QVERIFY(RunCycles(2));
    // On battery the unit reports no input voltage, and the field shows it as 000.0.
    QCOMPARE(input->text(), QStringLiteral("000.0"));
    QVERIFY(messages->toPlainText().contains(QStringLiteral("Line Failure !")));

    // A second trigger ends the line failure.
    Window->LineFailure1->trigger();
    QVERIFY(RunCycles(2));
    // Once the line is back, the input reading rises above 200 volts.
    QVERIFY(input->text().toDouble() > 200);
    QVERIFY(messages->toPlainText().contains(QStringLiteral("Returning from Line Failure !")));
}

void ConnectPtyTest::aProtocolTraceRecordsTheConnectionUntilStopped() {
    auto files = std::make_unique<AnsweringDialogs>();
    // The reference is taken before ownership moves to the window, so the answers can still be
    // changed afterwards.
    AnsweringDialogs& answers = *files;
    Window->FileDialogs = std::move(files);
    QAction* item = Window->findChild<QAction*>(QStringLiteral("ProtocolTrace1"));
    QVERIFY(item != nullptr);

    // A file that cannot be made is reported, and no trace runs.
    answers.AnswerWith(Scratch.filePath("missing-folder/trace.txt").toStdString());
    item->trigger();
    QVERIFY(!item->isChecked());
    // Exactly one error is reported for the file that could not be made.
    QCOMPARE(answers.Errors.size(), std::size_t{1});

    const QString path = Scratch.filePath("trace.txt");
    answers.AnswerWith(path.toStdString());
    item->trigger();
    QVERIFY(item->isChecked());
    QVERIFY(Choose(SmartLabel));
    // One poll cycle puts at least one polling exchange into the trace beside the opening
    // handshake.
    QVERIFY(RunCycles(1));
    item->trigger();
    QVERIFY(!item->isChecked());

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray trace = file.readAll();
    QVERIFY(trace.contains("protocol trace, the program's side"));
    // The trace records that the serial backend opened a pseudo-terminal.
    QVERIFY(trace.contains("  open /dev/pts/"));
    QVERIFY(trace.contains("sent Y, received \"SM<CR><LF>\""));
    QVERIFY(trace.contains("sent ^A, received \""));
    // Stopped means stopped: the polling goes on, the file stays as it was.
    QVERIFY(RunCycles(1));
    // The file's size still matches the bytes read before the extra cycle.
    QCOMPARE(QFile(path).size(), trace.size());
}

QTEST_MAIN(ConnectPtyTest)
#include "tst_connect_pty.moc"
