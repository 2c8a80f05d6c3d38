/*
 * Fits the main window for keyboard use in one pass: InstallKeyboardAccess gives each top menu a
 * mnemonic and adds an F10 shortcut, names the unnamed step buttons from their object names, and
 * chains the tab order of GroupBox7 and of every page of PageControl1 by screen position. Each
 * step touches only the widgets that exist when it runs, so controls created later get none of
 * this.
 */
#include "ui/KeyboardAccess.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTabWidget>
#include <algorithm>

#include "ui/StatusBar.h"
#include "ui/TForm1.h"
#include "ui/pages/GeneralInfoPanel.h"

namespace kelvane {

namespace {

// "BatteryVoltageMinus" -> "Battery Voltage"; "FirstRTplusBatVoltageButton" -> "First RT Bat Voltage".
QString SpokenName(QString name, const QString& direction) {
    // Removes a trailing "Button", then every occurrence of the direction word in any case, then
    // puts a space wherever a lower-case letter or digit is followed by a capital.
    name.remove(QRegularExpression(QStringLiteral("Button$")));
    name.remove(direction, Qt::CaseInsensitive);
    name.replace(QRegularExpression(QStringLiteral("([a-z0-9])([A-Z])")), QStringLiteral("\\1 \\2"));
    return name.simplified();
}

void NameStepButtons(TForm1& window) {
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        // A name that is already set is kept, so running this twice changes nothing.
        if (!button->accessibleName().isEmpty()) continue;
        const QString caption = button->text().trimmed();
        const QString name = button->objectName();
        // Only buttons captioned "-", "<", "+" or ">" are named; every other button is left as it
        // is.
        if (caption == QLatin1String("-") || caption == QLatin1String("<")) {
            button->setAccessibleName(SpokenName(name, QStringLiteral("Minus")) + QStringLiteral(" down"));
        } else if (caption == QLatin1String("+") || caption == QLatin1String(">")) {
            button->setAccessibleName(SpokenName(name, QStringLiteral("Plus")) + QStringLiteral(" up"));
        }
    }
}

void GiveMenusMnemonics(TForm1& window) {
    for (QAction* top : window.menuBar()->actions()) {
        QString title = top->text();
        // A title that already holds an ampersand keeps its own mnemonic; any other title gets its
        // first letter, so "Options" becomes "&Options".
        if (!title.contains(QLatin1Char('&'))) top->setText(title.prepend(QLatin1Char('&')));
    }
    // F10 opens the menu bar, as on the desktops the technicians come from.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), &window);
    QObject::connect(f10, &QShortcut::activated, &window, [&window] {
        QMenuBar* bar = window.menuBar();
        const QList<QAction*> tops = bar->actions();
        if (tops.isEmpty()) return;
        // Puts the keyboard on the bar with its first menu active; an empty bar is left alone.
        bar->setFocus(Qt::MenuBarFocusReason);
        bar->setActiveAction(tops.first());
    });
}

}  // namespace

void OrderTabsByReading(QWidget* place) {
    QList<QWidget*> controls;
    for (QWidget* child : place->findChildren<QWidget*>()) {
        // Skips controls that Tab cannot reach, and controls whose focus goes to a proxy.
        if ((child->focusPolicy() & Qt::TabFocus) == 0 || child->focusProxy() != nullptr) continue;
        // Tab bars, the viewports of scroll areas and the tab widgets themselves are left out; the
        // controls on the pages are what get ordered.
        if (child->inherits("QTabBar") || child->parentWidget()->inherits("QAbstractScrollArea")) continue;
        if (qobject_cast<QTabWidget*>(child) != nullptr) continue;
        controls << child;
    }
    auto readingPlace = [place](QWidget* control) {
        const QPoint at = control->mapTo(place, QPoint(0, 0));
        // Example: controls at y 10 and y 14 share band 1 and go left to right by x; a control at
        // y 16 falls in band 2 and comes after both.
        return std::make_pair(at.y() / 8, at.x());  // rows a few pixels apart still read as one
    };
    // The stable sort keeps the findChildren order for controls at the same place.
    std::stable_sort(controls.begin(), controls.end(),
                     [&](QWidget* a, QWidget* b) { return readingPlace(a) < readingPlace(b); });
    // Chains each control to the next; with fewer than two controls nothing changes.
    for (qsizetype i = 1; i < controls.size(); ++i) QWidget::setTabOrder(controls[i - 1], controls[i]);
}

void InstallKeyboardAccess(TForm1& window) {
    GiveMenusMnemonics(window);
    NameStepButtons(window);
    OrderTabsByReading(window.GroupBox7);
    for (int page = 0; page < window.PageControl1->count(); ++page)
        OrderTabsByReading(window.PageControl1->widget(page));
}

}  // namespace kelvane
