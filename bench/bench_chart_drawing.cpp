// Drawing every trunk group entry of a large job into a PNG file, as
// `traxel-cli chart --tkgs all --out x.png` does
// (bench_chart_drawing [trunk-groups] [days] [folder that keeps the two pictures]):
// the report of `traxel-cli gen` (1000 trunk groups over 28 days of 96 output periods),
// charted from memory, which gives the same series and points as the stored job.
// The chart file, from building its plot to taking it down, against the same points
// drawn in a bare QCustomPlot without antialiasing and saved by its own savePng
// (goal <= 2x).

#include "BenchSupport.h"
#include "GeneratedJob.h"
#include "common/Progress.h"
#include "graphs/GraphLoad.h"
#include "graphs/GraphSelection.h"
#include "graphs/gui/ChartFile.h"
#include "graphs/gui/GraphChart.h"
#include "report/ReportGenerator.h"
#include "report/ReportReader.h"
#include "report/ReportWriter.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <qcustomplot.h>

using namespace traxel;
using namespace traxel::bench;

namespace {

constexpr int chartWidth = 1000, chartHeight = 600; // what writeChartFile draws

// The same series drawn as plainly as QCustomPlot draws: stairs in their colours, axes at
// their ranges, no legend, no antialiasing.
void drawBare(const GraphContent& content, const std::vector<int>& active, AxisRange values,
              const QString& fileName) {
    QCustomPlot plot;
    plot.resize(chartWidth, chartHeight);
    plot.setNotAntialiasedElements(QCP::aeAll);
    plot.setAutoAddPlottableToLegend(false);
    for (const int s : active) {
        QVector<double> keys, ys;
        for (const GraphPoint& p : content.points(s)) {
            keys << GraphChart::toKey(p.x);
            ys << p.y;
        }
        QCPGraph* graph = plot.addGraph();
        graph->setData(keys, ys, true);
        graph->setLineStyle(QCPGraph::lsStepRight);
        graph->setPen(QPen(GraphChart::colourOf(content.colours[static_cast<std::size_t>(s)])));
    }
    plot.rescaleAxes();
    plot.yAxis->setRange(values.min, values.max);
    plot.savePng(fileName, chartWidth, chartHeight);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int trunkGroups = args.size() > 1 ? args[1].toInt() : 1000;
    const int days = args.size() > 2 ? args[2].toInt() : 28;
    QTemporaryDir temporary;
    const QDir dir(args.size() > 3 ? args[3] : temporary.path());

    M_Tkg_Mnem_List names;
    ReportGeneratorOptions options;
    options.trunkGroups = trunkGroups;
    options.days = days;
    const M_ORJ_List model = generatedModel(options, names);
    M_My_Palette palette;
    GraphContent content = loadGraphContent(model, names, palette);
    // Every entry with "Занятость (Эрл)", as --tkgs all.
    GraphSelection selection(content);
    std::fill(selection.active.begin(), selection.active.end(), false);
    for (int i = 0; i < content.entryCount(); ++i)
        selection.active[static_cast<std::size_t>(content.seriesIndex(i, 1))] = true;
    selection.titles = TitleMode::Tkgs;
    selection.chartTitle = paramCaptions()[1];
    const std::vector<int> active = selection.activeSeries();
    content.loadSeries(active);
    std::size_t points = 0;
    for (const int s : active)
        points += content.pointCount(s);

    const QString chartFile = dir.filePath(QStringLiteral("chart.png"));
    const QString bareFile = dir.filePath(QStringLiteral("bare.png"));
    const double chart =
        best(3, [&] { writeChartFile(content, selection, chartFile, chartWidth, chartHeight); });
    const AxisRange values = RescaleValueAxis(content, active);
    const double bare = best(3, [&] { drawBare(content, active, values, bareFile); });
    std::printf("%d trunk groups over %d days: %zu active series, %zu points\n", trunkGroups, days,
                active.size(), points);
    std::printf("chart PNG %.3f s (%lld bytes), bare QCustomPlot without antialiasing %.3f s "
                "(%lld bytes): %.2f x (goal <= 2)\n",
                chart, static_cast<long long>(QFileInfo(chartFile).size()), bare,
                static_cast<long long>(QFileInfo(bareFile).size()), chart / bare);
    return 0;
}
