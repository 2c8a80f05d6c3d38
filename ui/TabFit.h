// Tabs as wide as their captions: with every tab a family offers, the row of the main page control
// must fit without scrolling, in every style.
#pragma once

class QTabWidget;

namespace kelvane {

// Gives the tab bar of `pages` snug tabs in the application's present style; call again after a
// change of style.
void FitTabs(QTabWidget* pages);

}  // namespace kelvane
