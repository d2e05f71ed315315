#pragma once

#include <QCursor>
#include <map>

namespace traxel {

// The chart's own pointer shapes, registered at start-up under these numbers.
enum CursorShape { crHand = 1, crHandGrab = 2, crPlus = 3, crMinus = 4 };

// The registered pointer shapes. Made once at start-up from the program's resources
// "HAND", "HANDGRAB", "PLUS" and "MINUS" (32 x 32, black and white) with their hot spots,
// and handed to the windows that use them.
class CursorShapes {
public:
    CursorShapes();

    // A registered shape; the standard arrow for a number that is not registered.
    QCursor shape(int number) const;
    bool registered(int number) const;

private:
    std::map<int, QCursor> cursors_;
};

} // namespace traxel
