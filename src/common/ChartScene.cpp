#include "common/ChartScene.h"

#include <QStringList>

namespace traxel {

namespace {

QString colourText(std::uint32_t rgb) {
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QChar(u'0'));
}

QString number(double value) {
    return QString::number(value, 'f', 2);
}

QString pointsText(const std::vector<ScenePoint>& points) {
    QStringList parts;
    parts.reserve(static_cast<qsizetype>(points.size()));
    for (const ScenePoint& p : points)
        parts << number(p.x) + QChar(u',') + number(p.y);
    return parts.join(QChar(u' '));
}

QString anchorText(TextAnchor anchor) {
    switch (anchor) {
    case TextAnchor::Middle:
        return QStringLiteral("middle");
    case TextAnchor::End:
        return QStringLiteral("end");
    case TextAnchor::Start:
        break;
    }
    return QStringLiteral("start");
}

struct SvgItem {
    QString& out;

    void operator()(const ScenePath& path) const {
        const bool closed = path.fill != sceneNoFill;
        out += QStringLiteral("<%1 points=\"%2\" stroke=\"%3\" stroke-width=\"%4\"")
                   .arg(closed ? QStringLiteral("polygon") : QStringLiteral("polyline"),
                        pointsText(path.points), colourText(path.stroke), number(path.width));
        if (closed)
            out += QStringLiteral(" fill=\"%1\" fill-opacity=\"%2\"")
                       .arg(colourText(path.fill), number(path.fillOpacity));
        else
            out += QStringLiteral(" fill=\"none\"");
        if (path.dashed)
            out += QStringLiteral(" stroke-dasharray=\"6,4\"");
        out += QStringLiteral("/>\n");
    }
    void operator()(const SceneDot& dot) const {
        out +=
            QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\"/>\n")
                .arg(number(dot.at.x), number(dot.at.y), number(dot.radius), colourText(dot.fill));
    }
    void operator()(const SceneText& text) const {
        out += QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"%3\" fill=\"%4\" "
                              "text-anchor=\"%5\"%6>%7</text>\n")
                   .arg(number(text.at.x), number(text.at.y), number(text.size),
                        colourText(text.colour), anchorText(text.anchor),
                        text.bold ? QStringLiteral(" font-weight=\"bold\"") : QString(),
                        text.text.toHtmlEscaped());
    }
};

} // namespace

QByteArray svgText(const ChartScene& scene) {
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" "
                                 "height=\"%2\" viewBox=\"0 0 %1 %2\" "
                                 "font-family=\"DejaVu Sans, sans-serif\">\n")
                      .arg(number(scene.width), number(scene.height));
    out += QStringLiteral("<rect width=\"100%\" height=\"100%\" fill=\"%1\"/>\n")
               .arg(colourText(scene.background));
    for (const SceneItem& item : scene.items)
        std::visit(SvgItem{out}, item);
    out += QStringLiteral("</svg>\n");
    return out.toUtf8();
}

} // namespace traxel
