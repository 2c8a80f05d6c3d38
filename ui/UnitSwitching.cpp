// Moving from one unit to the next without a restart: the busy feedback while a connection is made, the
// end of the current worker with the closing handshake before the next connection, the "Disconnect"
// item, and wiping what the previous unit left on the pages.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include "controls/Performancegraph.h"
#include "sim/SimLife.h"
#include "ui/SimulatedPorts.h"
#include "ui/StatusBar.h"
#include "ui/TForm1.h"
#include "ui/pages/GeneralInfoPanel.h"
#include "ups/UpsLink.h"

namespace kelvane {

ConnectFeedback::ConnectFeedback(TForm1& window, const QString& what) : window_(window) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Before = window_.StatusBar1->PanelText(0);
    Say(what);
    // The chooser's list has just closed over the window; the blocking work that follows would leave
    // its picture there until the set-up ends.
    window_.repaint();
}

ConnectFeedback::~ConnectFeedback() {
    QApplication::restoreOverrideCursor();
}

void ConnectFeedback::Say(const QString& what) {
    window_.StatusBar1->SetPanelText(0, what);
    window_.StatusBar1->repaint();
}

void ConnectFeedback::PutBack() {
    Say(Before);
}

bool TForm1::WorkerRunning() const {
    return std::any_of(Workers.begin(), Workers.end(), [](const PollWorker* worker) {
        return worker->HowEnded() == PollWorker::Ending::Running;
    });
}

void TForm1::EndCurrentUnit(AfterEnding next) {
    AfterWorkerEnds = next;
    if (!Workers.empty()) {
        // The handshake follows in PollerTerminated once every worker has let go of the link.
        TerminatePoller();
        return;
    }
    FinishEnding();
}

void TForm1::FinishEnding() {
    const AfterEnding next = AfterWorkerEnds;
    AfterWorkerEnds = AfterEnding::Nothing;
    Commands.clear();
    if (Ups->Port.IsOpen()) {
        // The same handshake as a close: the unit leaves its programming mode before the port goes. A
        // connection that follows closes the port itself, with its pause before the open.
        if (Ups->Online) Ups->SendCloseCommand();
        if (next != AfterEnding::Connect) Ups->ClosePort();
    }
    PollerFinished = 1;
    SetLinkLampOnline(false);
    ForgetUnitOnPages();
    ConnectedChoice.clear();
    PageControl1->hide();
    GroupBox7->hide();
    if (next == AfterEnding::Connect) {
        ComboBox1Change();
    } else {
        StatusBar1->SetPanelText(0, QStringLiteral("Disconnected."));
        StatusBar1->repaint();
    }
    UpdateUnitMenu();
}

void TForm1::DisconnectClick() {
    if (Tag() == 1 || AfterWorkerEnds != AfterEnding::Nothing) return;
    if (Workers.empty() && !Ups->Port.IsOpen()) return;
    EndCurrentUnit(AfterEnding::Disconnect);
}

void TForm1::ForgetUnitOnPages() {
    const QList<QWidget*> places{PageControl1, GroupBox7};
    for (QWidget* place : places) {
        for (QLineEdit* edit : place->findChildren<QLineEdit*>()) {
            // Editable choosers (the chart pair) keep their choice; it belongs to the technician.
            if (qobject_cast<QComboBox*>(edit->parentWidget()) != nullptr) continue;
            if (qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) != nullptr) continue;
            edit->clear();
        }
        for (QProgressBar* bar : place->findChildren<QProgressBar*>()) bar->setValue(bar->minimum());
        for (QCheckBox* box : place->findChildren<QCheckBox*>()) {
            if (box->isCheckable() && box->objectName().startsWith(QLatin1String("CheckBox"))) {
                box->setChecked(false);
                box->setEnabled(false);
            }
        }
        for (KPerformanceGraph* graph : place->findChildren<KPerformanceGraph*>()) graph->DrawGrid();
    }
    for (const char* reply : {"Label19", "Label20", "Label21", "Label22"}) {
        if (auto* label = findChild<QLabel*>(QLatin1String(reply))) label->clear();
    }
}

void TForm1::SetUpUnitMenu() {
    QMenu* unitMenu = menuBar()->addMenu(QStringLiteral("&Unit"));
    unitMenu->setObjectName(QStringLiteral("Unit1"));
    Disconnect1 = unitMenu->addAction(QStringLiteral("&Disconnect"));
    Disconnect1->setObjectName(QStringLiteral("Disconnect1"));
    connect(Disconnect1, &QAction::triggered, this, [this] { DisconnectClick(); });
    unitMenu->addSeparator();
    LineFailure1 = unitMenu->addAction(QStringLiteral("Simulated &Line Failure"));
    LineFailure1->setObjectName(QStringLiteral("LineFailure1"));
    LineFailure1->setCheckable(true);
    connect(LineFailure1, &QAction::triggered, this, [this](bool failing) {
        sim::SimLife* life = SimulatedUnits->Life(ConnectedChoice);
        if (life == nullptr) return;
        if (failing) {
            life->StartLineFailure();
        } else {
            life->EndLineFailure();
        }
    });
    // The mark follows the unit, whose own episodes start and end a failure too.
    connect(unitMenu, &QMenu::aboutToShow, this, [this] { UpdateUnitMenu(); });
    UpdateUnitMenu();
}

void TForm1::UpdateUnitMenu() {
    if (Disconnect1 == nullptr) return;
    Disconnect1->setEnabled(!Workers.empty() || Ups->Port.IsOpen());
    const sim::SimLife* life =
        SimulatedPorts::IsSimulated(ConnectedChoice) ? SimulatedUnits->Life(ConnectedChoice) : nullptr;
    LineFailure1->setEnabled(life != nullptr && !Workers.empty());
    LineFailure1->setChecked(life != nullptr && life->OnBattery());
}

}  // namespace kelvane
