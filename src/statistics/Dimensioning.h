#pragma once

#include "common/DateTime.h"
#include "statistics/ExportRequest.h"
#include "store/TrunkGroupEntries.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace traxel {

class TDataModule1;

// One stored output period of a trunk group on one day, in minutes of the day.
struct LoadSample {
    int start = 0;
    int end = 0;
    double erlangs = 0; // OCC: the carried traffic
    std::int32_t AVLB = 0;
};

// An hour of traffic: the moving hour that starts at `start` (minutes of the day).
struct HourLoad {
    int start = 0;
    double erlangs = 0;
};

struct DailyPeak {
    TDateTime date = 0;
    HourLoad hour;
};

// Gathers a trunk group's days one by one (each day's samples in ascending start): the
// hour windows (the 60 / L output periods from each stored start on, all of them stored
// that day, none with a negative or non-finite OCC), each day's peak and the sums behind
// the time-consistent busy hour.
class HourlyLoad {
public:
    void addDay(TDateTime date, std::span<const LoadSample> samples);
    // Room for the peaks of `days` days, so that a long span's peaks take no spare room.
    void reserveDays(std::size_t days) { peaks_.reserve(days); }

    bool hasRows() const { return periodMinutes_.has_value(); }
    // L: the length of the first stored output period, in minutes.
    std::optional<int> periodMinutes() const { return periodMinutes_; }
    // The greatest AVLB.
    std::int32_t trunks() const { return trunks_; }
    const std::vector<DailyPeak>& dailyPeaks() const { return peaks_; }
    // The start whose windows have the greatest mean over the days they exist on (the
    // earliest on a tie); nothing without windows.
    std::optional<HourLoad> timeConsistentBusyHour() const;

private:
    struct StartSum { // 16 bytes: every group of a job keeps one per start of its day
        double sum = 0;
        int start = 0;
        int days = 0;
    };
    std::optional<int> periodMinutes_;
    std::int32_t trunks_ = 0;
    std::vector<DailyPeak> peaks_;
    std::vector<StartSum> sums_; // ascending start
};

enum class Verdict { NoData, Fits, Under, Over, Saturated };
QString verdictKey(Verdict verdict); // "fits", "under", "over", "saturated", "no data"
QString verdictText(Verdict verdict); // "в норме", "не хватает", "избыток", ...

// What dimensioning finds for one trunk group entry or bothway group. A value it could
// not find is left empty; an offered load or the trunks needed are also empty when the
// group is saturated (`loads()` then still holds).
struct DimensionedGroup {
    int position = 0; // the entry, or the position in the bothway list
    QString name;
    bool incoming = false;
    std::optional<int> periodMinutes;
    std::optional<int> trunks;
    std::vector<DailyPeak> dailyPeaks;
    std::optional<HourLoad> tcbh;
    std::optional<double> adph;
    std::optional<double> normal;
    std::optional<double> high;
    std::optional<double> offeredNormal;
    std::optional<double> offeredHigh;
    std::optional<int> trunksNeeded;
    Verdict verdict = Verdict::NoData;

    bool loads() const { return normal.has_value(); }
};

// The reference loads, offered loads, trunks needed and verdict of gathered traffic:
// ADPH the mean of the daily peaks, the normal load the mean of the 30 highest, the high
// load of the 5 highest.
void assessLoad(const HourlyLoad& load, const DimensioningOptions& options,
                DimensionedGroup& group);

// A bothway group's samples of one day: the start times stored in both directions, the
// traffic of both added, the greater AVLB, the outgoing end. Both in ascending start.
std::vector<LoadSample> bothwaySamples(std::span<const LoadSample> outgoing,
                                       std::span<const LoadSample> incoming);

// Dimensioning of a job over a span of its recording periods.
struct Dimensioning {
    std::vector<TDateTime> days;           // the span's recording dates
    std::vector<DimensionedGroup> groups;  // the chosen entries in entry order
    std::vector<DimensionedGroup> bothway; // every bothway group with both directions
};

// The job's trunk group entries as the graph window lists them (outgoing first).
std::vector<TrunkGroupEntry> dimensioningEntries(TDataModule1& dataModule, int measIdx);

// `request.trunkGroups` are positions among dimensioningEntries, `request.dimensioning`
// the options. Throws EExportRequestError for a request checkExportRequest refuses;
// errors of the store propagate.
Dimensioning dimensionJob(TDataModule1& dataModule, const ExportRequest& request,
                          const ExportProgress& progress = {});

// A recording period of a span: its row and date.
struct SpanDay {
    int recPrdIdx = 0;
    TDateTime date = 0;
};

// The time-consistent busy hour of one entry over `days`, read for that entry alone (the
// graph window marks it); nothing when it has no whole hour there.
std::optional<HourLoad> entryTimeConsistentBusyHour(TDataModule1& dataModule,
                                                    const TrunkGroupEntry& entry,
                                                    const std::vector<SpanDay>& days);

} // namespace traxel
