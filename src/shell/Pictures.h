#pragma once

#include <QIcon>
#include <QPixmap>

namespace traxel {

// The pictures of the main window's actions, menu and tool bar, all drawn here in one
// style: 0 open, 1 exit, 2 browse the database, 3 edit names, 4 statistics, 5 graphs,
// 6 help.
class ImageList {
public:
    static constexpr int count = 7;
    static QIcon icon(int index);
    // One picture at a given size in pixels (for the tool bar and for checks).
    static QPixmap pixmap(int index, int size);
};

// The About box's picture, 249 x 97 pixels.
QPixmap aboutPicture();

} // namespace traxel
