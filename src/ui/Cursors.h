#pragma once

#include <QCursor>
#include <QString>

namespace traxel {

// The chart's own pointer shapes, registered at start-up under these numbers.
enum CursorShape { crHand = 1, crHandGrab = 2, crPlus = 3, crMinus = 4 };

// Loads the four shapes from the program's resources "HAND", "HANDGRAB", "PLUS" and
// "MINUS" (32 x 32, black and white) with their hot spots.
void registerCursors();

// A registered shape; the standard arrow for a number that is not registered.
QCursor cursorShape(int number);
bool cursorRegistered(int number);

} // namespace traxel
