#pragma once

#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace traxel {

// Keeps a window's controls where they stand relative to its edges while it is resized:
// each control is tied to the left or the right edge and to the top or the bottom edge,
// or stretches between both, from its place at the window's design size.
class EdgeAnchors {
public:
    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8 };

    explicit EdgeAnchors(QSize designSize) : designSize_(designSize) {}
    // `control`'s present geometry is its place at the design size.
    void add(QWidget* control, int edges);
    // Places every control for a window of `size`.
    void place(QSize size) const;

private:
    struct Anchor {
        QWidget* control;
        QRect designGeometry;
        int edges;
    };
    QSize designSize_;
    std::vector<Anchor> anchors_;
};

} // namespace traxel
