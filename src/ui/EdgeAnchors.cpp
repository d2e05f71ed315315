#include "ui/EdgeAnchors.h"

#include <QWidget>
#include <algorithm>

namespace traxel {

namespace {

// One dimension: a start and a length kept at their distances from the tied edges.
void follow(int designStart, int designLength, int designExtent, int extent, bool toStart,
            bool toEnd, int& start, int& length) {
    const int grown = extent - designExtent;
    start = designStart;
    length = designLength;
    if (toEnd && toStart)
        length = std::max(0, designLength + grown);
    else if (toEnd)
        start = designStart + grown;
}

} // namespace

void EdgeAnchors::add(QWidget* control, int edges) {
    anchors_.push_back({control, control->geometry(), edges});
}

void EdgeAnchors::place(QSize size) const {
    for (const Anchor& a : anchors_) {
        const QRect d = a.designGeometry;
        int x = 0, width = 0, y = 0, height = 0;
        follow(d.x(), d.width(), designSize_.width(), size.width(), a.edges & Left, a.edges & Right,
               x, width);
        follow(d.y(), d.height(), designSize_.height(), size.height(), a.edges & Top,
               a.edges & Bottom, y, height);
        a.control->setGeometry(x, y, width, height);
    }
}

} // namespace traxel
