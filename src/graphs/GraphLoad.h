#pragma once

#include "graphs/GraphContent.h"
#include "report/Model.h"
#include "store/Catalogue.h"

#include <vector>

namespace traxel {

class TDataModule1;

// The chart's content of a report in memory. Entries: for each job, the outgoing trunk
// groups of its recording period with the most of them (the earliest on a tie), then
// the same for the incoming ones. Every object's output periods go to the entry of its
// trunk group id within its job; an object without an entry is not drawn. The content
// reads the counters where the report holds them: the report must outlive it.
GraphContent loadGraphContent(const M_ORJ_List& ORJList, const M_Tkg_Mnem_List& TkgMnemList,
                              M_My_Palette& palette);
GraphContent loadGraphContent(M_ORJ_List&&, const M_Tkg_Mnem_List&, M_My_Palette&) = delete;

// A recording period of a stored job as the date lists show it (the catalogue's
// recordingPeriods).
using GraphPeriod = StoredRecordingPeriod;

// The chart's layout of stored job `measIdx` without reading a counter: the job's trunk
// group entries, outgoing first, with their series, colours and the time step, over every
// recording period from the first one dated `from` while the date is not after `to`
// (`periods` in the order of the date index). An entry's points are read from those
// periods when a series of it first becomes active (GraphContent::loadSeries) and kept.
GraphContent loadGraphLayout(TDataModule1& dataModule, int measIdx,
                             const std::vector<GraphPeriod>& periods, TDateTime from, TDateTime to,
                             M_My_Palette& palette);
// The same with the points of every entry read.
GraphContent loadGraphContent(TDataModule1& dataModule, int measIdx,
                              const std::vector<GraphPeriod>& periods, TDateTime from, TDateTime to,
                              M_My_Palette& palette);
// The layout over the dates of `periods` at positions `fromPosition` to `toPosition` (the
// date lists' items); a position outside the list gives the entries without points.
GraphContent loadStoredJobContent(TDataModule1& dataModule, int measIdx,
                                  const std::vector<GraphPeriod>& periods, long long fromPosition,
                                  long long toPosition, M_My_Palette& palette);

} // namespace traxel
