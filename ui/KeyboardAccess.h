// What makes the window usable without a mouse: menu mnemonics and F10, names a screen reader can say
// for the step buttons and the link lamp, and a tab order that follows each page's reading order.
#pragma once

class QWidget;

namespace kelvane {

class TForm1;

void InstallKeyboardAccess(TForm1& window);
// Orders the focusable controls inside `place` top to bottom, then left to right.
void OrderTabsByReading(QWidget* place);

}  // namespace kelvane
