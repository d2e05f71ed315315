#include "graphs/gui/ChartFile.h"

#include "graphs/gui/GraphChart.h"

namespace traxel {

void writeChartFile(const GraphContent& content, const GraphSelection& selection,
                    const QString& fileName, int width, int height) {
    QCustomPlot plot;
    plot.resize(width, height);
    GraphChart chart(plot, GraphChart::Use::FilesOnly);
    chart.setContent(&content);
    chart.setTimeStep(content.timeStep);
    chart.valueFixed = true;
    const ValueAxes axes = valueAxes(content, selection.activeSeries());
    chart.valueLimits = axes.left;
    chart.rightScale = axes.rightScale;
    chart.show(selection, ChartLook());
    if (fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        chart.savePdf(fileName);
    else
        chart.savePng(fileName);
}

} // namespace traxel
