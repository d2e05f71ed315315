#pragma once

#include "statistics/ExportRequest.h"

namespace traxel {

class TDataModule1;

// The box texts of the table export's generators and of its run.
extern const QString ogTableRoutine;
extern const QString incTableRoutine;
extern const QString tableRunRoutine;

// Every stored output period of one trunk group (`request.trunkGroups` front: a position
// in the job's trunk group entries) over the span of recording periods: one sheet per
// period, named by its date, one row per output period, one column per ticked parameter
// (an incoming group only those up to "% Ответов"). Each sheet's failure is kept in the
// outcome and the run goes on; an error outside the sheets stops the run. Throws
// EExportRequestError for a request checkExportRequest refuses.
ExportOutcome exportTrunkGroupTable(TDataModule1& dataModule, const ExportRequest& request,
                                    const ExportProgress& progress = {});

} // namespace traxel
