#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace traxel {

// A picture of palette colours, written as a PNG file of palette indices: four bits each
// for a palette of at most 16 colours, else eight.
struct PaletteImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> palette; // 0xRRGGBB, at most 256
    std::vector<std::uint8_t> pixels;   // width x height indices, row by row

    PaletteImage(int w, int h, std::vector<std::uint32_t> colours, std::uint8_t background = 0)
        : width(w), height(h), palette(std::move(colours)),
          pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), background) {}
    void set(int x, int y, std::uint8_t index) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)] = index;
    }
    void fill(int x, int y, int w, int h, std::uint8_t index) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                set(i, j, index);
    }
};

QByteArray pngBytes(const PaletteImage& image);

} // namespace traxel
