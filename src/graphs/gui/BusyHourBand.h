#pragma once

#include "graphs/GraphLoad.h"

#include <QString>
#include <vector>

class QCustomPlot;

namespace traxel {

class GraphSelection;
class Prompts;
class TDataModule1;

// The chart menu's item that marks the time-consistent busy hour.
extern const QString busyHourBandAction;

// What the graph window knows of the chart it shows from the database.
struct BusyHourBandSource {
    TDataModule1* dataModule = nullptr; // none: the report in memory
    int measIdx = 0;
    std::vector<GraphPeriod> days; // the recording periods the chart shows
    const GraphSelection* selection = nullptr;
};

// Marks on `plot` the time-consistent busy hour of the entry shown in mode A (one trunk
// group, several parameters) as a shaded band on every day, in place of an earlier mark;
// otherwise tells the user through `prompts` why there is none.
void markTimeConsistentBusyHour(QCustomPlot& plot, const BusyHourBandSource& source,
                                Prompts& prompts);

// The recording periods the chart loads for the date lists' positions `from` and `to`:
// from the first one dated as `from` while the date is not after that of `to`; none for a
// position outside the lists.
std::vector<GraphPeriod> shownPeriods(const std::vector<GraphPeriod>& periods, int from, int to);

} // namespace traxel
