// The window's keys, all in one table: which key does what, and the tooltip of the control that
// names it. Enter on a focused button presses it.
#pragma once

namespace cnc {

class TForm1;

// Creates the window's shortcuts and adds each key to its control's tooltip.
void InstallShortcuts(TForm1& form);

}  // namespace cnc
