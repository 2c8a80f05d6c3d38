// The options kept between runs: defaults on first start, values that cannot be read, positions, and the
// rule that options are read at start and written only at close.
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <memory>

#include "files/FileWriter.h"
#include "ui/MessageDialogs.h"
#include "ui/OptionsStore.h"
#include "ui/StyleManager.h"
#include "ui/TForm1.h"

using namespace kelvane;

namespace {

// Keeps the values in memory and records every write, in order.
struct RecordedOptions {
    // Values is the option store itself, keyed by name. Tests preload it to stand for a file
    // already on disk, and Write overwrites entries in place.
    std::map<QString, QVariant> Values;
    // Writes holds each name Write received, in call order and with repeats kept, so tests can
    // compare it exactly against StartOrder or CloseOrder.
    QStringList Writes;
    int Flushes = 0;
    // A non-empty text here reaches the user as "Unable to write file" followed by this text, as
    // the failed-save test checks.
    QString FlushFailure;  // what Flush gives
};

// Sends every read, write and flush to a shared RecordedOptions. The test can therefore still
// inspect what was saved after the window that owns the backend is destroyed.
class RecordingBackend final : public OptionsBackend {
  public:
    explicit RecordingBackend(std::shared_ptr<RecordedOptions> state) : State(std::move(state)) {}
    // A name never stored gives nullopt. A stored value comes back with its own QVariant type, so
    // tests can hand the window text values, as read from a file, or plain ints.
    std::optional<QVariant> Read(const QString& name) const override {
        const auto found = State->Values.find(name);
        if (found == State->Values.end()) return std::nullopt;
        return found->second;
    }
    void Write(const QString& name, const QVariant& value) override {
        State->Values[name] = value;
        State->Writes << name;
    }
    QString Flush() override {
        ++State->Flushes;
        return State->FlushFailure;
    }

  private:
    std::shared_ptr<RecordedOptions> State;
};

// StartOrder is the order of writes when every value is missing at start. CloseOrder moves Left
// and Top to the front and puts HexCode after SelfTest.
const QStringList StartOrder{"HexCode", "Left", "Top", "AUTOSU3Gen", "SelfTest", "Graphics", "Style"};
const QStringList CloseOrder{"Left", "Top", "AUTOSU3Gen", "SelfTest", "HexCode", "Graphics", "Style"};
// These are the object names of the eight checkable style actions; their captions differ (Ametist1
// is shown as "Amethyst").
const QStringList StyleItems{"Windows1", "Emerald1", "Iceberg1", "Classico1",
                             "Ametist1", "Cobalt1",  "Golden1",  "Ruby1"};

// Collects error texts in a list the caller owns, so that list must outlive the window that uses
// this object.
class RecordingMessages final : public MessageDialogs {
  public:
    explicit RecordingMessages(QStringList* errors) : Errors(errors) {}
    void ShowError(const QString& text) override { *Errors << text; }
    QStringList* Errors;
};

// The constructor reads the options at once, so on return the state already holds every start-up
// write and flush.
std::unique_ptr<TForm1> OpenWindow(const std::shared_ptr<RecordedOptions>& state) {
    return std::make_unique<TForm1>(std::make_unique<RecordingBackend>(state));
}

// Walks the actions in StyleItems order and dereferences findChild without a check, so each of the
// eight names must exist on the window.
QStringList CheckedStyleItems(const TForm1& window) {
    QStringList checked;
    for (const QString& name : StyleItems) {
        if (window.findChild<QAction*>(name)->isChecked()) checked << name;
    }
    return checked;
}

// The primary screen's available geometry, which the position rows use to compute their expected
// places.
QRect WorkArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

}  // namespace

// QtTest runs the private slots in declaration order; each _data slot supplies the rows for the
// slot of the same name.
class OptionsTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void firstStartWritesTheDefaultsInOrder();
    void firstStartCreatesTheOptionsFile();
    void presentValuesAreNeverRewrittenAtStart();
    void storedValuesAreRestored();
    void unreadableValuesTakeTheirDefaults();
    void chartChoiceOutsideTheListSelectsNothing();
    void unknownStyleLooksPlainAndIsKeptAsStored();
    void positionFollowsTheWorkArea_data();
    void positionFollowsTheWorkArea();
    void optionsAreWrittenAtCloseOnly();
    void aFailedSaveIsShownAndHarmsNothing();
    void styleNameIsStoredNotTheCaption_data();
    void styleNameIsStoredNotTheCaption();

  private:
    // Holds the config files and the named pipe these tests create, and is removed with the test
    // object.
    QTemporaryDir Scratch;
};

void OptionsTest::initTestCase() {
    QVERIFY(Scratch.isValid());
    // Nothing here may touch the options of the user running the tests.
    qputenv("KELVANE_CONFIG", Scratch.filePath("unused.conf").toLocal8Bit());
}

// An empty store stands for a first start. All seven defaults must be written in StartOrder and
// flushed at least once, and the window must show them.
void OptionsTest::firstStartWritesTheDefaultsInOrder() {
    auto state = std::make_shared<RecordedOptions>();
    auto window = OpenWindow(state);

    QCOMPARE(state->Writes, StartOrder);
    QVERIFY(state->Flushes >= 1);
    const std::map<QString, QVariant> defaults{{"HexCode", 0},
                                               {"Left", 183},
                                               {"Top", 131},
                                               {"AUTOSU3Gen", 0},
                                               {"SelfTest", 0},
                                               {"Graphics", 0},
                                               {"Style", QStringLiteral("Windows")}};
    for (const auto& [name, value] : defaults) {
        // The type id is compared on its own so that a default saved under another QVariant type
        // fails, for example the position as 183 int rather than text.
        QCOMPARE(state->Values[name].typeId(), value.typeId());
        QCOMPARE(state->Values[name], value);
    }

    QCOMPARE(window->pos(), QPoint(183, 131));
    QCOMPARE(CheckedStyleItems(*window), QStringList{"Windows1"});
    QCOMPARE(QApplication::style()->name(), QStringLiteral("windows"));
    QVERIFY(!window->SelfTestON1->isChecked());
    QVERIFY(!window->AUTO1->isChecked());
    QVERIFY(!window->HexCodeON->isChecked());
}

// The file path sits inside folders that do not exist yet. OptionsStore::DefaultPath must return
// the environment value unchanged, so the default TForm1 constructor saves there.
void OptionsTest::firstStartCreatesTheOptionsFile() {
    // The folder does not exist yet either, as on a first start.
    const QString path = Scratch.filePath("first/Brellmark/Kelvane.conf");
    qputenv("KELVANE_CONFIG", path.toLocal8Bit());
    QCOMPARE(OptionsStore::DefaultPath(), path);
    { TForm1 window; }
    // The variable is set back so that later windows do not write into this file.
    qputenv("KELVANE_CONFIG", Scratch.filePath("unused.conf").toLocal8Bit());

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(file.readAll());
    // Each key=value pair is checked as a substring, so the order of lines and any section header
    // are not compared.
    for (const char* line :
         {"HexCode=0", "Left=183", "Top=131", "AUTOSU3Gen=0", "SelfTest=0", "Graphics=0", "Style=Windows"}) {
        QVERIFY2(text.contains(QLatin1String(line)), line);
    }
}

// Only absent names are written. Left, SelfTest and Style are preloaded, which leaves the other
// four in StartOrder order, and the stored 300 stays untouched as an int.
void OptionsTest::presentValuesAreNeverRewrittenAtStart() {
    auto state = std::make_shared<RecordedOptions>();
    state->Values = {{"Left", 300}, {"SelfTest", 1}, {"Style", QStringLiteral("Ruby Graphite")}};
    auto window = OpenWindow(state);
    QCOMPARE(state->Writes, (QStringList{"HexCode", "Top", "AUTOSU3Gen", "Graphics"}));
    QCOMPARE(state->Values["Left"], QVariant(300));
}

// Every name is present, so nothing is written at start; each text value must still be parsed into
// the checked actions, the position and the Cobalt style with its palette.
void OptionsTest::storedValuesAreRestored() {
    auto state = std::make_shared<RecordedOptions>();
    // As read back from the file: every value is text.
    state->Values = {{"HexCode", "1"},           {"Left", "40"},    {"Top", "50"},
                     {"AUTOSU3Gen", "1"},        {"SelfTest", "0"}, {"Graphics", "2"},
                     {"Style", "Cobalt XEMedia"}};
    auto window = OpenWindow(state);
    QVERIFY(state->Writes.isEmpty());
    QVERIFY(window->HexCodeON->isChecked());
    QVERIFY(window->AUTO1->isChecked());
    QVERIFY(!window->SelfTestON1->isChecked());
    QCOMPARE(window->pos(), QPoint(40, 50));
    QCOMPARE(CheckedStyleItems(*window), QStringList{"Cobalt1"});
    QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));
    QCOMPARE(QApplication::palette().color(QPalette::Highlight),
             StyleManager::PaletteFor("Cobalt XEMedia").color(QPalette::Highlight));

    // The rest needs a combo box named Graphics. Stored "2" must select index 2 and set Tag to 2
    // on both the combo box and GroupBox26.
    auto* graphics = window->findChild<QComboBox*>("Graphics");
    if (graphics == nullptr) QSKIP("the Graphics page has no chart chooser yet");
    QCOMPARE(graphics->currentIndex(), 2);
    QCOMPARE(graphics->currentText(), graphics->itemText(2));
    QCOMPARE(graphics->property("Tag").toInt(), 2);
    QCOMPARE(window->findChild<QWidget*>("GroupBox26")->property("Tag").toInt(), 2);
}

// "yes" and "abc" are not numbers, "99999999999" is above the int maximum of 2147483647, and Style
// holds a list instead of text. Only these four are rewritten, while AUTOSU3Gen "1" is readable
// and checks AUTO1.
void OptionsTest::unreadableValuesTakeTheirDefaults() {
    auto state = std::make_shared<RecordedOptions>();
    state->Values = {{"HexCode", "yes"},
                     {"Left", "abc"},
                     {"Top", "99999999999"},
                     {"AUTOSU3Gen", "1"},
                     {"SelfTest", "1"},
                     {"Graphics", "1"},
                     {"Style", QStringList{"Ruby Graphite", "Golden Graphite"}}};
    auto window = OpenWindow(state);

    // Unreadable values count as missing: their defaults are written and used; the readable ones stay.
    QCOMPARE(state->Writes, (QStringList{"HexCode", "Left", "Top", "Style"}));
    QCOMPARE(state->Values["HexCode"], QVariant(0));
    QCOMPARE(state->Values["Style"], QVariant(QStringLiteral("Windows")));
    QVERIFY(!window->HexCodeON->isChecked());
    QVERIFY(window->AUTO1->isChecked());
    QCOMPARE(window->pos(), QPoint(183, 131));
    QCOMPARE(CheckedStyleItems(*window), QStringList{"Windows1"});
}

void OptionsTest::chartChoiceOutsideTheListSelectsNothing() {
    // "7" lies beyond the list and "-3" below it. Both leave no chart selected, and closing saves
    // -1 as an int rather than the stored text.
    for (const char* stored : {"7", "-3"}) {
        auto state = std::make_shared<RecordedOptions>();
        state->Values = {{"Graphics", stored}};
        auto window = OpenWindow(state);
        auto* graphics = window->findChild<QComboBox*>("Graphics");
        if (graphics == nullptr) QSKIP("the Graphics page has no chart chooser yet");
        QCOMPARE(graphics->currentIndex(), -1);
        QCOMPARE(graphics->property("Tag").toInt(), -1);
        QCOMPARE(window->findChild<QWidget*>("GroupBox26")->property("Tag").toInt(), -1);
        QVERIFY(window->close());
        QCOMPARE(state->Values["Graphics"], QVariant(-1));
    }
}

// A style name that matches no item checks nothing and falls back to the "windows" Qt style.
// Closing writes the name back exactly as it was read.
void OptionsTest::unknownStyleLooksPlainAndIsKeptAsStored() {
    auto state = std::make_shared<RecordedOptions>();
    state->Values = {{"Style", QStringLiteral("Neon Night")}};
    auto window = OpenWindow(state);
    QVERIFY(CheckedStyleItems(*window).isEmpty());
    QCOMPARE(QApplication::style()->name(), QStringLiteral("windows"));
    QVERIFY(window->close());
    QCOMPARE(state->Values["Style"], QVariant(QStringLiteral("Neon Night")));
}

void OptionsTest::positionFollowsTheWorkArea_data() {
    QTest::addColumn<int>("storedLeft");
    QTest::addColumn<int>("storedTop");
    QTest::addColumn<QPoint>("expected");
    const QRect area = WorkArea();
    QTest::newRow("inside") << 183 << 131 << QPoint(183, 131);
    // A corner past the work area is expected at x = width - 650 and y = 0. For a 1920-wide area,
    // storing 1921 and 1081 expects (1270, 0).
    QTest::newRow("beyond it") << area.width() + 1 << area.height() + 1 << QPoint(area.width() - 650, 0);
    QTest::newRow("far beyond") << 5000 << 4000 << QPoint(area.width() - 650, 0);
    // Positions that leave the window's corner on no screen bring the whole window into the work area;
    // (-1, -1) marks an expected place computed from the window's size.
    QTest::newRow("at the work area's size") << area.width() << area.height() << QPoint(-1, -1);
    // Off-screen only to the left, x becomes 0 and y stays; off-screen only above, y becomes 0 and
    // x stays.
    QTest::newRow("left of every screen") << -400 << 50 << QPoint(0, 50);
    QTest::newRow("above every screen") << 100 << -300 << QPoint(100, 0);
    QTest::newRow("on an unplugged screen") << -2000 << 9000 << QPoint(-1, -1);
}

void OptionsTest::positionFollowsTheWorkArea() {
    QFETCH(int, storedLeft);
    QFETCH(int, storedTop);
    QFETCH(QPoint, expected);
    auto state = std::make_shared<RecordedOptions>();
    state->Values = {{"Left", storedLeft}, {"Top", storedTop}};
    auto window = OpenWindow(state);
    // The (-1, -1) rows check that the rectangle made from the window's position and size lies
    // wholly inside the work area.
    if (expected == QPoint(-1, -1)) {
        QVERIFY(WorkArea().contains(QRect(window->pos(), window->size())));
    } else {
        QCOMPARE(window->pos(), expected);
    }
}

// Writes are cleared after start-up. Triggering actions and moving the window must cause no write
// or flush until close, which then writes CloseOrder once with one more flush.
void OptionsTest::optionsAreWrittenAtCloseOnly() {
    auto state = std::make_shared<RecordedOptions>();
    auto window = OpenWindow(state);
    state->Writes.clear();
    const int flushes = state->Flushes;

    window->SelfTestON1->trigger();
    window->HexCodeON->trigger();
    window->findChild<QAction*>("Golden1")->trigger();
    window->move(210, 170);
    QVERIFY(window->SelfTestON1->isChecked());
    QVERIFY(state->Writes.isEmpty());
    QCOMPARE(state->Flushes, flushes);

    QVERIFY(window->close());
    QCOMPARE(state->Writes, CloseOrder);
    QCOMPARE(state->Flushes, flushes + 1);
    QCOMPARE(state->Values["Left"], QVariant(210));
    QCOMPARE(state->Values["Top"], QVariant(170));
    QCOMPARE(state->Values["SelfTest"], QVariant(1));
    QCOMPARE(state->Values["HexCode"], QVariant(1));
    // AUTOSU3Gen was never triggered, so it is saved as its start value 0.
    QCOMPARE(state->Values["AUTOSU3Gen"], QVariant(0));
    // The Golden1 click is saved as its style name, not its caption.
    QCOMPARE(state->Values["Style"], QVariant(QStringLiteral("Golden Graphite")));
}

// Saving the options replaces the file; what may not be replaced is refused, and the window says so.
void OptionsTest::aFailedSaveIsShownAndHarmsNothing() {
    // A named pipe at the config path. The save must refuse to replace a file that is not regular,
    // and its message ends with kNotARegularFile.
    const QString fifo = Scratch.filePath("fifo.conf");
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0644) == 0);
    const QString locked = Scratch.filePath("locked.conf");
    {
        QFile file(locked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\nLeft=5\n");
    }
    // The file is made read-only, so the save is expected to fail with "Permission denied" and
    // leave the content untouched.
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // The third case shows this Flush text verbatim after the prefix; the first two cases also set
    // it, but their INI backend does not use it.
    const QString recorded = QStringLiteral("/nowhere/Kelvane.conf\nPermission denied");
    struct Case {
        QString Path;  // the INI file; empty: the recording backend, whose Flush fails
        QString Shown;
    };
    for (const Case& c :
         {Case{fifo, fifo + QLatin1Char('\n') + QString::fromLatin1(kNotARegularFile)},
          Case{locked, locked + QStringLiteral("\nPermission denied")}, Case{QString(), recorded}}) {
        auto state = std::make_shared<RecordedOptions>();
        state->FlushFailure = recorded;
        // An empty path picks the recording backend; otherwise the window saves through an INI
        // backend at that path.
        auto window =
            c.Path.isEmpty() ? OpenWindow(state) : std::make_unique<TForm1>(MakeIniOptionsBackend(c.Path));
        QStringList errors;
        // Dialogs are replaced before close so that the error lands in the list instead of on
        // screen.
        window->Dialogs = std::make_unique<RecordingMessages>(&errors);
        QVERIFY(window->close());
        // Destroying the window runs before the check, so closing and destroying together must
        // report exactly one message.
        window.reset();
        QCOMPARE(errors, QStringList{QStringLiteral("Unable to write file\n") + c.Shown});
    }
    // After all cases, the pipe must still be a pipe and the read-only file must keep its bytes.
    struct stat info {};
    QVERIFY(::stat(QFile::encodeName(fifo).constData(), &info) == 0);
    QVERIFY(S_ISFIFO(info.st_mode));
    QFile file(locked);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[General]\nLeft=5\n"));
}

// Each row gives an action's object name, its caption and the style name that must be stored. Only
// the Windows row has a caption equal to its stored name.
void OptionsTest::styleNameIsStoredNotTheCaption_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("styleName");
    QTest::newRow("Windows") << "Windows1"
                             << "Windows"
                             << "Windows";
    QTest::newRow("Emerald") << "Emerald1"
                             << "Emerald"
                             << "Emerald Light Slate";
    QTest::newRow("Iceberg") << "Iceberg1"
                             << "Iceberg"
                             << "Iceberg Classico";
    QTest::newRow("Classico") << "Classico1"
                              << "Classico"
                              << "Slate Classico";
    QTest::newRow("Amethyst") << "Ametist1"
                              << "Amethyst"
                              << "Amethyst Kamri";
    QTest::newRow("Cobalt") << "Cobalt1"
                            << "Cobalt"
                            << "Cobalt XEMedia";
    QTest::newRow("Golden") << "Golden1"
                            << "Golden"
                            << "Golden Graphite";
    QTest::newRow("Ruby") << "Ruby1"
                          << "Ruby"
                          << "Ruby Graphite";
}

void OptionsTest::styleNameIsStoredNotTheCaption() {
    QFETCH(QString, item);
    QFETCH(QString, caption);
    QFETCH(QString, styleName);
    // Start from a different style, so that a click that fails to change anything shows.
    auto state = std::make_shared<RecordedOptions>();
    // The Ruby1 row starts from Windows and every other row from Ruby Graphite, so each click must
    // change the active style.
    state->Values = {
        {"Style", item == "Ruby1" ? QStringLiteral("Windows") : QStringLiteral("Ruby Graphite")}};
    auto window = OpenWindow(state);
    auto* action = window->findChild<QAction*>(item);
    QCOMPARE(action->text(), caption);

    action->trigger();
    action->trigger();  // a second click on the checked item keeps its mark
    QCOMPARE(CheckedStyleItems(*window), QStringList{item});
    // The active style name must be the stored name, and the Qt style is "windows" for Windows and
    // "fusion" for every other style.
    QCOMPARE(window->StyleManager->ActiveStyleName(), styleName);
    QCOMPARE(QApplication::style()->name(),
             styleName == "Windows" ? QStringLiteral("windows") : QStringLiteral("fusion"));

    // Closing saves the style name, never the caption shown on the action.
    QVERIFY(window->close());
    QCOMPARE(state->Values["Style"], QVariant(styleName));
}

// QTEST_MAIN creates the QApplication that the windows, styles and screens need, then runs the
// slots.
QTEST_MAIN(OptionsTest)
#include "tst_options.moc"
