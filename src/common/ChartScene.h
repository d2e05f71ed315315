#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <variant>
#include <vector>

namespace traxel {

// A chart laid out as plain drawing items in pixels (y downwards), in the order they are
// drawn: a core lays it out once, and one routine each draws it on a screen or a picture
// or writes it as SVG, so that every form shows the same chart.
struct ScenePoint {
    double x = 0;
    double y = 0;
};

constexpr std::uint32_t sceneNoFill = 0xFFFFFFFF; // colours are 0xRRGGBB

// A line through `points`; closed and filled when `fill` is a colour.
struct ScenePath {
    std::vector<ScenePoint> points;
    std::uint32_t stroke = 0;
    double width = 1;
    bool dashed = false;
    std::uint32_t fill = sceneNoFill;
    double fillOpacity = 1;
};

struct SceneDot {
    ScenePoint at;
    double radius = 2;
    std::uint32_t fill = 0;
};

enum class TextAnchor { Start, Middle, End };

// A line of text whose baseline starts, is centred or ends at `at`.
struct SceneText {
    ScenePoint at;
    QString text;
    double size = 10; // pixels
    std::uint32_t colour = 0;
    TextAnchor anchor = TextAnchor::Start;
    bool bold = false;
};

using SceneItem = std::variant<ScenePath, SceneDot, SceneText>;

struct ChartScene {
    double width = 0;
    double height = 0;
    std::uint32_t background = 0xFFFFFF;
    std::vector<SceneItem> items;
};

// The scene as an SVG document (UTF-8), its texts escaped.
QByteArray svgText(const ChartScene& scene);

} // namespace traxel
