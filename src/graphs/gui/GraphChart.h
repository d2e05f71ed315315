#pragma once

#include "graphs/ChartMath.h"
#include "graphs/GraphContent.h"
#include "graphs/GraphSelection.h"

#include <QColor>
#include <map>
#include <qcustomplot.h>

class QPaintDevice;

namespace traxel {

class ChartDecoration;

// How the active series are drawn.
struct ChartLook {
    bool lines = false;  // stairs otherwise
    bool points = false; // point markers
    int lineWidth = 1;
    int depth = 0; // 3D depth in percent; 0 two-dimensional
};

// The chart of the graph window on QCustomPlot: a graph for every active series only
// (index, colour and title those of the full layout), a legend of the active series (as
// many as fit the chart's height, then a line telling how many more there are), the
// two-line time labels, value labels and the 3D look. Axis limits are kept here: each axis
// is fixed or fitted to the active series. Many shown points are drawn without
// antialiasing, which they would hide anyway.
class GraphChart {
public:
    // Where the chart is seen: a window's chart is drawn again at every change; one that
    // only makes files is drawn when a file is made.
    enum class Use { Window, FilesOnly };
    explicit GraphChart(QCustomPlot& plot, Use use = Use::Window);
    ~GraphChart();
    GraphChart(const GraphChart&) = delete;
    GraphChart& operator=(const GraphChart&) = delete;

    QCustomPlot& plot() { return plot_; }

    // Drops every graph; the content must outlive the chart's use of it.
    void setContent(const GraphContent* content);
    // Makes the graphs follow the selection and the look, then redraws.
    void show(const GraphSelection& selection, const ChartLook& look);
    void setTitle(const QString& title);
    QString title() const;
    // The legend's lines in order: the names of the series it lists, then, when some
    // did not fit, the line that counts them.
    QStringList legendNames() const;
    // Whether the series are drawn antialiased (few shown points).
    bool antialiased() const;
    // The graph of an active series, null for another.
    QCPGraph* graphOf(int series) const;
    void redraw();

    // The time axis label step in days (0: the ticker chooses).
    void setTimeStep(double days);

    // Axis state, time limits in days.
    bool valueFixed = false;
    bool timeFixed = false;
    AxisRange valueLimits{0, 1};
    AxisRange timeLimits{0, 1};
    // Above 0: the shares per trunk are drawn against a right value axis showing the left
    // one's limits times this (the left one's zoom and scroll carry over); 0: one axis.
    double rightScale = 0;
    // Whether series s is drawn against the right axis.
    bool onRightAxis(int s) const;
    // Shown limits (fixed or fitted).
    AxisRange valueShown() const;
    AxisRange timeShown() const;

    // Data extents over the active series (0 when none is active).
    AxisRange dataX() const { return dataExtent(false); }
    AxisRange dataY() const { return dataExtent(true); }

    // The first active series with a point marker or a line under a pixel, and the point
    // the line is drawn from (the marker's own point when a marker is hit).
    struct Hit {
        int series = -1;
        int point = -1;
    };
    Hit hitAt(const QPoint& pixel) const;
    GraphPoint pointAt(const Hit& hit) const; // x in days
    bool anyActive() const { return !graphs_.empty(); }

    PlotRect plotRect() const;
    // The value labels of the last drawing, as far as they are seen inside the plot.
    const std::vector<QRectF>& valueLabelBoxes() const { return labelBoxes_; }

    // The chart as on screen, scaled to the device (the PNG picture). False when the
    // device could not be painted on or finished.
    bool render(QPaintDevice& device);
    // The printed page, of printer and PDF alike: white paper, `heading` (when there is
    // one) in a line above the chart, the chart scaled to the rest of the page.
    bool renderPage(QPaintDevice& device, const QString& heading);
    // The chart as a PNG picture or a PDF page written through an OutputFile, which checks
    // the target before anything is drawn. Throw EFileWriteError.
    void savePng(const QString& fileName);
    void savePdf(const QString& fileName, const QString& heading = QString());

    static double toKey(double days) { return (days - 25569.0) * 86400.0; }
    static double toDays(double key) { return key / 86400.0 + 25569.0; }
    static QColor colourOf(WindowsColour c) {
        return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                      static_cast<int>((c >> 16) & 0xFF));
    }

private:
    friend class ChartDecoration;
    void applyAxes();
    AxisRange dataExtent(bool values) const;
    // After every layout: room for the 3D depth, time labels for the axis length laid out.
    void fitLayout();
    int pointUnder(const QCPGraph& graph, const QPoint& pixel) const;
    // The legend's height for its items: what the chart's height leaves beside the plot.
    int legendRoom() const;
    // The legend anew: the active series that fit `legendRoom()`, then the count of the
    // others.
    void fillLegend();
    void clearLegend();
    void chooseAntialiasing(int plotWidth);
    // The chart into `area` of an open painter, scaled to fit and centred.
    void paintInto(QCPPainter& painter, const QRect& area);

    QCustomPlot& plot_;
    Use use_;
    const GraphContent* content_ = nullptr;
    const GraphSelection* selection_ = nullptr;
    std::map<int, QCPGraph*> graphs_; // series index -> graph of an active series
    ChartLook look_;
    QCPTextElement* title_;
    QCPLayoutGrid* legendColumn_;
    int legendRoomUsed_ = -1; // the room the legend was filled for
    QSharedPointer<QCPAxisTickerDateTime> ticker_;
    ChartDecoration* walls_;
    ChartDecoration* labels_;
    QColor face_; // the window's face behind the series on screen
    QMargins plainMargins_;
    QMetaObject::Connection afterLayout_;
    bool fitting_ = false;
    std::vector<QRectF> labelBoxes_;
};

} // namespace traxel
