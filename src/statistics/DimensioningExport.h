#pragma once

#include "statistics/Dimensioning.h"
#include "statistics/ExportRequest.h"

namespace traxel {

class TDataModule1;

// The box text of a dimensioning run that an error stopped.
extern const QString dimensioningRunRoutine;

// The three sheets of dimensioning under `title` and the options: "Итог", the counts per
// verdict and the groups short of circuits; "Расчёт СЛ", one row per entry and then one per
// bothway group; "Пики по дням", each group's daily peaks, the days left out marked. `book`
// holds one empty sheet on entry.
void writeDimensioningSheets(Workbook& book, const Dimensioning& dimensioning, const QString& title,
                             const ExportProgress& progress = {});

// How many days the groups counted: "28", or "от 26 до 28" when they differ.
QString countedDaysText(const Dimensioning& dimensioning);

// The title of the sheets: the job and the span.
QString dimensioningTitle(TDataModule1& dataModule, const ExportRequest& request);

// The statistics window's "Расчёт СЛ" workbook, as the other exports make theirs.
ExportOutcome exportDimensioning(TDataModule1& dataModule, const ExportRequest& request,
                                 const ExportProgress& progress = {});

} // namespace traxel
