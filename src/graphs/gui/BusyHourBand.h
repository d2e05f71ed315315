#pragma once

#include "graphs/GraphLoad.h"

#include <QString>
#include <vector>

class QCustomPlot;

namespace traxel {

class Prompts;
class TDataModule1;

// The chart menu's items that mark the time-consistent busy hour and take the mark away.
extern const QString busyHourBandAction;
extern const QString removeBusyHourBandAction;

// What the chart shows from the database, as it was loaded: the job and the recording
// periods of the content, and the one trunk group entry its active series belong to.
struct BusyHourBandSource {
    TDataModule1* dataModule = nullptr; // none: the report in memory
    int measIdx = 0;
    std::vector<GraphPeriod> days; // the recording periods the content was loaded for
    int entry = -1;                // -1: no trunk group, or several, shown
};

// Why the band cannot be marked for `source` (the greyed menu item's hint); empty when
// it can.
QString busyHourBandUnavailable(const BusyHourBandSource& source);

// Marks on `plot` the time-consistent busy hour of the shown entry as a shaded band on
// every day, in place of an earlier mark; tells the user through `prompts` when the entry
// has no whole hour. Nothing when the band is unavailable.
void markTimeConsistentBusyHour(QCustomPlot& plot, const BusyHourBandSource& source,
                                Prompts& prompts);
// Takes the band and its caption off `plot` (not redrawn); false when there was none.
bool removeBusyHourBand(QCustomPlot& plot);
bool hasBusyHourBand(const QCustomPlot& plot);

// The recording periods the chart loads for the date lists' positions `from` and `to`:
// from the first one dated as `from` while the date is not after that of `to`; none for a
// position outside the lists.
std::vector<GraphPeriod> shownPeriods(const std::vector<GraphPeriod>& periods, int from, int to);

} // namespace traxel
