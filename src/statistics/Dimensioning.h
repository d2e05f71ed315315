#pragma once

#include "common/DateTime.h"
#include "statistics/ExportRequest.h"
#include "statistics/LoadTimeline.h"
#include "store/Catalogue.h"
#include "store/TrunkGroupEntries.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace traxel {

class TDataModule1;

// An hour of traffic: the moving hour that starts at `start` (minutes of the day).
struct HourLoad {
    int start = 0;
    double erlangs = 0;
};

// The normal and the high load are the means of the busiest 30 and 5 days.
constexpr int normalLoadDays = 30;
constexpr int highLoadDays = 5;
// The mean of the `count` greatest values (all of them when fewer); values not empty.
double meanOfHighest(std::vector<double> values, int count);

enum class Verdict { NoData, Fits, Under, Over, Saturated };
QString verdictKey(Verdict verdict); // "fits", "under", "over", "saturated", "no data"
QString verdictText(Verdict verdict); // "в норме", "не хватает", "избыток", ...
// The colour a verdict is shown in (0xRRGGBB) in the workbook, the overview and its page:
// light red for too few circuits or saturated, light yellow for too many, white else.
std::uint32_t verdictColour(Verdict verdict);

// Where the installed circuits come from: TrunksCfgd of the names, or the greatest AVLB.
enum class TrunksSource { Configured, Available };

// What a result is to be read with; each is told in words in the workbook.
enum class DimensioningFlag {
    CarriedAboveAvailable, // a period carried more than its available circuits
    Outage,                // a counted day's peak hour had fewer circuits than installed
    FewDays,               // fewer than 30 counted days: an estimate
    ExcludedDays,          // days of the span left out
    UnusableValues,        // periods left out for an OCC or AVLB that is no traffic
    NoCircuits,            // no circuits installed or available, and no traffic
};
QString flagKey(DimensioningFlag flag);  // "carried_above_available", ...
QString flagText(DimensioningFlag flag); // its words in the workbook

// A counted day's peak hour with its offered traffic (nothing when saturated).
struct DailyPeak {
    TDateTime date = 0;
    HourWindow hour;
    std::optional<double> offered;
    bool saturated = false;
};

// The measured grade of service over the time-consistent busy hours of the counted days,
// and the loss Erlang B predicts for the installed circuits at the offered normal load.
struct MeasuredService {
    std::optional<double> congestion; // CONG / CALLATT
    std::optional<double> overflow;   // OFFDATG / CALLATT
    std::optional<double> predictedLoss;
};

// What dimensioning finds for one trunk group entry or bothway group. A value it could
// not find is left empty; the offered loads and the trunks needed are also empty when the
// group is saturated (`loads()` then still holds).
struct DimensionedGroup {
    int position = 0; // the entry, or the position in the bothway list
    QString name;
    bool incoming = false;
    bool bothway = false;
    std::optional<int> periodMinutes;
    std::vector<MeasuredDay> days;     // every date of the span
    std::vector<DailyPeak> dailyPeaks; // of the counted days
    std::optional<HourLoad> tcbh;
    std::optional<double> adph;
    std::optional<double> normal; // carried
    std::optional<double> high;
    std::optional<int> trunks; // installed
    TrunksSource trunksSource = TrunksSource::Available;
    std::optional<double> offeredNormal;
    std::optional<double> offeredHigh;
    std::optional<int> trunksNeeded;
    Verdict verdict = Verdict::NoData;
    std::optional<MeasuredService> measured; // outgoing entries and bothway groups
    std::vector<DimensioningFlag> flags;

    bool loads() const { return normal.has_value(); }
    int countedDays() const { return static_cast<int>(dailyPeaks.size()); }
    bool flagged(DimensioningFlag flag) const;
};

// The loads, installed and needed circuits, verdict and flags of a group's measures.
// `configuredTrunks` is TrunksCfgd (0 when not set).
void assessGroup(TimelineMeasures measures, int configuredTrunks, bool measuresService,
                 const DimensioningOptions& options, DimensionedGroup& group);

// The dates recording periods `from` to `to` of `periods` lie on: from the first
// recording date to the last, and the day after when one of them runs past midnight.
int datesInSpan(const std::vector<StoredRecordingPeriod>& periods, int from, int to);

// Dimensioning of a job over a span of its recording periods.
struct Dimensioning {
    DimensioningOptions options;
    int fromPeriod = 0; // the span's recording periods
    int toPeriod = 0;
    std::vector<TDateTime> days;           // every date the span's periods lie on
    std::vector<DimensionedGroup> groups;  // the chosen entries in entry order
    std::vector<DimensionedGroup> bothway; // every bothway group with both directions
};

// The job's trunk group entries as the graph window lists them (outgoing first).
std::vector<TrunkGroupEntry> dimensioningEntries(TDataModule1& dataModule, int measIdx);

// `request.trunkGroups` are positions among dimensioningEntries, `request.dimensioning`
// the options; a bothway group is assessed when both its directions are chosen. Throws
// EExportRequestError for a request checkExportRequest refuses; errors of the store propagate.
Dimensioning dimensionJob(TDataModule1& dataModule, const ExportRequest& request,
                          const ExportProgress& progress = {});

// A recording period of a span: its row, date and start.
struct SpanDay {
    int recPrdIdx = 0;
    TDateTime date = 0;
    TDateTime startRecTime = 0;
};

// The time-consistent busy hour of one entry over `days` by the rules of dimensioning
// (whole days only), read for that entry alone (the graph window marks it); nothing when
// no day counts.
std::optional<HourLoad> entryTimeConsistentBusyHour(TDataModule1& dataModule,
                                                    const TrunkGroupEntry& entry,
                                                    const std::vector<SpanDay>& days);

} // namespace traxel
