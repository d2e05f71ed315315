#include "ui/ChartScenePainter.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace traxel {

namespace {

QColor colourOf(std::uint32_t rgb, double opacity = 1) {
    QColor colour(QRgb(rgb & 0xFFFFFF));
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

struct PaintItem {
    QPainter& painter;

    void operator()(const ScenePath& path) const {
        QPolygonF polygon;
        for (const ScenePoint& p : path.points)
            polygon << QPointF(p.x, p.y);
        QPen pen(colourOf(path.stroke), path.width);
        if (path.dashed)
            pen.setDashPattern({6 / path.width, 4 / path.width});
        painter.setPen(pen);
        if (path.fill != sceneNoFill) {
            painter.setBrush(colourOf(path.fill, path.fillOpacity));
            painter.drawPolygon(polygon);
        } else {
            painter.setBrush(Qt::NoBrush);
            painter.drawPolyline(polygon);
        }
    }
    void operator()(const SceneDot& dot) const {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colourOf(dot.fill));
        painter.drawEllipse(QPointF(dot.at.x, dot.at.y), dot.radius, dot.radius);
    }
    void operator()(const SceneText& text) const {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(text.size))));
        font.setBold(text.bold);
        painter.setFont(font);
        painter.setPen(colourOf(text.colour));
        const double width = QFontMetricsF(font).horizontalAdvance(text.text);
        const double shift = text.anchor == TextAnchor::Middle ? width / 2
                             : text.anchor == TextAnchor::End  ? width
                                                               : 0;
        painter.drawText(QPointF(text.at.x - shift, text.at.y), text.text);
    }
};

} // namespace

void paintScene(QPainter& painter, const ChartScene& scene) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(0, 0, scene.width, scene.height), colourOf(scene.background));
    for (const SceneItem& item : scene.items)
        std::visit(PaintItem{painter}, item);
    painter.restore();
}

QByteArray pngBytes(const ChartScene& scene) {
    QImage image(static_cast<int>(std::ceil(scene.width)),
                 static_cast<int>(std::ceil(scene.height)), QImage::Format_RGB32);
    {
        QPainter painter(&image);
        paintScene(painter, scene);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace traxel
