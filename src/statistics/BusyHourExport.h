#pragma once

#include "statistics/ExportRequest.h"

namespace traxel {

class TDataModule1;

// The box texts of the busy-hour exports' sheet generators and of their run.
extern const QString everyDaySheetRoutine;    // a day's sheet
extern const QString wholePeriodSheetRoutine; // the sheet over the whole period
extern const QString busyHourRunRoutine;

// Busy hour for every day: one sheet per recording period of the span, in period order
// and named by its date, with the busy hour of every ticked trunk group entry on that
// day (`request.trunkGroups`: positions in the job's trunk group entries; parameters 0 to
// 14 of the "Определение ЧНН" list). Outgoing entries form the first section of a sheet,
// incoming ones the second, in the first one's columns. A sheet's failure is kept in the
// outcome and the run goes on with the next day. Throws EExportRequestError for a request
// checkExportRequest refuses.
ExportOutcome exportBusyHourEveryDay(TDataModule1& dataModule, const ExportRequest& request,
                                     const ExportProgress& progress = {});

// Busy hour over the whole period: one sheet (it keeps the name the workbook gave it)
// with one busy hour per ticked entry over all periods of the span, titled with the two
// period texts of the window's lists.
ExportOutcome exportBusyHourWholePeriod(TDataModule1& dataModule, const ExportRequest& request,
                                        const ExportProgress& progress = {});

// The ticked positions of a request in list order, each once.
std::vector<int> inListOrder(std::vector<int> positions);

} // namespace traxel
