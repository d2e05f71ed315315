#pragma once

#include "common/DateTime.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace traxel {

// Limits of one chart axis.
struct AxisRange {
    double min = 0;
    double max = 0;
    friend bool operator==(const AxisRange&, const AxisRange&) = default;
};

// Zoom of one axis around position c of a click (-0.5 … +0.5 from the middle of the plot):
// in, the shown range shrinks to 80 % and a limit only moves inwards; out, it grows to
// 120 % and a limit stops at the extent of the data [dataMin, dataMax].
AxisRange zoomIn(AxisRange axis, double c);
AxisRange zoomOut(AxisRange axis, double c, double dataMin, double dataMax);
// The wheel's zoom of one axis by `steps` notches (positive: in) around the axis value
// `at`, which stays where it is on the axis: each notch in shrinks the shown range to 80 %,
// each notch out widens it by as much again. Zooming out stops at the full view `home`
// (or the shown range where that is wider): the range is pushed back inside it. A range
// zoomed in below a millionth of the full view is left as it is.
AxisRange wheelZoom(AxisRange axis, double at, double steps, AxisRange home);
// Both limits moved by d: a positive d only while the data extend past the maximum, a
// negative one only while they extend before the minimum; nothing otherwise.
std::optional<AxisRange> scrollAxis(AxisRange axis, double d, double dataMin, double dataMax);

// The plot rectangle in chart pixels and the bottom of the chart's drawing area.
struct PlotRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int boundsBottom = 0;
};
enum class ChartRegion { Plot, ValueAxis, TimeAxis, Elsewhere };
ChartRegion chartRegion(const PlotRect& plot, int x, int y);

// Click positions relative to the middle of the plot.
double valueAxisClick(const PlotRect& plot, int plotHeight, int y);
double timeAxisClick(const PlotRect& plot, int plotWidth, int x);

// The scroll anchors of a drag with Shift over the plot. The pointer position collects
// until it is more than 5 pixels from the anchor in one direction; then the content
// follows it by the distance in pixels (time axis: rightwards shows earlier times;
// value axis: downwards shows higher values).
struct PanAnchors {
    int fromX = 0, fromY = 0, toX = 0, toY = 0;
};
struct PanStep {
    int dx = 0; // pixels the content moved to the right
    int dy = 0; // pixels it moved down
};
// Moves the anchors for a mouse movement to (x, y); a step to scroll by when `panning`.
std::optional<PanStep> panMove(PanAnchors& anchors, int x, int y, bool panning);

// The readout texts: "hh:mm dd.MM.yyyy" (the date as the date lists write it), and a value cut
// towards zero to three decimals without trailing zeros, with the locale's decimal separator.
QString readoutTimeText(TDateTime x);
QString readoutValueText(double y, const QLocale& locale = QLocale());
QString readoutBlank(); // sixteen blanks

// The step of the time axis labels in days: the smallest of the usual steps (1, 2, 3, 5,
// 10, 15, 20 and 30 minutes; 1, 2, 3, 4, 6 and 12 hours; 1, 2, 3, 7 and 14 days and
// doublings of 14 days), no wider than the range or a day, that is a whole multiple of the
// output period and leaves each label `labelPixels` along an axis of `axisPixels` showing
// `rangeDays`. When no usual step does, the smallest multiple of the period that leaves
// the room. 0 when the period is unknown.
double timeLabelStep(double periodDays, double rangeDays, double axisPixels, double labelPixels);

// The arrows: line width 1 … 5; 3D depth 0 (two-dimensional) or 5 … 50 %.
int lineWidthAfter(int width, bool up);
int depthAfter(int depth, bool up);
QString lineWidthText(int width); // "Толщина: " + width
QString depthText(int depth);     // "3D: " + depth + "%"

} // namespace traxel
