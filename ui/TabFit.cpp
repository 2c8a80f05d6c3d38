#include "ui/TabFit.h"

#include <QApplication>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

namespace kelvane {

namespace {

class SnugTabStyle final : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    // The room beside a tab's caption, which the styles make wide enough to push the last tabs behind
    // scroll buttons. Both the tab's size and the place its caption is drawn in follow from it.
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_TabBarTabHSpace) {
            const int normal = QProxyStyle::pixelMetric(metric, option, widget);
            return std::min(normal, widget != nullptr ? widget->fontMetrics().averageCharWidth() * 2 : 10);
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

}  // namespace

void FitTabs(QTabWidget* pages) {
    QTabBar* bar = pages->tabBar();
    QStyle* old = bar->style();
    auto* snug = new SnugTabStyle(QStyleFactory::create(QApplication::style()->name()));
    snug->setParent(bar);
    bar->setStyle(snug);
    if (old != QApplication::style() && old->parent() == bar) delete old;
    bar->setUsesScrollButtons(false);
}

}  // namespace kelvane
