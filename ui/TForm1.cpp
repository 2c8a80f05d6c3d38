/*
 * Builds and runs the main window's frame. The constructor lays out the widgets, restores the kept
 * options and hides and disables the unit pages. It then wires up connecting, the unit menu, the
 * entry fields, the buttons and keyboard access, and finally places the window on a screen.
 * Options go from OptionsStore into the menu checks, the chart chooser and the style at start, and
 * are written back on an accepted close. Closing is a handshake: while any worker exists the close
 * is refused, the workers are told to stop and Tag is set to 1. Options are saved only on a close
 * that finds no workers. Each style menu item applies one named style, which also refits the tabs
 * and re-checks the style menu.
 */
#include "ui/TForm1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>
#include <algorithm>

#include "ui/ActionButtons.h"
#include "ui/Colours.h"
#include "ui/EntryFields.h"
#include "ui/HintFilter.h"
#include "ui/KeyboardAccess.h"
#include "ui/MessageDialogs.h"
#include "ui/OptionsStore.h"
#include "ui/QtHandOver.h"
#include "ui/QtWindowControls.h"
#include "ui/SimulatedPorts.h"
#include "ui/StatusBar.h"
#include "ui/StyleManager.h"
#include "ui/SystemTone.h"
#include "ui/TabFit.h"
#include "ui/pages/GeneralInfoPanel.h"
#include "ui_TForm1.h"
#include "ups/Sleeper.h"
#include "ups/UpsLink.h"

namespace kelvane {

// Set by each window's constructor, and cleared by a destructor only if it still points at that
// window.
TForm1* Form1 = nullptr;

namespace {

// The fixed client size SetUpFrame gives the window. Panel0Width is also the width of status panel
// 0 and the first term of LinkLabelLeft.
constexpr int ClientWidth = 642;
constexpr int ClientHeight = 504;
constexpr int Panel0Width = 280;
// Over status panel 3, which follows panels 0 to 2.
constexpr int LinkLabelLeft = Panel0Width + 25 + 75 + 10;
// The outer width FormCreate assumes when it pulls a window back from beyond the work area.
constexpr int OuterWidthAllowance = 650;

// The rule under each language heading of the disclaimer.
const QString Separator = QString(39, QLatin1Char('_'));

}  // namespace

// The empty QStrings become blank lines once SetUpFrame joins the rows with newlines.
QStringList DisclaimerRows() {
    return {
        QStringLiteral("                     PLEASE ATTENTION!"),
        QStringLiteral("        USE THAT SOFTWARE WiTH CAUTION."),
        QStringLiteral("     DO NOT EXPERIMENT WiTH SETTINGS."),
        QString(),
        QStringLiteral("English:"),
        Separator,
        QStringLiteral("_"),
        QStringLiteral("Аuthor will NOT be responsible for Your acts of "),
        QStringLiteral("using this software. In any case please contact"),
        QStringLiteral("an authorised Service center in Your country for efficient"),
        QStringLiteral("assistance."),
        QStringLiteral("https://service.example.com/en"),
        QString(),
        QStringLiteral("This program has been written for speed up the "),
        QStringLiteral("calibration process and display the UPS condition"),
        QStringLiteral("more ostensive."),
        QString(),
        QStringLiteral("Russian:"),
        Separator,
        QStringLiteral("Автор НЕ несёт ответственности за "),
        QStringLiteral("Ваши действия по использованию этой "),
        QStringLiteral("программы и возможные повреждения "),
        QStringLiteral("Вашей техники."),
        QStringLiteral("В любом случае рекомендую обращаться в "),
        QStringLiteral("официальные сервисные центры производителя за"),
        QStringLiteral("квалифицированной помощью. "),
        QStringLiteral("https://service.example.com/ru"),
        QString(),
        QStringLiteral("Эта программа предназначена для ускорения"),
        QStringLiteral("процесса калибровки и наглядного "),
        QStringLiteral("отображения состояния UPS при настройке."),
    };
}

// Delegates with the system options backend, so both constructors run the same set-up.
TForm1::TForm1(QWidget* parent) : TForm1(MakeSystemOptionsBackend(), parent) {}

TForm1::TForm1(std::unique_ptr<OptionsBackend> options, QWidget* parent)
    : QMainWindow(parent), Layout(std::make_unique<Ui::TForm1>()) {
    Form1 = this;
    // The frame comes first: RestoreOptions, the page hiding and FormCreate all use the widget
    // pointers SetUpFrame fills in.
    SetUpFrame();

    StyleManager = std::make_unique<kelvane::StyleManager>();
    Ups = std::make_unique<UpsLink>();
    // The target text starts empty and zero-terminated.
    ConstBuffer.fill('\0');
    Beeper = std::make_unique<SystemTone>(RealSleeper::Instance());

    Registry = std::make_unique<OptionsStore>(std::move(options));
    Registry->WriteMissingDefaults();
    // Needs both Registry and the frame. It also applies the stored style, which refits
    // PageControl1's tabs.
    RestoreOptions();

    Hints = new HintFilter(this);
    // Installed on the application rather than the window, so the filter sees the events of every
    // widget.
    qApp->installEventFilter(Hints);

    // A unit may send its messages for as long as the window runs; the box keeps the newest lines.
    findChild<QTextEdit*>(QStringLiteral("UPSMessage"))->document()->setMaximumBlockCount(UpsMessageLines);

    // TabSheet1 is made current before the pages are hidden. The first five tabs are hidden and
    // disabled along with GroupBox7, so no unit control can be used before a unit is set up.
    PageControl1->setCurrentWidget(Layout->TabSheet1);
    PageControl1->hide();
    PageControl1->setEnabled(false);
    GroupBox7->hide();
    GroupBox7->setEnabled(false);
    for (int page = 0; page < 5; ++page) {
        PageControl1->widget(page)->setEnabled(false);
        PageControl1->setTabVisible(page, false);
    }

    SetUpConnecting();
    SetUpUnitMenu();
    InstallEntryFields(*this);
    InstallActionButtons(*this);
    InstallKeyboardAccess(*this);

    // Runs last, because it reads the active style and the stored Left and Top, all of which exist
    // only after RestoreOptions.
    FormCreate();
}

TForm1::~TForm1() {
    // A window destroyed without the closing handshake still must not leave a worker on its link.
    TerminatePoller();
    // The hand-over is closed before the workers it serves are deleted.
    if (HandOverToWindow) HandOverToWindow->Close();
    // Workers owns the worker objects; Poller only points at one of them, so it is cleared, not
    // deleted.
    for (PollWorker* worker : Workers) delete worker;
    Workers.clear();
    Poller = nullptr;
    // Leaves Form1 alone if another window has taken it since.
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::SetUpFrame() {
    setFont(WindowFont());
    // setupUi must run before the member pointers below are copied from Layout.
    Layout->setupUi(this);
    setWindowTitle(QStringLiteral(" Kelvane   Rev 2.8.1.196"));
    // Tag starts at 0: no close is waiting.
    setProperty("Tag", 0);

    GroupBox7 = Layout->GroupBox7;
    Memo1 = Layout->Memo1;
    GroupBox2 = Layout->GroupBox2;
    ComboBox1 = Layout->ComboBox1;
    Reconnect = Layout->Reconnect;
    Leds = Layout->Leds;
    Test = Layout->Test;
    ByPass = Layout->ByPass;
    PageControl1 = Layout->PageControl1;
    StatusBar1 = Layout->StatusBar1;
    LinkLabel1 = Layout->LinkLabel1;
    SelfTestON1 = Layout->SelfTestON1;
    AUTO1 = Layout->AUTO1;
    HexCodeON = Layout->HexCodeON;

    // The client area is fixed; the window takes its size from it and the menu bar.
    Layout->ClientArea->setFixedSize(ClientWidth, ClientHeight);
    // Makes the window follow the client area's fixed size, so the user cannot resize it either.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // The title and hint are set only when the layout left them empty, so the layout's own texts
    // take precedence.
    if (GroupBox7->title().isEmpty()) GroupBox7->setTitle(QStringLiteral("General UPS Information"));
    if (GroupBox7->toolTip().isEmpty()) GroupBox7->setToolTip(QStringLiteral("General UPS Information."));
    GroupBox7->setProperty("ShowHint", true);
    GroupBox7->setGeometry(8, 8, 249, 316);

    Memo1->setProperty("ShowHint", true);
    Memo1->setPlainText(DisclaimerRows().join(QLatin1Char('\n')));
    SetEditBackground(Memo1, EditBackground::White);

    SetEditBackground(ComboBox1, EditBackground::White);
    // Index -1 leaves the port chooser with nothing selected, so no port is implied at start.
    ComboBox1->setCurrentIndex(-1);

    // Left to right the panels are: connection messages, the painted link lamp, the support
    // caption, the space under LinkLabel1, and the program name. 280 + 25 + 75 + 10 = 390 is where
    // LinkLabelLeft puts the label.
    StatusBar1->SetPanels({
        // Wide enough for the longest connection message ("Option Slot NOT Empty! Monitor Mode ONLY!").
        {Panel0Width, true, false, QString()},
        {25, false, true, QString()},
        {75, false, false, QStringLiteral("  Support -->")},
        {105, true, false, QString()},
        {60, false, false, QStringLiteral(" Kelvane")},
    });
    // Panels other than 1 are left to the status bar, because StatusBar1DrawPanel returns for
    // them.
    StatusBar1->DrawPanel = [this](QPainter& painter, int panel, const QRect& rect) {
        StatusBar1DrawPanel(painter, panel, rect);
    };
    ImageList1 = ImageList::LinkLamps();

    const QString address = QString::fromLatin1(SupportAddress);
    // The address is both the link's text and its target. Activation is handled by
    // LinkLabel1Click, which opens a mail link to the same address.
    LinkLabel1->setText(QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(address));
    // Raised so the label stays above the status bar it sits over.
    LinkLabel1->raise();
    connect(LinkLabel1, &QLabel::linkActivated, this, [this] { LinkLabel1Click(); });

    const std::array<std::pair<QAction*, void (TForm1::*)()>, 8> styleItems{{
        {Layout->Windows1, &TForm1::Windows1Click},
        {Layout->Emerald1, &TForm1::Emerald1Click},
        {Layout->Iceberg1, &TForm1::Iceberg1Click},
        {Layout->Classico1, &TForm1::Classico1Click},
        {Layout->Ametist1, &TForm1::Ametist1Click},
        {Layout->Cobalt1, &TForm1::Cobalt1Click},
        {Layout->Golden1, &TForm1::Golden1Click},
        {Layout->Ruby1, &TForm1::Ruby1Click},
    }};
    for (const auto& [item, handler] : styleItems) {
        connect(item, &QAction::triggered, this, handler);
    }

    OpenDialog1 = {QString(), QStringLiteral("Kelvane UPS Settings Backup (*.kvn);;All Files (*)"),
                   QStringLiteral("kvn"), false};
    SaveDialog1 = {
        QStringLiteral("Save EEPROM as"),
        QStringLiteral("Kelvane EEPROM Dump File (*.bin);;Kelvane UPS Settings Backup File (*.kvn);;"
                       "Text File (*.txt);;All Files (*)"),
        QStringLiteral("bin"), true};
}

void TForm1::RestoreOptions() {
    SelfTestON1->setChecked(Registry->ReadBool(QStringLiteral("SelfTest")));
    AUTO1->setChecked(Registry->ReadBool(QStringLiteral("AUTOSU3Gen")));
    HexCodeON->setChecked(Registry->ReadBool(QStringLiteral("HexCode")));

    // The chart chooser belongs to the Graphics page; its change handler runs only on the user's choice.
    StoredGraphics = Registry->ReadInteger(QStringLiteral("Graphics"));
    auto* graphics = findChild<QComboBox*>(QStringLiteral("Graphics"));
    // Only stored values 0 to 3 are kept. A stored 5, or a stored 2 when the chooser has only two
    // items, leaves no chart chosen (-1).
    int selected = StoredGraphics >= 0 && StoredGraphics <= 3 ? StoredGraphics : -1;
    if (graphics != nullptr) {
        const QSignalBlocker quiet(graphics);
        if (selected >= graphics->count()) selected = -1;
        graphics->setCurrentIndex(selected);
        graphics->setEditText(selected >= 0 ? graphics->itemText(selected) : QString());
        graphics->setProperty("Tag", selected);
    }
    // Set even when the chooser is missing; in that case selected was never checked against an
    // item count.
    if (auto* upperChart = findChild<QWidget*>(QStringLiteral("GroupBox26")))
        upperChart->setProperty("Tag", selected);

    // Applied after the frame exists, since applying a style refits PageControl1's tabs and checks
    // the style menu.
    ApplyStyle(Registry->ReadString(QStringLiteral("Style")));
}

void TForm1::FormCreate() {
    const bool plainLook = StyleManager->ActiveStyleName() == QLatin1String(StyleManager::DefaultStyleName);
    // The label's height depends on the look: y 476 under the default style and 467 under any
    // other.
    LinkLabel1->move(LinkLabelLeft, plainLook ? 476 : 467);

    int left = Registry->ReadInteger(QStringLiteral("Left"));
    int top = Registry->ReadInteger(QStringLiteral("Top"));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect workArea = screen->availableGeometry();
        // Only positions beyond the work area's right or bottom edge are pulled back. On a
        // 1920×1080 area, a left of 3000 becomes 1920 − 650 = 1270 and a top of 2000 becomes 0.
        if (left > workArea.width()) left = workArea.width() - OuterWidthAllowance;
        if (top > workArea.height()) top = 0;
    }
    move(KeptOnScreen(QPoint(left, top)));
}

QPoint TForm1::KeptOnScreen(QPoint place) const {
    // The two corrections above only look right and down; a negative position or a screen that has been
    // unplugged since the last run would still open the window where nobody can reach it. A corner on a
    // screen is only kept off that screen's task bars; a corner on none brings the whole window back.
    if (const QScreen* screen = QGuiApplication::screenAt(place)) {
        const QRect area = screen->availableGeometry();
        return {std::max(place.x(), area.left()), std::max(place.y(), area.top())};
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) return place;
    const QRect area = primary->availableGeometry();
    const QSize outer = size();
    // Example: corner (−500, 200), a primary area of (0,0)–(1919,1039) and a 660×560 window. The
    // left bounds are 0..1260, so left becomes 0; the top bounds are 0..480, so 200 stays.
    const int left =
        std::clamp(place.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width()));
    const int top =
        std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
    return {left, top};
}

void TForm1::FormResize() {
    // Follows the status bar on every resize: 5 pixels below its top, at the same left as in
    // FormCreate.
    LinkLabel1->move(LinkLabelLeft, StatusBar1->y() + 5);
}

void TForm1::FormClose(QCloseEvent* event) {
    // A worker whose body has ended may still wait for its termination handler; no close gets through
    // while any worker exists, so the handler can still finish the link.
    if (!Workers.empty()) {
        TerminatePoller();
        // Tag 1 marks a waiting close. The ignored close leaves the window open until a close
        // arrives with no workers left.
        SetTag(1);
        event->ignore();
        return;
    }
    // Options are saved only on an accepted close, so a refused close writes nothing.
    SaveOptions();
    event->accept();
}

void TForm1::TerminatePoller() {
    // The dispatcher's loops watch this flag, so a running calibration ends after its current step.
    StopRequested.store(true);
    // Workers are only asked to end here. Each stays in Workers until its end is handled, which
    // keeps later closes refused until then.
    for (PollWorker* worker : Workers) worker->Terminate();
}

void TForm1::SaveOptions() {
    // x() and y() are the frame's position, the same position FormCreate passes to move().
    Registry->WriteInteger(QStringLiteral("Left"), x());
    Registry->WriteInteger(QStringLiteral("Top"), y());
    Registry->WriteBool(QStringLiteral("AUTOSU3Gen"), AUTO1->isChecked());
    Registry->WriteBool(QStringLiteral("SelfTest"), SelfTestON1->isChecked());
    Registry->WriteBool(QStringLiteral("HexCode"), HexCodeON->isChecked());
    const auto* graphics = findChild<QComboBox*>(QStringLiteral("Graphics"));
    Registry->WriteInteger(QStringLiteral("Graphics"),
                           graphics != nullptr ? graphics->currentIndex() : StoredGraphics);
    Registry->WriteString(QStringLiteral("Style"), StyleManager->ActiveStyleName());
    // Nothing is lost by closing anyway, but the technician learns why the options will not be back.
    if (const QString failed = Registry->Flush(); !failed.isEmpty()) {
        Dialogs->ShowError(QStringLiteral("Unable to write file\n") + failed);
    }
}

void TForm1::ApplyStyle(const QString& name) {
    // FitTabs runs after SetStyle so the tabs are sized under the new style.
    StyleManager->SetStyle(name);
    FitTabs(PageControl1);
    // Gets the requested name, not ActiveStyleName, so a name that matches no style leaves every
    // style item unchecked.
    MarkStyle(name);
}

void TForm1::MarkStyle(const QString& name) {
    // Each item is matched to a style name by position, so these eight must stand in the order of
    // StyleManager::StyleNames.
    const std::array<QAction*, 8> items{Layout->Windows1,  Layout->Emerald1, Layout->Iceberg1,
                                        Layout->Classico1, Layout->Ametist1, Layout->Cobalt1,
                                        Layout->Golden1,   Layout->Ruby1};
    const QStringList& names = StyleManager::StyleNames();
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i]->setChecked(names.at(static_cast<qsizetype>(i)) == name);
    }
}

// Each style item applies one fixed style name through ApplyStyle, which also updates the checks.
void TForm1::Windows1Click() {
    ApplyStyle(QStringLiteral("Windows"));
}
void TForm1::Emerald1Click() {
    ApplyStyle(QStringLiteral("Emerald Light Slate"));
}
void TForm1::Iceberg1Click() {
    ApplyStyle(QStringLiteral("Iceberg Classico"));
}
void TForm1::Classico1Click() {
    ApplyStyle(QStringLiteral("Slate Classico"));
}
void TForm1::Ametist1Click() {
    ApplyStyle(QStringLiteral("Amethyst Kamri"));
}
void TForm1::Cobalt1Click() {
    ApplyStyle(QStringLiteral("Cobalt XEMedia"));
}
void TForm1::Golden1Click() {
    ApplyStyle(QStringLiteral("Golden Graphite"));
}
void TForm1::Ruby1Click() {
    ApplyStyle(QStringLiteral("Ruby Graphite"));
}

int TForm1::Tag() const {
    // Read from the "Tag" property set in SetUpFrame; a missing or non-numeric property reads as
    // 0.
    return property("Tag").toInt();
}

void TForm1::SetTag(int tag) {
    setProperty("Tag", tag);
}

void TForm1::SetLinkLampOnline(bool online) {
    LampOnline = online;
    // The lamp is painted, not a widget; a screen reader finds its state on the status bar.
    StatusBar1->setAccessibleName(online ? QStringLiteral("Link lamp: unit online")
                                         : QStringLiteral("Link lamp: unit not answering"));
    // Only panel 1 is repainted, which reaches StatusBar1DrawPanel with the new LampOnline.
    StatusBar1->update(StatusBar1->PanelRect(1));
}

void TForm1::StatusBar1DrawPanel(QPainter& painter, int panel, const QRect& rect) {
    if (panel != 1) return;
    // Centres the image: in a 25×20 panel, a 16×16 image gets its corner 4 pixels right and 2
    // pixels down.
    const QPoint topLeft(rect.left() + (rect.width() - ImageList1.ImageWidth()) / 2,
                         rect.top() + (rect.height() - ImageList1.ImageHeight()) / 2);
    // Image 0 is drawn while the unit is online, image 1 otherwise.
    ImageList1.Draw(painter, topLeft, LinkLampOnline() ? 0 : 1);
}

void TForm1::LinkLabel1Click() {
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + QString::fromLatin1(SupportAddress)));
}

void TForm1::closeEvent(QCloseEvent* event) {
    // FormClose decides whether this close is accepted or ignored.
    FormClose(event);
}

void TForm1::resizeEvent(QResizeEvent* event) {
    // The base handler runs first; FormResize then puts the label back over the status bar.
    QMainWindow::resizeEvent(event);
    FormResize();
}

}  // namespace kelvane
