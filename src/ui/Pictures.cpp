#include "ui/Pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace traxel {

namespace {

// Drawn on a 16 x 16 grid and scaled, so every size comes out sharp.
const QColor outline(48, 48, 56);
const QColor folderYellow(236, 189, 82);
const QColor folderDark(201, 148, 44);
const QColor paper(250, 250, 246);
const QColor dbBlue(66, 118, 181);
const QColor dbLight(124, 170, 222);
const QColor signalRed(200, 58, 46);
const QColor leafGreen(56, 142, 60);
const QColor doorBrown(150, 98, 52);
const QColor printerGrey(176, 182, 192);

QPen outlinePen() {
    QPen pen(outline, 0.8);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

void drawDatabase(QPainter& p, QRectF box) {
    const double capHeight = box.height() * 0.28;
    QPainterPath body;
    body.moveTo(box.left(), box.top() + capHeight / 2);
    body.lineTo(box.left(), box.bottom() - capHeight / 2);
    body.arcTo(QRectF(box.left(), box.bottom() - capHeight, box.width(), capHeight), 180, 180);
    body.lineTo(box.right(), box.top() + capHeight / 2);
    body.arcTo(QRectF(box.left(), box.top(), box.width(), capHeight), 0, -180);
    p.setPen(outlinePen());
    p.setBrush(dbBlue);
    p.drawPath(body);
    p.setBrush(dbLight);
    p.drawEllipse(QRectF(box.left(), box.top(), box.width(), capHeight));
    // Two bands that make the cylinder read as stacked disks.
    p.setBrush(Qt::NoBrush);
    for (double band : {0.42, 0.68}) {
        const double y = box.top() + box.height() * band;
        p.drawArc(QRectF(box.left(), y - capHeight / 2, box.width(), capHeight), 180 * 16,
                  180 * 16);
    }
}

void drawOpen(QPainter& p) {
    p.setPen(outlinePen());
    p.setBrush(folderDark);
    QPainterPath back;
    back.moveTo(1.5, 13.5);
    back.lineTo(1.5, 3.5);
    back.lineTo(5.5, 3.5);
    back.lineTo(6.5, 4.8);
    back.lineTo(12.5, 4.8);
    back.lineTo(12.5, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(paper);
    p.drawRect(QRectF(4, 1.5, 8, 9));
    p.setPen(QPen(dbBlue, 0.7));
    for (double y : {3.8, 5.6, 7.4})
        p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
    p.setPen(outlinePen());
    p.setBrush(folderYellow);
    QPainterPath front;
    front.moveTo(1.5, 13.5);
    front.lineTo(4.0, 7.5);
    front.lineTo(15.0, 7.5);
    front.lineTo(12.5, 13.5);
    front.closeSubpath();
    p.drawPath(front);
}

void drawExit(QPainter& p) {
    p.setPen(outlinePen());
    p.setBrush(paper);
    p.drawRect(QRectF(2.5, 1.5, 8, 13));
    p.setBrush(doorBrown);
    QPainterPath door;
    door.moveTo(2.5, 1.5);
    door.lineTo(7.5, 3.0);
    door.lineTo(7.5, 15.0);
    door.lineTo(2.5, 14.5);
    door.closeSubpath();
    p.drawPath(door);
    p.setBrush(outline);
    p.drawEllipse(QPointF(6.3, 8.6), 0.55, 0.55);
    // The way out.
    p.setBrush(leafGreen);
    QPainterPath arrow;
    arrow.moveTo(8.5, 7.0);
    arrow.lineTo(11.5, 7.0);
    arrow.lineTo(11.5, 5.0);
    arrow.lineTo(15.3, 8.5);
    arrow.lineTo(11.5, 12.0);
    arrow.lineTo(11.5, 10.0);
    arrow.lineTo(8.5, 10.0);
    arrow.closeSubpath();
    p.drawPath(arrow);
}

void drawLens(QPainter& p, QPointF centre, double radius) {
    p.setPen(QPen(outline, 1.6, Qt::SolidLine, Qt::RoundCap));
    const QPointF handleStart = centre + QPointF(radius * 0.72, radius * 0.72);
    p.drawLine(handleStart, handleStart + QPointF(3.2, 3.2));
    p.setPen(outlinePen());
    p.setBrush(QColor(230, 244, 255, 220));
    p.drawEllipse(centre, radius, radius);
}

void drawDatabaseView(QPainter& p) {
    drawDatabase(p, QRectF(1.0, 1.0, 10, 13.5));
    drawLens(p, QPointF(10.0, 9.5), 3.0);
}

void drawDatabaseEdit(QPainter& p) {
    drawDatabase(p, QRectF(1.0, 1.0, 10, 13.5));
    // A pencil across the lower right corner.
    p.save();
    p.translate(11.5, 10.0);
    p.rotate(45);
    p.setPen(outlinePen());
    p.setBrush(folderYellow);
    p.drawRect(QRectF(-1.3, -5.5, 2.6, 8.0));
    p.setBrush(signalRed);
    p.drawRect(QRectF(-1.3, -6.8, 2.6, 1.3));
    p.setBrush(paper);
    QPainterPath tip;
    tip.moveTo(-1.3, 2.5);
    tip.lineTo(1.3, 2.5);
    tip.lineTo(0, 5.0);
    tip.closeSubpath();
    p.drawPath(tip);
    p.restore();
}

void drawStatistics(QPainter& p) {
    p.setPen(outlinePen());
    p.setBrush(paper);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    const struct {
        double x, top;
        QColor colour;
    } bars[] = {{3.2, 8.5, dbBlue}, {6.4, 4.0, signalRed}, {9.6, 6.5, leafGreen}};
    for (const auto& bar : bars) {
        p.setBrush(bar.colour);
        p.drawRect(QRectF(bar.x, bar.top, 2.4, 12.8 - bar.top));
    }
    p.drawLine(QPointF(2.5, 12.8), QPointF(13.5, 12.8));
}

void drawGraphics(QPainter& p) {
    p.setPen(outlinePen());
    p.setBrush(paper);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.drawLine(QPointF(3.5, 3.0), QPointF(3.5, 12.5));
    p.drawLine(QPointF(3.5, 12.5), QPointF(13.5, 12.5));
    // Counters by output period: a step line.
    QPen step(signalRed, 1.2);
    step.setJoinStyle(Qt::MiterJoin);
    p.setPen(step);
    const QPointF steps[] = {{3.5, 10.5}, {5.5, 10.5}, {5.5, 7.0},  {7.5, 7.0},  {7.5, 8.5},
                             {9.5, 8.5},  {9.5, 4.0},  {11.5, 4.0}, {11.5, 6.0}, {13.5, 6.0}};
    p.drawPolyline(steps, static_cast<int>(std::size(steps)));
}

void drawHelp(QPainter& p) {
    QRadialGradient glow(QPointF(6, 5), 9);
    glow.setColorAt(0, dbLight);
    glow.setColorAt(1, dbBlue);
    p.setPen(outlinePen());
    p.setBrush(glow);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(1, 1.3, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
}

void drawPrinter(QPainter& p) {
    p.setPen(outlinePen());
    // The sheet going in at the back.
    p.setBrush(paper);
    p.drawRect(QRectF(4.0, 1.5, 8, 5));
    // The body, with its paper slot and a green light.
    p.setBrush(printerGrey);
    p.drawRoundedRect(QRectF(1.5, 5.5, 13, 6.5), 1.2, 1.2);
    p.setBrush(outline);
    p.drawRect(QRectF(3.5, 9.6, 9, 0.6));
    p.setBrush(leafGreen);
    p.drawEllipse(QPointF(12.4, 7.4), 0.6, 0.6);
    // The printed page coming out at the front: a line of traffic on it.
    p.setBrush(paper);
    p.drawRect(QRectF(4.0, 9.9, 8, 4.8));
    p.setPen(QPen(signalRed, 0.8));
    const QPointF trace[] = {{5.0, 13.6}, {6.5, 13.6}, {6.5, 11.8},
                             {8.5, 11.8}, {8.5, 12.8}, {11.0, 12.8}};
    p.drawPolyline(trace, static_cast<int>(std::size(trace)));
}

void draw(int index, QPainter& p) {
    switch (index) {
    case 0:
        drawOpen(p);
        break;
    case 1:
        drawExit(p);
        break;
    case 2:
        drawDatabaseView(p);
        break;
    case 3:
        drawDatabaseEdit(p);
        break;
    case 4:
        drawStatistics(p);
        break;
    case 5:
        drawGraphics(p);
        break;
    case 6:
        drawHelp(p);
        break;
    default:
        break;
    }
}

template <class Draw> QPixmap drawnPicture(int size, Draw drawing) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(size / 16.0, size / 16.0);
    drawing(p);
    return picture;
}

template <class Pixmap> QIcon iconOf(Pixmap pixmapOfSize) {
    QIcon result;
    for (int size : {16, 24, 32, 48})
        result.addPixmap(pixmapOfSize(size));
    return result;
}

} // namespace

QPixmap ImageList::pixmap(int index, int size) {
    return drawnPicture(size, [index](QPainter& p) { draw(index, p); });
}

QIcon ImageList::icon(int index) {
    return iconOf([index](int size) { return pixmap(index, size); });
}

QPixmap printerPixmap(int size) {
    return drawnPicture(size, drawPrinter);
}

QIcon printerIcon() {
    return iconOf(printerPixmap);
}

QPixmap aboutPicture() {
    constexpr int width = 249;
    constexpr int height = 97;
    QPixmap picture(width, height);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(24, 52, 96));
    sky.setColorAt(1, QColor(40, 110, 150));
    p.fillRect(picture.rect(), sky);

    // A day of traffic as a step line along the bottom, below the name.
    const int values[] = {12, 10, 9,  9,  11, 18, 30, 46, 58, 63, 66, 60,
                          55, 58, 62, 57, 49, 42, 36, 31, 26, 21, 17, 14};
    constexpr double chartHeight = 26;
    constexpr double peak = 66;
    const double stepWidth = width / 24.0;
    QPainterPath area;
    area.moveTo(0, height);
    for (int hour = 0; hour < 24; ++hour) {
        const double y = height - 4 - values[hour] / peak * chartHeight;
        area.lineTo(hour * stepWidth, y);
        area.lineTo((hour + 1) * stepWidth, y);
    }
    area.lineTo(width, height);
    area.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 200, 230, 70));
    p.drawPath(area);
    p.setPen(QPen(QColor(150, 220, 245), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(area);
    // The busy hour: the step with the greatest load.
    p.fillRect(QRectF(10 * stepWidth, height - 4 - chartHeight, stepWidth, chartHeight + 4),
               QColor(255, 190, 70, 110));

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(38);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(QRect(2, 2, width, 46), Qt::AlignCenter, QStringLiteral("Traxel"));
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, width, 46), Qt::AlignCenter, QStringLiteral("Traxel"));
    QFont subtitle(QStringLiteral("DejaVu Sans"));
    subtitle.setPixelSize(11);
    p.setFont(subtitle);
    p.setPen(QColor(225, 235, 245));
    p.drawText(QRect(0, 42, width, 16), Qt::AlignCenter,
               QStringLiteral("измерения нагрузки транкгрупп"));
    return picture;
}

} // namespace traxel
