#pragma once

#include "statistics/Dimensioning.h"
#include "statistics/ExportRequest.h"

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
};

// The state of a job's network: every entry and every bothway group dimensioned, in the
// order of their verdicts (the saturated, then those short by what they lack, then those
// that fit, those with too many, those without data), and their counts per verdict.
struct NetworkOverview {
    Dimensioning dimensioning;
    std::vector<OverviewRow> rows;
    std::array<int, overviewVerdicts.size()> counts{}; // in the order of overviewVerdicts
    // A line that tells why the table holds nothing to go by (a job without periods or
    // trunk groups, a span without a counted day); empty otherwise.
    QString note;

    const DimensionedGroup& group(const OverviewRow& row) const {
        return row.bothway ? dimensioning.bothway[row.index] : dimensioning.groups[row.index];
    }
    int count(Verdict verdict) const {
        return counts[static_cast<std::size_t>(verdictRank(verdict))];
    }
};

extern const QString noPeriodsNote;
extern const QString noTrunkGroupsNote;
extern const QString noCountedDayNote;

// Dimensions every entry and bothway group of the job over the request's span with its
// options (`request.trunkGroups` is not read). A job without periods or trunk groups gives
// an overview with its note and no row; a span or options the dimensioning refuses throw
// EExportRequestError; errors of the store propagate.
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
};
constexpr int overviewColumnCount = 14;
QString overviewHeading(OverviewColumn column);

// What a cell shows, and what it sorts by: its number when it has one (the verdict by its
// rank), else its text; a cell without a value sorts after every one with a value.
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
