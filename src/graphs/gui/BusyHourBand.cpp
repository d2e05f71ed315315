#include "graphs/gui/BusyHourBand.h"

#include "common/Prompts.h"
#include "graphs/gui/GraphChart.h"
#include "statistics/Dimensioning.h"
#include "store/Columns.h"
#include "store/TrunkGroupEntries.h"

#include <qcustomplot.h>

namespace traxel {

const QString busyHourBandAction = QStringLiteral("Отметить ЧНН (TCBH)");
const QString removeBusyHourBandAction = QStringLiteral("Убрать отметку ЧНН");

namespace {

const char* const bandProperty = "traxelBusyHourBand";
const QString bandCaption = QStringLiteral(" ЧНН ");

} // namespace

bool removeBusyHourBand(QCustomPlot& plot) {
    bool removed = false;
    for (int i = plot.itemCount() - 1; i >= 0; --i) {
        if (plot.item(i)->property(bandProperty).toBool()) {
            plot.removeItem(i);
            removed = true;
        }
    }
    return removed;
}

bool hasBusyHourBand(const QCustomPlot& plot) {
    for (int i = 0; i < plot.itemCount(); ++i)
        if (plot.item(i)->property(bandProperty).toBool())
            return true;
    return false;
}

QString busyHourBandUnavailable(const BusyHourBandSource& source) {
    if (!source.dataModule)
        return QStringLiteral("ЧНН отмечается на графиках из базы данных");
    if (source.entry < 0)
        return QStringLiteral("ЧНН отмечается, когда показана одна транкгруппа");
    return QString();
}

std::vector<GraphPeriod> shownPeriods(const std::vector<GraphPeriod>& periods, int fromPosition,
                                      int toPosition) {
    const auto size = static_cast<int>(periods.size());
    if (fromPosition < 0 || toPosition < 0 || fromPosition >= size || toPosition >= size)
        return {};
    const TDateTime from = periods[static_cast<std::size_t>(fromPosition)].recDate;
    const TDateTime to = periods[static_cast<std::size_t>(toPosition)].recDate;
    std::size_t at = 0;
    while (at < periods.size() && periods[at].recDate != from)
        ++at;
    std::vector<GraphPeriod> shown;
    for (; at < periods.size() && periods[at].recDate <= to; ++at)
        shown.push_back(periods[at]);
    return shown;
}

void markTimeConsistentBusyHour(QCustomPlot& plot, const BusyHourBandSource& source,
                                Prompts& prompts) {
    if (!busyHourBandUnavailable(source).isEmpty())
        return;
    removeBusyHourBand(plot);
    plot.replot();
    const std::vector<TrunkGroupEntry> entries = jobTrunkGroupEntries(
        *source.dataModule, source.measIdx, idx::ObjectId, TrunkGroupEntryOrder::DirectionsApart);
    const int shown = source.entry;
    if (shown >= static_cast<int>(entries.size()))
        return;
    std::vector<SpanDay> days;
    for (const GraphPeriod& period : source.days)
        days.push_back({period.recPrdIdx, period.recDate, period.startRecTime});
    const std::optional<HourLoad> busy = entryTimeConsistentBusyHour(
        *source.dataModule, entries[static_cast<std::size_t>(shown)], days);
    if (!busy) {
        prompts.message(QStringLiteral("У транкгруппы %1 за показанный период нет ни одних "
                                       "полных суток: ЧНН не определить.")
                            .arg(chartEntryText(entries[static_cast<std::size_t>(shown)])),
                        bandCaption, MessageIcon::Information);
        return;
    }
    const QColor fill(255, 170, 60, 70);
    std::optional<TDateTime> banded; // one band a date, however many periods it has
    for (const SpanDay& day : days) {
        if (banded == day.date)
            continue;
        banded = day.date;
        auto* band = new QCPItemRect(&plot);
        band->setProperty(bandProperty, true);
        band->setLayer(QStringLiteral("grid"));
        band->setPen(Qt::NoPen);
        band->setBrush(fill);
        for (QCPItemPosition* corner : {band->topLeft, band->bottomRight}) {
            corner->setTypeX(QCPItemPosition::ptPlotCoords);
            corner->setTypeY(QCPItemPosition::ptAxisRectRatio);
        }
        const double start = day.date + busy->start / (24.0 * 60);
        band->topLeft->setCoords(GraphChart::toKey(start), 0);
        band->bottomRight->setCoords(GraphChart::toKey(start + 1.0 / 24), 1);
    }
    auto* label = new QCPItemText(&plot);
    label->setProperty(bandProperty, true);
    label->position->setType(QCPItemPosition::ptAxisRectRatio);
    label->position->setCoords(0.01, 0.01);
    label->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setText(QStringLiteral("ЧНН (TCBH) %1: %2:%3, %4 Эрл")
                       .arg(chartEntryText(entries[static_cast<std::size_t>(shown)]))
                       .arg(busy->start / 60)
                       .arg(busy->start % 60, 2, 10, QChar(u'0'))
                       .arg(busy->erlangs, 0, 'f', 2));
    plot.replot();
}

} // namespace traxel
