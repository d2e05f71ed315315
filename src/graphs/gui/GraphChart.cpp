#include "graphs/gui/GraphChart.h"

#include "common/OutputFile.h"
#include "common/TextForms.h"

#include <QBuffer>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace traxel {

namespace {

// Two-line time labels at multiples of a step from midnight: the smallest usual step that
// is a multiple of the output period and keeps the labels, measured in the axis font,
// apart; the ticker's own steps when there is no period.
class PeriodTicker : public QCPAxisTickerDateTime {
public:
    explicit PeriodTicker(const QCPAxis& axis) : axis_(axis) {}

    double periodDays = 0;
    int pixelsUsed = -1; // the axis length the last step was chosen for

protected:
    double getTickStep(const QCPRange& range) override {
        if (!(periodDays > 0))
            return QCPAxisTickerDateTime::getTickStep(range);
        mDateStrategy = dsNone; // plain multiples of the step from the origin
        pixelsUsed = axis_.axisRect()->width();
        const double step = timeLabelStep(periodDays, range.size() / 86400.0, pixelsUsed,
                                          labelWidth(range) + labelGap);
        return step * 86400.0;
    }
    int getSubTickCount(double tickStep) override {
        return periodDays > 0 ? 0 : QCPAxisTickerDateTime::getSubTickCount(tickStep);
    }

private:
    static constexpr int labelGap = 8;

    // The widest line of the labels at both ends of the range.
    int labelWidth(const QCPRange& range) {
        const QFontMetrics metrics(axis_.tickLabelFont());
        int widest = 0;
        for (const double key : {range.lower, range.upper}) {
            const QString label = getTickLabel(key, QLocale(), QChar(u'g'), 0);
            for (const QString& line : label.split(QChar(u'\n')))
                widest = std::max(widest, metrics.horizontalAdvance(line));
        }
        return widest;
    }

    const QCPAxis& axis_;
};

// The height an element asks of its layout (QCustomPlot's own elements keep the question
// protected).
int minimumHeight(const QCPLayoutElement& element) {
    return element.minimumOuterSizeHint().height();
}

// The legend's last line when some active series do not fit: how many more there are,
// indented as the names are.
class LegendTail : public QCPAbstractLegendItem {
public:
    LegendTail(QCPLegend* legend, int leftOut)
        : QCPAbstractLegendItem(legend), text_(QStringLiteral("… и ещё %1").arg(leftOut)) {}

    const QString& text() const { return text_; }

    QSize minimumOuterSizeHint() const override {
        const QRect box = textBox();
        return {indent() + box.width() + mMargins.left() + mMargins.right(),
                box.height() + mMargins.top() + mMargins.bottom()};
    }

protected:
    void draw(QCPPainter* painter) override {
        painter->setFont(mFont);
        painter->setPen(QPen(mTextColor));
        painter->drawText(mRect.adjusted(indent(), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          text_);
    }

private:
    int indent() const {
        return mParentLegend->iconSize().width() + mParentLegend->iconTextPadding();
    }
    QRect textBox() const {
        return QFontMetrics(mFont).boundingRect(0, 0, 0, 0, Qt::TextDontClip, text_);
    }

    QString text_;
};

// Above this many shown points per pixel of the plot's width the lines lie so close that
// antialiasing shows nothing but costs as much again.
constexpr double antialiasedPointsPerPixel = 4;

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
    // Value labels too stay inside the plot: a label of a point beyond a zoomed value axis
    // would stand over the title.
    QRect clipRect() const override {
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
        const bool stairs = graph->lineStyle() == QCPGraph::lsStepRight;
        const QCPRange keys = graph->keyAxis()->range();
        auto data = graph->data();
        auto begin = data->findBegin(keys.lower);
        auto end = data->findEnd(keys.upper);
        for (auto it = begin; it != end; ++it) {
            const QPointF p = graph->coordsToPixels(it->key, it->value);
            if (stairs && !result.isEmpty())
                result << QPointF(result.last().x(), p.y());
            result << p;
        }
        return result;
    }

    void drawDepth(QCPPainter* painter) {
        if (chart_.look_.depth <= 0)
            return;
        const QRect r = chart_.plot_.axisRect()->rect();
        const QPoint d = depthPixels();
        // The back wall, transparent (the window's face shows through it), and the left
        // wall, grey and 3 pixels thick.
        painter->setPen(QPen(Qt::lightGray));
        painter->setBrush(Qt::NoBrush);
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
        chart_.labelBoxes_.clear();
        const GraphSelection* selection = chart_.selection_;
        if (!selection)
            return;
        painter->setPen(Qt::black);
        const QFontMetrics metrics(painter->font());
        const QRectF seen = clipRect();
        for (const auto& [s, graph] : chart_.graphs_) {
            if (!selection->marks[static_cast<std::size_t>(s)])
                continue;
            const QCPRange keys = graph->keyAxis()->range();
            auto data = graph->data();
            // A label is drawn only clear of the one drawn before it: many points close
            // together would otherwise smear into one another.
            QRectF before;
            for (auto it = data->findBegin(keys.lower); it != data->findEnd(keys.upper); ++it) {
                const QPointF p = graph->coordsToPixels(it->key, it->value);
                const QString text = numberText(it->value);
                QRectF box(0, 0, metrics.horizontalAdvance(text) + 4, metrics.height());
                box.moveCenter(p - QPointF(0, metrics.height()));
                if (!box.intersects(seen) || (!before.isNull() && box.intersects(before)))
                    continue;
                before = box;
                chart_.labelBoxes_.push_back(box.intersected(seen));
                painter->setBrush(QColor(255, 255, 225));
                painter->drawRect(box);
                painter->drawText(box, Qt::AlignCenter, text);
            }
        }
    }

    GraphChart& chart_;
    bool labels_;
};

GraphChart::GraphChart(QCustomPlot& plot, Use use) : plot_(plot), use_(use) {
    plot_.setInteractions(QCP::Interactions()); // zoom and drag are ours
    // The window's face colour behind the series, on screen and in every file alike (the
    // series colours are chosen to show on it).
    face_ = plot_.palette().color(QPalette::Window);
    plot_.setBackground(face_);
    plot_.legend->setBrush(Qt::NoBrush);
    plot_.plotLayout()->insertRow(0);
    title_ = new QCPTextElement(&plot_, QString(), QFont(plot_.font().family(), 10, QFont::Bold));
    plot_.plotLayout()->addElement(0, 0, title_);
    plot_.legend->setVisible(true);
    // The legend stands right of the plot, at its top, so that it never hides a curve.
    legendColumn_ = new QCPLayoutGrid;
    plot_.plotLayout()->addElement(1, 1, legendColumn_);
    legendColumn_->addElement(0, 0, plot_.legend);
    legendColumn_->addElement(1, 0, new QCPLayoutElement(&plot_));
    legendColumn_->setRowStretchFactor(0, 0.001);
    legendColumn_->setMargins(QMargins(0, 6, 4, 0));
    plot_.plotLayout()->setColumnStretchFactor(1, 0.001);
    auto ticker = QSharedPointer<PeriodTicker>::create(*plot_.xAxis);
    // The dates as the date lists and the readout write them.
    ticker->setDateTimeFormat(QStringLiteral("hh:mm\ndd.MM.yyyy"));
    ticker->setDateTimeSpec(Qt::UTC);
    ticker_ = ticker;
    plot_.xAxis->setTicker(ticker_);
    plot_.xAxis->setRange(toKey(0), toKey(1));
    plot_.yAxis->setRange(0, 1);
    plot_.addLayer(QStringLiteral("depth"), plot_.layer(QStringLiteral("grid")),
                   QCustomPlot::limAbove);
    walls_ = new ChartDecoration(*this, QStringLiteral("depth"), false);
    labels_ = new ChartDecoration(*this, QStringLiteral("overlay"), true);
    plainMargins_ = plot_.axisRect()->minimumMargins();
    afterLayout_ =
        QObject::connect(&plot_, &QCustomPlot::afterLayout, &plot_, [this] { fitLayout(); });
}

GraphChart::~GraphChart() {
    QObject::disconnect(afterLayout_);
    clearLegend();
}

void GraphChart::fitLayout() {
    if (fitting_)
        return;
    fitting_ = true;
    QCPAxisRect& rect = *plot_.axisRect();
    auto* ticker = static_cast<PeriodTicker*>(ticker_.data());
    // A few rounds at most: the margins and the time labels settle at once in practice.
    for (int round = 0; round < 3; ++round) {
        // The 3D depth lies inside the plot's own part of the chart: the front shrinks
        // so that the depth (a share of the front's size) fits right of it and above it.
        QMargins wanted = plainMargins_;
        const int d = look_.depth;
        if (d > 0) {
            const QRect outer = rect.outerRect();
            const QMargins m = rect.margins();
            const int width = outer.width() - m.left() - plainMargins_.right();
            const int height = outer.height() - m.bottom() - plainMargins_.top();
            wanted.setRight(plainMargins_.right() + std::max(0, width) * d / (100 + d));
            wanted.setTop(plainMargins_.top() + std::max(0, height) * d / (100 + d));
        }
        // Time labels chosen for another axis length are chosen again, a legend filled
        // for another height filled again.
        const bool labelsStale = ticker->periodDays > 0 && ticker->pixelsUsed != rect.width();
        const bool legendStale = legendRoom() != legendRoomUsed_;
        if (legendStale)
            fillLegend();
        if (wanted == rect.minimumMargins() && !labelsStale && !legendStale)
            break;
        rect.setMinimumMargins(wanted);
        for (auto phase : {QCPLayoutElement::upPreparation, QCPLayoutElement::upMargins,
                           QCPLayoutElement::upLayout})
            plot_.plotLayout()->update(phase);
    }
    fitting_ = false;
}

void GraphChart::setContent(const GraphContent* content) {
    clearLegend();
    for (auto& [s, graph] : graphs_)
        plot_.removeGraph(graph);
    graphs_.clear();
    content_ = content;
    selection_ = nullptr;
}

void GraphChart::setTimeStep(double days) {
    static_cast<PeriodTicker*>(ticker_.data())->periodDays = days > 0 ? days : 0;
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
        else if (auto* tail = dynamic_cast<const LegendTail*>(plot_.legend->item(k)))
            names << tail->text();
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
    // Graphs for the active series only; the legend is made again below.
    clearLegend();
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
    for (const auto& [s, graph] : graphs_) {
        graph->setValueAxis(onRightAxis(s) ? plot_.yAxis2 : plot_.yAxis);
        graph->setName(seriesTitle(*content_, s, selection.titles));
        graph->setPen(
            QPen(colourOf(content_->colours[static_cast<std::size_t>(s)]), look.lineWidth));
        // A point stands at the end of its output period: its stair runs over the period
        // from the point before, at its own value.
        graph->setLineStyle(look.lines ? QCPGraph::lsLine : QCPGraph::lsStepRight);
        graph->setScatterStyle(look.points ? QCPScatterStyle(QCPScatterStyle::ssSquare, 5)
                                           : QCPScatterStyle(QCPScatterStyle::ssNone));
    }
    setTitle(selection.chartTitle);
    fillLegend();
    redraw();
}

void GraphChart::clearLegend() {
    // Each QCPLegend::removeItem lays the whole legend out anew: the items go at once and
    // the emptied rows with them.
    QCPLegend& legend = *plot_.legend;
    for (int k = legend.elementCount() - 1; k >= 0; --k)
        delete legend.elementAt(k); // leaves its cell
    legend.simplify();
    legendRoomUsed_ = -1;
}

int GraphChart::legendRoom() const {
    const QCPLayoutGrid& layout = *plot_.plotLayout();
    const QCPLegend& legend = *plot_.legend;
    const auto heightOf = [](const QMargins& m) { return m.top() + m.bottom(); };
    return plot_.viewport().height() - heightOf(layout.margins()) - minimumHeight(*title_) -
           layout.rowSpacing() - heightOf(legendColumn_->margins()) - legendColumn_->rowSpacing() -
           heightOf(legend.margins());
}

void GraphChart::fillLegend() {
    clearLegend();
    QCPLegend& legend = *plot_.legend;
    const int room = legendRoom();
    const int spacing = legend.rowSpacing();
    // The items that fit, each with the spacing before it.
    std::vector<std::unique_ptr<QCPAbstractLegendItem>> items;
    std::vector<int> heights;
    int used = 0;
    for (const auto& [s, graph] : graphs_) {
        auto item = std::make_unique<QCPPlottableLegendItem>(&legend, graph);
        const int height = minimumHeight(*item) + (items.empty() ? 0 : spacing);
        if (used + height > room)
            break;
        used += height;
        heights.push_back(height);
        items.push_back(std::move(item));
    }
    // The others are told by a line of their own, for which some names may have to go;
    // the line stays even where nothing else fits, so that the legend never looks empty.
    if (items.size() < graphs_.size()) {
        const int tail = minimumHeight(LegendTail(&legend, 0));
        while (!items.empty() && used + spacing + tail > room) {
            used -= heights.back();
            heights.pop_back();
            items.pop_back();
        }
        const auto leftOut = static_cast<int>(graphs_.size() - items.size());
        items.push_back(std::make_unique<LegendTail>(&legend, leftOut));
    }
    for (auto& item : items)
        legend.addItem(item.release());
    legendRoomUsed_ = room;
}

bool GraphChart::onRightAxis(int s) const {
    return rightScale > 0 && content_ && perCircuitParameter(content_->seriesParam(s));
}

AxisRange GraphChart::dataExtent(bool values) const {
    AxisRange r;
    bool any = false;
    for (const auto& [s, graph] : graphs_) {
        const GraphContent::Extent e = content_->extent(s);
        if (e.empty)
            continue;
        // Values in the left axis' units.
        const double scale = values && onRightAxis(s) ? rightScale : 1;
        const AxisRange own =
            values ? AxisRange{e.minY / scale, e.maxY / scale} : AxisRange{e.minX, e.maxX};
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
    const bool right = rightScale > 0 && anyActive();
    plot_.yAxis2->setVisible(right);
    if (right && v.max > v.min)
        plot_.yAxis2->setRange(v.min * rightScale, v.max * rightScale);
    if (t.max > t.min)
        plot_.xAxis->setRange(toKey(t.min), toKey(t.max));
    // Labels at multiples of their step from the midnight before the first point (steps
    // of several days count from that day).
    const AxisRange data = dataX();
    ticker_->setTickOrigin(anyActive() ? toKey(std::floor(data.min)) : 0.0);
    // The ticker's own steps, without an output period, and the antialiasing: judged by
    // the chart's width before the first layout.
    const int width = std::max(plot_.axisRect()->width(), plot_.width() - 80);
    ticker_->setTickCount(std::max(2, width / 70));
    chooseAntialiasing(width);
}

void GraphChart::chooseAntialiasing(int plotWidth) {
    const QCPRange keys = plot_.xAxis->range();
    double shown = 0;
    for (const auto& [s, graph] : graphs_) {
        const auto data = graph->data();
        shown += static_cast<double>(data->findEnd(keys.upper) - data->findBegin(keys.lower));
    }
    const bool dense = shown > antialiasedPointsPerPixel * std::max(1, plotWidth);
    plot_.setNotAntialiasedElement(QCP::aePlottables, dense);
    plot_.setNotAntialiasedElement(QCP::aeScatters, dense);
}

bool GraphChart::antialiased() const {
    return !plot_.notAntialiasedElements().testFlag(QCP::aePlottables);
}

void GraphChart::redraw() {
    applyAxes();
    if (use_ == Use::Window)
        plot_.replot();
}

GraphChart::Hit GraphChart::hitAt(const QPoint& pixel) const {
    for (const auto& [s, graph] : graphs_) {
        const double distance = graph->selectTest(pixel, false, nullptr);
        if (distance < 0 || distance >= plot_.selectionTolerance() || graph->dataCount() == 0)
            continue;
        return {s, pointUnder(*graph, pixel)};
    }
    return {};
}

int GraphChart::pointUnder(const QCPGraph& graph, const QPoint& pixel) const {
    const auto data = graph.data();
    const double key = graph.keyAxis()->pixelToCoord(pixel.x());
    const int count = graph.dataCount();
    int index = 0;
    if (look_.lines) {
        // A line's segment is read as the last point at or before the pointer's time;
        // before the first point, the first.
        const auto after =
            std::upper_bound(data->constBegin(), data->constEnd(), key,
                             [](double k, const QCPGraphData& point) { return k < point.key; });
        index = std::max(0, static_cast<int>(after - data->constBegin()) - 1);
    } else {
        // A stair is the period that ends at the first point at or after the pointer's
        // time, and so is the riser to it; after the last point, the last.
        const auto at =
            std::lower_bound(data->constBegin(), data->constEnd(), key,
                             [](const QCPGraphData& point, double k) { return point.key < k; });
        index = std::min(count - 1, static_cast<int>(at - data->constBegin()));
    }
    // A shown point marker under the pointer is that point's own.
    if (look_.points) {
        constexpr double markerReach = 4; // pixels from the marker's centre
        for (const int k : {index - 1, index, index + 1}) {
            if (k < 0)
                continue;
            if (k >= graph.dataCount())
                continue;
            const auto point = data->at(k);
            const QPointF centre = graph.coordsToPixels(point->key, point->value);
            if (std::abs(centre.x() - pixel.x()) <= markerReach &&
                std::abs(centre.y() - pixel.y()) <= markerReach)
                return k;
        }
    }
    return index;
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

void GraphChart::paintInto(QCPPainter& painter, const QRect& area) {
    const int width = std::max(1, plot_.width());
    const int height = std::max(1, plot_.height());
    const double scale = std::min(static_cast<double>(area.width()) / width,
                                  static_cast<double>(area.height()) / height);
    painter.save();
    painter.translate(area.left() + (area.width() - width * scale) / 2, area.top());
    painter.scale(scale, scale);
    plot_.toPainter(&painter, width, height);
    painter.restore();
}

bool GraphChart::render(QPaintDevice& device) {
    QCPPainter painter;
    if (!painter.begin(&device))
        return false;
    const QRect page = painter.viewport();
    paintInto(painter, QRect(0, 0, page.width(), page.height()));
    return painter.end();
}

bool GraphChart::renderPage(QPaintDevice& device, const QString& heading) {
    QCPPainter painter;
    if (!painter.begin(&device))
        return false;
    const QRect page(0, 0, painter.viewport().width(), painter.viewport().height());
    painter.fillRect(page, Qt::white);
    QRect area = page;
    if (!heading.isEmpty()) {
        // A line of about a fortieth of the page's height, bold, as the chart's own title.
        QFont font(plot_.font().family());
        font.setBold(true);
        font.setPixelSize(std::max(8, page.height() / 40));
        painter.setFont(font);
        painter.setPen(Qt::black);
        const int line = QFontMetrics(font, &device).height();
        const QRect headingBox(0, line / 2, page.width(), line);
        painter.drawText(headingBox, Qt::AlignCenter | Qt::TextSingleLine, heading);
        area.setTop(headingBox.bottom() + line / 2);
    }
    // White behind the series on paper too: no window grey.
    plot_.setBackground(Qt::white);
    paintInto(painter, area);
    plot_.setBackground(face_);
    return painter.end();
}

void GraphChart::savePng(const QString& fileName) {
    OutputFile file(fileName);
    // Premultiplied, as Qt draws fastest: on plain ARGB32 every span of a line is
    // converted there and back, handed out to threads piece by piece.
    QImage image(std::max(1, plot_.width()), std::max(1, plot_.height()),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!render(image) || !image.save(&buffer, "PNG"))
        throw EFileWriteError(fileName, QStringLiteral("Изображение PNG не построено."));
    file.write(bytes);
    file.commit();
}

void GraphChart::savePdf(const QString& fileName, const QString& heading) {
    OutputFile file(fileName);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool drawn = false;
    {
        QPdfWriter pdf(&buffer);
        pdf.setPageOrientation(QPageLayout::Landscape);
        pdf.setResolution(96);
        drawn = renderPage(pdf, heading); // the page is finished when the painter ends
    }
    if (!drawn || bytes.isEmpty())
        throw EFileWriteError(fileName, QStringLiteral("Страница PDF не построена."));
    file.write(bytes);
    file.commit();
}

} // namespace traxel
