#pragma once

namespace traxel {

// The graph window's colour counter: the index of the colour the last series took. Its
// owner (the open action, or the graph action in database mode) keeps it while the graph
// window may use it.
class M_My_Palette {
public:
    explicit M_My_Palette(int colourIndex = -1) : ColourIndex(colourIndex) {}
    int ColourIndex;
};

} // namespace traxel
