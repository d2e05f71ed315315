#pragma once

#include "statistics/ExportRequest.h"
#include "statistics/StatisticsLists.h"

#include <functional>

namespace traxel {

class TDataModule1;

// The box text of the bothway export's run: three lines.
extern const QString bothwayRunRoutine;

// A box the export shows on its way and goes on: text, caption, icon.
using ExportNotice =
    std::function<void(const QString& text, const QString& caption, MessageIcon icon)>;

// Busy hour of bothway trunk groups: three sheets "Исх.", "Вх.", "Двунапр.", the busy
// hour chosen by the outgoing component, by the incoming one, and by their sum.
// `request.trunkGroups` are positions in `bothwayList` (the window's bothway list, as
// bothwayTrunkGroups makes it of the job's entries); parameters 0 to 15 of the
// "ЧНН для BW TKG" list. An object of the list that the job does not hold is told through
// `notice` once for each day and direction, and that direction stays empty for the day.
// An error stops the run with what was written; the outcome keeps it. Throws
// EExportRequestError for a request checkExportRequest refuses.
ExportOutcome exportBothwayBusyHour(TDataModule1& dataModule, const ExportRequest& request,
                                    const MTkgList& bothwayList,
                                    const ExportProgress& progress = {},
                                    const ExportNotice& notice = {});

} // namespace traxel
