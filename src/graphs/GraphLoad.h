#pragma once

#include "graphs/GraphContent.h"
#include "report/Model.h"

#include <vector>

namespace traxel {

class Table;
class TDataModule1;

// The chart's content of a report in memory. Entries: for each job, the outgoing trunk
// groups of its recording period with the most of them (the earliest on a tie), then
// the same for the incoming ones. Every object's output periods go to the entry of its
// trunk group id within its job; an object without an entry is not drawn.
GraphContent loadGraphContent(const M_ORJ_List& ORJList, const M_Tkg_Mnem_List& TkgMnemList,
                              M_My_Palette& palette);

// A recording period of a stored job as the date lists show it.
struct GraphPeriod {
    int recPrdIdx = 0;
    TDateTime recDate = 0;
};
// The rows of `tblRecPrd` in its current order and under its filter; leaves the table on
// its first row.
std::vector<GraphPeriod> readGraphPeriods(Table& tblRecPrd);

// Opens Objects in the order of the index "ObjectId" by job and trunk group id (part of
// the schema), which the graph window reads by; the table stays open with it selected.
void ensureObjectIdIndex(Table& tblObjects);

// The chart's content of stored job `measIdx`: the job's trunk group entries, outgoing
// first, and the output periods of every recording period from the first one dated
// `from` while the date is not after `to` (`periods` in the order of the date index).
// Leaves tblObjects filtered to the job and tblTKGMnem to its exchange.
GraphContent loadGraphContent(TDataModule1& dataModule, int measIdx,
                              const std::vector<GraphPeriod>& periods, TDateTime from, TDateTime to,
                              M_My_Palette& palette);

} // namespace traxel
