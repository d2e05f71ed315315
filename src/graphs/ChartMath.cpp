#include "graphs/ChartMath.h"

#include "common/TextForms.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace traxel {

AxisRange zoomIn(AxisRange axis, double c) {
    const double r = axis.max - axis.min;
    const double a = axis.min + c * r + 0.1 * r;
    const double b = axis.max + c * r - 0.1 * r;
    if (a > axis.min)
        axis.min = a;
    if (b < axis.max)
        axis.max = b;
    return axis;
}

AxisRange zoomOut(AxisRange axis, double c, double dataMin, double dataMax) {
    const double r = axis.max - axis.min;
    const double a = axis.min + c * r - 0.1 * r;
    double b = axis.max + c * r + 0.1 * r;
    if (a < axis.min) {
        if (a > dataMin) {
            axis.min = a;
        } else {
            axis.min = dataMin;
            b = axis.max + 0.1 * r;
        }
    }
    if (b > axis.max) {
        if (b < dataMax) {
            axis.max = b;
        } else {
            axis.max = dataMax;
            axis.min = std::max(axis.min - 0.1 * r, dataMin);
        }
    }
    return axis;
}

AxisRange wheelZoom(AxisRange axis, double at, double steps, AxisRange home) {
    const double width = axis.max - axis.min;
    if (!(width > 0) || steps == 0)
        return axis;
    const AxisRange bound{std::min(axis.min, home.min), std::max(axis.max, home.max)};
    double wanted = width * std::pow(0.8, steps);
    if (steps < 0)
        wanted = std::min(wanted, bound.max - bound.min);
    else if (wanted < 1e-6 * (home.max - home.min))
        return axis;
    const double share = std::clamp((at - axis.min) / width, 0.0, 1.0);
    AxisRange zoomed{at - share * wanted, at - share * wanted + wanted};
    if (steps < 0) {
        if (zoomed.min < bound.min)
            zoomed = {bound.min, bound.min + wanted};
        if (zoomed.max > bound.max)
            zoomed = {bound.max - wanted, bound.max};
    }
    return zoomed;
}

std::optional<AxisRange> scrollAxis(AxisRange axis, double d, double dataMin, double dataMax) {
    if ((d > 0 && dataMax > axis.max) || (d < 0 && dataMin < axis.min))
        return AxisRange{axis.min + d, axis.max + d};
    return std::nullopt;
}

ChartRegion chartRegion(const PlotRect& p, int x, int y) {
    if (p.left < x && x < p.right - 9 && p.top < y && y < p.bottom - 9)
        return ChartRegion::Plot;
    if (6 < x && x < p.left && p.top < y && y < p.bottom)
        return ChartRegion::ValueAxis;
    if (p.left < x && x < p.right && p.bottom < y && y < p.boundsBottom - 10)
        return ChartRegion::TimeAxis;
    return ChartRegion::Elsewhere;
}

double valueAxisClick(const PlotRect& plot, int plotHeight, int y) {
    if (plotHeight <= 0)
        return 0; // not drawn yet: zoom around the middle
    return static_cast<double>(plotHeight - (y - plot.top)) / plotHeight - 0.5;
}

double timeAxisClick(const PlotRect& plot, int plotWidth, int x) {
    if (plotWidth <= 0)
        return 0;
    return static_cast<double>(x - plot.left) / plotWidth - 0.5;
}

std::optional<PanStep> panMove(PanAnchors& a, int x, int y, bool panning) {
    const int dx = x - a.fromX;
    const int dy = y - a.fromY;
    if (std::abs(dx) > 5 || std::abs(dy) > 5) {
        a.toX = x;
        a.toY = y;
    }
    std::optional<PanStep> step;
    if (panning && (dx != 0 || dy != 0))
        step = PanStep{a.toX - a.fromX, a.toY - a.fromY};
    a.fromX = a.toX;
    a.fromY = a.toY;
    return step;
}

QString readoutTimeText(TDateTime x) {
    const TimeOfDay t = decodeTime(x);
    return QStringLiteral("%1:%2 %3")
        .arg(t.hour, 2, 10, QChar(u'0'))
        .arg(t.minute, 2, 10, QChar(u'0'))
        .arg(shortDateText(x));
}

QString readoutValueText(double y, const QLocale& locale) {
    double scaled = y * 1000;
    // A product that misses a whole number by a rounding error of the multiplication
    // (0.29 * 1000) counts as that number.
    const double nearest = std::round(scaled);
    if (std::abs(scaled - nearest) <= 1e-9 * std::max(1.0, std::abs(scaled)))
        scaled = nearest;
    const double cut = std::trunc(scaled) / 1000;
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = plain.toString(cut == 0 ? 0.0 : cut, 'f', 3);
    const QString separator = plain.decimalPoint();
    if (text.contains(separator)) {
        while (text.endsWith(QChar(u'0')))
            text.chop(1);
        if (text.endsWith(separator))
            text.chop(separator.size());
    }
    return text;
}

QString readoutBlank() {
    return QString(16, QChar(u' '));
}

double timeLabelStep(double periodDays, double rangeDays, double axisPixels, double labelPixels) {
    constexpr long long minutesADay = 1440;
    const long long period = std::llround(periodDays * minutesADay);
    if (period <= 0)
        return 0;
    // A step fits when the labels it gives stand apart.
    const auto fits = [&](long long stepMinutes) {
        return rangeDays <= 0 || axisPixels <= 0 ||
               static_cast<double>(stepMinutes) / minutesADay / rangeDays * axisPixels >=
                   labelPixels;
    };
    // No usual step wider than the range (a day at least) is taken: it would show one label.
    const long long widest = std::max(minutesADay, std::llround(rangeDays * minutesADay));
    static constexpr long long usualSteps[] = {
        1, 2, 3, 5, 10, 15, 20, 30, 60, 120, 180, 240, 360, 720, 1440, 2880, 4320, 10080, 20160};
    for (const long long step : usualSteps) {
        if (step > widest)
            break;
        if (step % period == 0 && fits(step))
            return static_cast<double>(step) / minutesADay;
    }
    for (long long step = 2 * 20160; step <= widest; step *= 2) {
        if (step % period == 0 && fits(step))
            return static_cast<double>(step) / minutesADay;
    }
    long long multiple = period;
    while (!fits(multiple) && multiple < widest)
        multiple += period;
    return static_cast<double>(multiple) / minutesADay;
}

int lineWidthAfter(int width, bool up) {
    if (up)
        return width < 5 ? width + 1 : width;
    return width > 1 ? width - 1 : width;
}

int depthAfter(int depth, bool up) {
    if (up) {
        if (depth <= 0)
            return 5;
        return depth < 50 ? depth + 5 : depth;
    }
    if (depth <= 0)
        return 0;
    return depth < 6 ? 0 : depth - 5;
}

QString lineWidthText(int width) {
    return QStringLiteral("Толщина: ") + QString::number(width);
}

QString depthText(int depth) {
    return QStringLiteral("3D: ") + QString::number(depth) + QChar(u'%');
}

} // namespace traxel
