#pragma once

#include "statistics/Dimensioning.h"
#include "statistics/ExportRequest.h"
#include "statistics/Forecast.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace traxel {

class TDataModule1;

// The verdicts in the order the overview lists them: what needs action first.
constexpr std::array<Verdict, 5> overviewVerdicts = {Verdict::Saturated, Verdict::Under,
                                                     Verdict::Fits, Verdict::Over, Verdict::NoData};
// The place of a verdict in that order.
int verdictRank(Verdict verdict);

// One row of the overview: a trunk group entry or a bothway group of the dimensioning.
struct OverviewRow {
    bool bothway = false;
    std::size_t index = 0;             // into Dimensioning::groups or ::bothway
    std::optional<double> utilisation; // the carried TCBH load over the installed circuits
    std::optional<int> shortfall;      // circuits needed less those installed
    // The group's forecast over the jobs of its exchange: a position in
    // NetworkOverview::forecastRows (and in the forecast's groups, then its bothway ones).
    std::optional<std::size_t> forecast;
};

// The state of a job's network: every entry and every bothway group dimensioned, in the
// order of their verdicts (the saturated, then those short by what they lack, then those
// that fit, the soonest to run out first, those with too many, those without data), and
// their counts per verdict. With them the forecast of every group over the jobs of the
// job's exchange: its growth and the day its circuits run out.
struct NetworkOverview {
    Dimensioning dimensioning;
    std::vector<OverviewRow> rows;
    ExchangeForecast forecast;
    std::vector<ForecastRow> forecastRows;             // forecastRows(forecast)
    std::array<int, overviewVerdicts.size()> counts{}; // in the order of overviewVerdicts
    // A line that tells why the table holds nothing to go by (a job without periods or
    // trunk groups, a span without a counted day); empty otherwise.
    QString note;

    const DimensionedGroup& group(const OverviewRow& row) const {
        return row.bothway ? dimensioning.bothway[row.index] : dimensioning.groups[row.index];
    }
    // The forecast of a row's group; nothing when the forecast does not hold it.
    const ForecastRow* forecastRow(const OverviewRow& row) const {
        return row.forecast ? &forecastRows[*row.forecast] : nullptr;
    }
    const GroupForecast* groupForecast(const OverviewRow& row) const;
    int count(Verdict verdict) const {
        return counts[static_cast<std::size_t>(verdictRank(verdict))];
    }
};

extern const QString noPeriodsNote;
extern const QString noTrunkGroupsNote;
extern const QString noCountedDayNote;

// Dimensions every entry and bothway group of the job over the request's span with its
// options (`request.trunkGroups` is not read), and forecasts them over every job of its
// exchange (a job alone in it, overviewed over its whole span, is not dimensioned twice). A job
// without periods or trunk groups gives an overview with its note and no row; a span or options the
// dimensioning refuses throw EExportRequestError; errors of the store propagate.
NetworkOverview networkOverview(TDataModule1& dataModule, const ExportRequest& request,
                                const ExportProgress& progress = {});

// The columns of the overview's table, as the window and the report page show them.
enum class OverviewColumn {
    Name,
    Direction,
    Trunks,
    TrunksSource,
    TcbhLoad,
    Utilisation,
    OfferedNormal,
    OfferedHigh,
    TrunksNeeded,
    Shortfall,
    Verdict,
    Congestion,
    Flags,
    CountedDays,
    GrowthPerYear,
    Exhaustion,
};
constexpr int overviewColumnCount = 16;
QString overviewHeading(OverviewColumn column);

// What a cell shows, and what it sorts by: its number when it has one (the verdict by its
// rank, the growth as a share of the latest trend load, the exhaustion "уже сейчас" first,
// then by date, then the groups that do not run out, then those without a trend), else its
// text; a cell without a value sorts after every one with a value.
struct OverviewCell {
    QString text;
    std::optional<double> number;
};
OverviewCell overviewCell(const NetworkOverview& overview, const OverviewRow& row,
                          OverviewColumn column);

// "Исх.", "Вх." or "Двунапр."
QString overviewDirectionText(const DimensionedGroup& group);
// The flags in words, joined by "; ", a saturated group's reason first.
QString overviewRemarks(const DimensionedGroup& group);
// The options in words: losses, spare and coverage.
QString overviewOptionsText(const DimensioningOptions& options);

// The table as tab-separated text: the headings, then `rows` (positions in
// overview.rows) in their order, one line each.
QString overviewTableText(const NetworkOverview& overview, const std::vector<int>& rows);

} // namespace traxel
