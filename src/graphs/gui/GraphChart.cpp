#include "graphs/gui/GraphChart.h"

#include "common/OutputFile.h"
#include "common/TextForms.h"

#include <QBuffer>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

namespace traxel {

namespace {

// Two-line time labels at whole multiples of the output period, thinned to whole
// multiples of it when they would crowd; the ticker's own steps when there is no period.
class PeriodTicker : public QCPAxisTickerDateTime {
public:
    double stepSeconds = 0;

protected:
    double getTickStep(const QCPRange& range) override {
        if (!(stepSeconds > 0))
            return QCPAxisTickerDateTime::getTickStep(range);
        const double wanted = std::max(1, tickCount());
        const double steps = range.size() / stepSeconds;
        const double factor = std::max(1.0, std::ceil(steps / wanted));
        return stepSeconds * factor;
    }
    int getSubTickCount(double tickStep) override {
        return stepSeconds > 0 ? 0 : QCPAxisTickerDateTime::getSubTickCount(tickStep);
    }
};

} // namespace

// The parts QCustomPlot lacks: the 3D walls and ribbons (below the graphs) and the value
// labels (above them).
class ChartDecoration : public QCPLayerable {
public:
    ChartDecoration(GraphChart& chart, const QString& layer, bool labels)
        : QCPLayerable(&chart.plot(), layer), chart_(chart), labels_(labels) {}

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override {
        painter->setAntialiasing(false);
    }
    QRect clipRect() const override {
        if (labels_ && !chart_.look_.clipLabels)
            return mParentPlot->viewport();
        return chart_.plot_.axisRect()->rect().adjusted(0, -depthPixels().y(), depthPixels().x(),
                                                        0);
    }
    void draw(QCPPainter* painter) override {
        if (labels_)
            drawLabels(painter);
        else
            drawDepth(painter);
    }

private:
    QPoint depthPixels() const {
        const QRect r = chart_.plot_.axisRect()->rect();
        const int d = chart_.look_.depth;
        return {r.width() * d / 100, r.height() * d / 100};
    }

    QPolygonF line(QCPGraph* graph) const {
        QPolygonF result;
        const bool stairs = graph->lineStyle() == QCPGraph::lsStepLeft;
        const QCPRange keys = graph->keyAxis()->range();
        auto data = graph->data();
        auto begin = data->findBegin(keys.lower);
        auto end = data->findEnd(keys.upper);
        for (auto it = begin; it != end; ++it) {
            const QPointF p = graph->coordsToPixels(it->key, it->value);
            if (stairs && !result.isEmpty())
                result << QPointF(p.x(), result.last().y());
            result << p;
        }
        return result;
    }

    void drawDepth(QCPPainter* painter) {
        if (chart_.look_.depth <= 0)
            return;
        const QRect r = chart_.plot_.axisRect()->rect();
        const QPoint d = depthPixels();
        // The back wall, white, and the left wall, grey and 3 pixels thick.
        painter->setPen(QPen(Qt::lightGray));
        painter->setBrush(Qt::white);
        painter->drawRect(r.translated(d.x(), -d.y()));
        painter->setPen(QPen(Qt::gray, 3));
        painter->drawLine(r.bottomLeft(), r.bottomLeft() + QPoint(d.x(), -d.y()));
        painter->drawLine(r.topLeft(), r.topLeft() + QPoint(d.x(), -d.y()));
        // Every active series as a ribbon receding by the depth, the first one in front.
        for (auto it = chart_.graphs_.rbegin(); it != chart_.graphs_.rend(); ++it) {
            const QPolygonF front = line(it->second);
            if (front.size() < 2)
                continue;
            QPolygonF ribbon = front;
            for (auto p = front.crbegin(); p != front.crend(); ++p)
                ribbon << *p + QPointF(d.x(), -d.y());
            const QColor colour = it->second->pen().color();
            painter->setPen(QPen(colour.darker(130), 1));
            painter->setBrush(colour.lighter(150));
            painter->drawPolygon(ribbon);
        }
    }

    void drawLabels(QCPPainter* painter) {
        const GraphSelection* selection = chart_.selection_;
        if (!selection)
            return;
        painter->setPen(Qt::black);
        const QFontMetrics metrics(painter->font());
        for (const auto& [s, graph] : chart_.graphs_) {
            if (!selection->marks[static_cast<std::size_t>(s)])
                continue;
            const QCPRange keys = graph->keyAxis()->range();
            auto data = graph->data();
            for (auto it = data->findBegin(keys.lower); it != data->findEnd(keys.upper); ++it) {
                const QPointF p = graph->coordsToPixels(it->key, it->value);
                const QString text = numberText(it->value);
                QRectF box(0, 0, metrics.horizontalAdvance(text) + 4, metrics.height());
                box.moveCenter(p - QPointF(0, metrics.height()));
                painter->setBrush(QColor(255, 255, 225));
                painter->drawRect(box);
                painter->drawText(box, Qt::AlignCenter, text);
            }
        }
    }

    GraphChart& chart_;
    bool labels_;
};

GraphChart::GraphChart(QCustomPlot& plot) : plot_(plot) {
    plot_.setInteractions(QCP::Interactions()); // zoom and drag are ours
    plot_.plotLayout()->insertRow(0);
    title_ = new QCPTextElement(&plot_, QString(), QFont(plot_.font().family(), 10, QFont::Bold));
    plot_.plotLayout()->addElement(0, 0, title_);
    plot_.legend->setVisible(true);
    // The legend stands right of the plot, at its top, so that it never hides a curve.
    auto* legendColumn = new QCPLayoutGrid;
    plot_.plotLayout()->addElement(1, 1, legendColumn);
    legendColumn->addElement(0, 0, plot_.legend);
    legendColumn->addElement(1, 0, new QCPLayoutElement(&plot_));
    legendColumn->setRowStretchFactor(0, 0.001);
    legendColumn->setMargins(QMargins(0, 6, 4, 0));
    plot_.plotLayout()->setColumnStretchFactor(1, 0.001);
    auto ticker = QSharedPointer<PeriodTicker>::create();
    ticker->setDateTimeFormat(QStringLiteral("hh:mm\ndd/MM/yy"));
    ticker->setDateTimeSpec(Qt::UTC);
    ticker_ = ticker;
    plot_.xAxis->setTicker(ticker_);
    plot_.xAxis->setRange(toKey(0), toKey(1));
    plot_.yAxis->setRange(0, 1);
    plot_.addLayer(QStringLiteral("depth"), plot_.layer(QStringLiteral("grid")),
                   QCustomPlot::limAbove);
    walls_ = new ChartDecoration(*this, QStringLiteral("depth"), false);
    labels_ = new ChartDecoration(*this, QStringLiteral("overlay"), true);
}

GraphChart::~GraphChart() = default;

void GraphChart::setContent(const GraphContent* content) {
    for (auto& [s, graph] : graphs_)
        plot_.removeGraph(graph);
    graphs_.clear();
    content_ = content;
    selection_ = nullptr;
}

void GraphChart::setTimeStep(double days) {
    static_cast<PeriodTicker*>(ticker_.data())->stepSeconds = days > 0 ? days * 86400.0 : 0;
}

void GraphChart::setTitle(const QString& title) {
    title_->setText(title);
}

QString GraphChart::title() const {
    return title_->text();
}

QStringList GraphChart::legendNames() const {
    QStringList names;
    for (int k = 0; k < plot_.legend->itemCount(); ++k) {
        if (auto* item = qobject_cast<QCPPlottableLegendItem*>(plot_.legend->item(k)))
            names << item->plottable()->name();
    }
    return names;
}

QCPGraph* GraphChart::graphOf(int series) const {
    const auto found = graphs_.find(series);
    return found == graphs_.end() ? nullptr : found->second;
}

void GraphChart::show(const GraphSelection& selection, const ChartLook& look) {
    selection_ = &selection;
    look_ = look;
    if (!content_)
        return;
    // Graphs for the active series only.
    for (auto it = graphs_.begin(); it != graphs_.end();) {
        if (!selection.isActive(it->first)) {
            plot_.removeGraph(it->second);
            it = graphs_.erase(it);
        } else {
            ++it;
        }
    }
    for (int s : selection.activeSeries()) {
        if (graphs_.count(s))
            continue;
        QCPGraph* graph = plot_.addGraph();
        const std::vector<GraphPoint> points = content_->points(s);
        QVector<double> keys, values;
        keys.reserve(static_cast<qsizetype>(points.size()));
        values.reserve(static_cast<qsizetype>(points.size()));
        for (const GraphPoint& p : points) {
            keys << toKey(p.x);
            values << p.y;
        }
        graph->setData(keys, values, true);
        graphs_.emplace(s, graph);
    }
    plot_.legend->clearItems();
    for (const auto& [s, graph] : graphs_) {
        graph->setName(seriesTitle(*content_, s, selection.titles));
        graph->setPen(
            QPen(colourOf(content_->colours[static_cast<std::size_t>(s)]), look.lineWidth));
        graph->setLineStyle(look.lines ? QCPGraph::lsLine : QCPGraph::lsStepLeft);
        graph->setScatterStyle(look.points ? QCPScatterStyle(QCPScatterStyle::ssSquare, 5)
                                           : QCPScatterStyle(QCPScatterStyle::ssNone));
        graph->addToLegend();
    }
    setTitle(selection.chartTitle);
    redraw();
}

AxisRange GraphChart::dataExtent(bool values) const {
    AxisRange r;
    bool any = false;
    for (const auto& [s, graph] : graphs_) {
        const GraphContent::Extent e = content_->extent(s);
        if (e.empty)
            continue;
        const AxisRange own = values ? AxisRange{e.minY, e.maxY} : AxisRange{e.minX, e.maxX};
        r = any ? AxisRange{std::min(r.min, own.min), std::max(r.max, own.max)} : own;
        any = true;
    }
    return r;
}

AxisRange GraphChart::valueShown() const {
    if (valueFixed || graphs_.empty())
        return valueLimits;
    AxisRange r = dataY();
    if (!(r.max > r.min))
        r = {r.min - 1, r.max + 1};
    return r;
}

AxisRange GraphChart::timeShown() const {
    if (timeFixed)
        return timeLimits;
    AxisRange r = dataX();
    if (graphs_.empty() || !(r.max > r.min))
        return timeLimits;
    return r;
}

void GraphChart::applyAxes() {
    const AxisRange v = valueShown();
    const AxisRange t = timeShown();
    if (v.max > v.min)
        plot_.yAxis->setRange(v.min, v.max);
    if (t.max > t.min)
        plot_.xAxis->setRange(toKey(t.min), toKey(t.max));
    // Before the first layout the plot rectangle has no size yet: judge by the chart's.
    const int width = std::max(plot_.axisRect()->width(), plot_.width() - 80);
    ticker_->setTickCount(std::max(2, width / 70));
}

void GraphChart::redraw() {
    applyAxes();
    plot_.replot();
}

GraphChart::Hit GraphChart::hitAt(const QPoint& pixel) const {
    for (const auto& [s, graph] : graphs_) {
        QVariant details;
        const double distance = graph->selectTest(pixel, false, &details);
        if (distance >= 0 && distance < plot_.selectionTolerance()) {
            const QCPDataSelection found = details.value<QCPDataSelection>();
            if (!found.isEmpty())
                return {s, found.dataRange().begin()};
        }
    }
    return {};
}

GraphPoint GraphChart::pointAt(const Hit& hit) const {
    const auto found = graphs_.find(hit.series);
    if (found == graphs_.end() || hit.point < 0 || hit.point >= found->second->dataCount())
        return {};
    const auto it = found->second->data()->at(hit.point);
    return {toDays(it->key), it->value};
}

PlotRect GraphChart::plotRect() const {
    const QRect r = plot_.axisRect()->rect();
    return {r.left(), r.top(), r.right(), r.bottom(), plot_.height()};
}

bool GraphChart::render(QPaintDevice& device) {
    QCPPainter painter;
    if (!painter.begin(&device))
        return false;
    const QRect page = painter.viewport();
    const int width = std::max(1, plot_.width());
    const int height = std::max(1, plot_.height());
    const double scale = std::min(static_cast<double>(page.width()) / width,
                                  static_cast<double>(page.height()) / height);
    painter.scale(scale, scale);
    plot_.toPainter(&painter, width, height);
    return painter.end();
}

void GraphChart::savePng(const QString& fileName) {
    OutputFile file(fileName);
    QImage image(std::max(1, plot_.width()), std::max(1, plot_.height()), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!render(image) || !image.save(&buffer, "PNG"))
        throw EFileWriteError(fileName, QStringLiteral("Изображение PNG не построено."));
    file.write(bytes);
    file.commit();
}

void GraphChart::savePdf(const QString& fileName) {
    OutputFile file(fileName);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool drawn = false;
    {
        QPdfWriter pdf(&buffer);
        pdf.setPageOrientation(QPageLayout::Landscape);
        pdf.setResolution(96);
        drawn = render(pdf); // the page is finished when the painter ends
    }
    if (!drawn || bytes.isEmpty())
        throw EFileWriteError(fileName, QStringLiteral("Страница PDF не построена."));
    file.write(bytes);
    file.commit();
}

} // namespace traxel
