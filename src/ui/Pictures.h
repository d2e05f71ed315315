#pragma once

#include <QIcon>
#include <QPixmap>

namespace traxel {

// The program's pictures, all drawn here in one style. The main window's actions, menu
// and tool bar: 0 open, 1 exit, 2 browse the database, 3 edit names, 4 statistics, 5 graphs,
// 6 help.
class ImageList {
public:
    static constexpr int count = 7;
    static QIcon icon(int index);
    // One picture at a given size in pixels (for the tool bar and for checks).
    static QPixmap pixmap(int index, int size);
};

// The graph window's print button: a printer with a printed page, in the same style.
QIcon printerIcon();
QPixmap printerPixmap(int size);

// The About box's picture, 249 x 97 pixels.
QPixmap aboutPicture();

} // namespace traxel
