#pragma once

class QDialog;

namespace traxel {

// Enter in `window` presses the focused button (a push or tool button that is shown and
// enabled); with the focus anywhere else it presses the window's default button when that
// is shown and enabled, and does nothing otherwise. Controls that take Enter themselves
// (a grid, a memo) keep it.
void installEnterKey(QDialog& window);

} // namespace traxel
