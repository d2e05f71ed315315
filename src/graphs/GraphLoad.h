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
// trunk group id within its job; an object without an entry is not drawn.
GraphContent loadGraphContent(const M_ORJ_List& ORJList, const M_Tkg_Mnem_List& TkgMnemList,
                              M_My_Palette& palette);

// A recording period of a stored job as the date lists show it (the catalogue's
// recordingPeriods).
using GraphPeriod = StoredRecordingPeriod;

// The chart's content of stored job `measIdx`: the job's trunk group entries, outgoing
// first, and the output periods of every recording period from the first one dated
// `from` while the date is not after `to` (`periods` in the order of the date index).
GraphContent loadGraphContent(TDataModule1& dataModule, int measIdx,
                              const std::vector<GraphPeriod>& periods, TDateTime from, TDateTime to,
                              M_My_Palette& palette);
// The same over the dates of `periods` at positions `fromPosition` to `toPosition` (the
// date lists' items); a position outside the list loads the entries without points.
GraphContent loadStoredJobContent(TDataModule1& dataModule, int measIdx,
                                  const std::vector<GraphPeriod>& periods, long long fromPosition,
                                  long long toPosition, M_My_Palette& palette);

} // namespace traxel
