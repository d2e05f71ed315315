#pragma once

#include "common/ChartScene.h"

#include <QByteArray>

class QPainter;

namespace traxel {

// Draws a chart scene with `painter` at the painter's origin, in the scene's pixels.
void paintScene(QPainter& painter, const ChartScene& scene);

// The scene drawn into a PNG picture of its size.
QByteArray pngBytes(const ChartScene& scene);

} // namespace traxel
