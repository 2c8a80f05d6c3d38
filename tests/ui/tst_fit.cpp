// Nothing hidden or cut: with every simulated unit connected, in every style, each visible control's
// text fits the room its style gives it, and the row of page tabs fits without scrolling. Widths come
// from font metrics against the control's contents rectangle, so the verdict does not depend on timing.
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include "tests/ui/ConnectBench.h"
#include "ui/StatusBar.h"
#include "ui/StyleManager.h"

using namespace kelvane;
using namespace kelvane::testing;

namespace {

// Object names of the Style menu actions, in menu order; triggering one switches the whole window
// to that style.
const char* const StyleItems[] = {"Windows1", "Emerald1", "Iceberg1", "Classico1",
                                  "Ametist1", "Cobalt1",  "Golden1",  "Ruby1"};

// Strips the '&' marks that mark keyboard shortcuts, since they are not drawn; e.g. "&Style" is
// measured as "Style".
QString Caption(QString text) {
    return text.remove(QLatin1Char('&'));
}

// Computes the text area the way the line edit's style lays it out: a frame option with the frame
// width, the style's contents rectangle, less the text margins, less a 2-pixel margin on each
// side.
int LineEditRoom(QLineEdit* edit) {
    QStyleOptionFrame panel;
    panel.initFrom(edit);
    panel.rect = edit->contentsRect();
    panel.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, edit) : 0;
    panel.midLineWidth = 0;
    panel.state |= QStyle::State_Sunken;
    QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &panel, edit);
    room = room.marginsRemoved(edit->textMargins());
    return room.width() - 2 * 2;  // the line edit's own margin either side of its text
}

// The style's contents rectangle for the button, with its text in the option so styles that size
// by text see it.
int ButtonRoom(QAbstractButton* button, QStyle::SubElement contents) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.rect = button->rect();
    return button->style()->subElementRect(contents, &option, button).width();
}

// Names and what they would need, of every visible control in `window` whose text is cut.
QStringList Misfits(TForm1& window) {
    QStringList misfits;
    // Multi-line texts are measured line by line and the widest line counts; each misfit records
    // name, text, needed width and available width.
    auto check = [&](QWidget* control, const QString& text, int room) {
        int needed = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            needed = std::max(needed, control->fontMetrics().horizontalAdvance(line));
        if (needed > room)
            misfits << QStringLiteral("%1 \"%2\" needs %3, has %4")
                           .arg(control->objectName(), text)
                           .arg(needed)
                           .arg(room);
    };
    for (QLineEdit* edit : window.findChildren<QLineEdit*>()) {
        if (edit->isVisibleTo(&window) && !edit->text().isEmpty())
            check(edit, edit->text(), LineEditRoom(edit));
    }
    for (QLabel* label : window.findChildren<QLabel*>()) {
        // Word-wrapped and rich-text labels are skipped, since their width is not the advance of a
        // plain line.
        if (!label->isVisibleTo(&window) || label->wordWrap() || label->textFormat() == Qt::RichText ||
            Qt::mightBeRichText(label->text()) || label->text().isEmpty())
            continue;
        check(label, Caption(label->text()), label->contentsRect().width() - 2 * label->margin());
    }
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->isVisibleTo(&window) && !button->text().isEmpty())
            check(button, Caption(button->text()), ButtonRoom(button, QStyle::SE_PushButtonContents));
    }
    for (QCheckBox* box : window.findChildren<QCheckBox*>()) {
        if (box->isVisibleTo(&window) && !box->text().isEmpty()) {
            // A check box's text shares its width with the indicator and the gap after it, so both
            // are taken off.
            const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                                  box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
            check(box, Caption(box->text()), box->width() - indicator);
        }
    }
    for (QGroupBox* group : window.findChildren<QGroupBox*>()) {
        if (group->isVisibleTo(&window) && !group->title().isEmpty())
            check(group, Caption(group->title()), group->width() - 16);
    }
    const QString panel0 = window.StatusBar1->PanelText(0);
    // Panel 0 of the status bar holds the messages; 4 pixels are kept back for its border.
    if (!panel0.isEmpty()) check(window.StatusBar1, panel0, window.StatusBar1->PanelRect(0).width() - 4);

    // Without a visible page control there are no tabs to check.
    if (!window.PageControl1->isVisibleTo(&window)) return misfits;
    QTabBar* tabs = window.PageControl1->tabBar();
    // The tab bar shows its scroll buttons only when its tabs do not fit.
    for (QToolButton* scroll : tabs->findChildren<QToolButton*>())
        if (scroll->isVisibleTo(&window)) misfits << QStringLiteral("the page tabs scroll");
    int tabsWidth = 0;
    // The horizontal padding the style adds to each tab is taken off before its caption is
    // compared.
    const int beside = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
    for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i)) continue;
        tabsWidth += tabs->tabRect(i).width();
        const int needed = tabs->fontMetrics().horizontalAdvance(Caption(tabs->tabText(i)));
        if (needed > tabs->tabRect(i).width() - beside)
            misfits << QStringLiteral("tab \"%1\" needs %2, has %3")
                           .arg(tabs->tabText(i))
                           .arg(needed)
                           .arg(tabs->tabRect(i).width() - beside);
    }
    // Hidden tabs take no room, so only visible tabs add to the total compared with the bar's
    // width.
    if (tabsWidth > tabs->width())
        misfits << QStringLiteral("the page tabs need %1, have %2").arg(tabsWidth).arg(tabs->width());
    return misfits;
}

}  // namespace

class FitTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY(Scratch.isValid());
        ConnectBench::UseScratchOptions(Scratch);
    }
    void everyUnitInEveryStyleShowsItsTextsWhole_data();
    void everyUnitInEveryStyleShowsItsTextsWhole();

  private:
    QTemporaryDir Scratch;
};

void FitTest::everyUnitInEveryStyleShowsItsTextsWhole_data() {
    QTest::addColumn<QString>("preset");
    // One row per simulator preset, named after it.
    for (const std::string& preset : sim::SimUnit::PresetNames())
        QTest::newRow(preset.c_str()) << QString::fromStdString(preset);
}

void FitTest::everyUnitInEveryStyleShowsItsTextsWhole() {
    QFETCH(QString, preset);
    ConnectBench bench;
    bench.Plug(preset.toStdString());
    TForm1& window = bench.OpenWindow();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bench.Choose(QStringLiteral("COM1"));
    // Some presets leave no poll worker after connecting; only when one exists is a cycle run, so
    // the fields hold polled values.
    if (window.Poller != nullptr) QVERIFY(bench.RunCycles(1));
    // The unit is on a virtual port; the chooser shows what it would show for the window's own one.
    window.ComboBox1->setEditText(QStringLiteral("Simulated: ") + preset);

    QStringList misfits;
    // Every style is applied in turn, then each visible page is shown, since a control's room is
    // known only once its page has been laid out.
    for (const char* item : StyleItems) {
        window.findChild<QAction*>(QLatin1String(item))->trigger();
        for (int page = 0; page < window.PageControl1->count(); ++page) {
            if (!window.PageControl1->isTabVisible(page)) continue;
            window.PageControl1->setCurrentIndex(page);
            // Processing events lets the style change and page switch take their layout before
            // anything is measured.
            QCoreApplication::processEvents();
            // KELVANE_FIT_GRAB=folder keeps a picture of each page, for looking at the layout by eye.
            if (const QString folder = qEnvironmentVariable("KELVANE_FIT_GRAB"); !folder.isEmpty())
                window.grab().save(
                    QStringLiteral("%1/%2-%3-%4.png").arg(folder, preset, QLatin1String(item)).arg(page));
            for (const QString& misfit : Misfits(window)) {
                const QString where = QLatin1String(item) + QStringLiteral(": ") + misfit;
                // The same misfit is seen on every page when it sits outside the pages, so it is
                // recorded once per style.
                if (!misfits.contains(where)) misfits << where;
            }
        }
        // When the page control is hidden, the window's controls outside it are checked once more
        // for this style.
        if (window.PageControl1->isHidden()) {
            for (const QString& misfit : Misfits(window))
                misfits << QLatin1String(item) + QStringLiteral(": ") + misfit;
        }
    }
    // All misfits from all styles and pages are reported together, one per line.
    QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QLatin1Char('\n'))));
}

QTEST_MAIN(FitTest)
#include "tst_fit.moc"
