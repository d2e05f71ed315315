#pragma once

#include "common/DateTime.h"
#include "statistics/BusyHour.h"
#include "store/TrunkGroupEntries.h"

#include <QString>
#include <QStringList>
#include <span>
#include <vector>

namespace traxel {

class Progress;
class Prompts;
class TDataModule1;
class Workbook;
class Worksheet;

// One recording period of the span an export covers.
struct SpanPeriod {
    int recPrdIdx = 0;
    TDateTime recDate = 0;
    TDateTime startRecTime = 0;
    TDateTime endRecTime = 0;
};

// What the busy-hour exports of one direction take: the span's periods in list order, the
// ticked trunk group entries in list order, the ticked parameter positions (0 to 14) in
// list order, the analysed parameter and the caption (the memo's lines joined).
struct BusyHourSelection {
    std::vector<SpanPeriod> periods;
    std::vector<TrunkGroupEntry> trunkGroups;
    std::vector<int> parameters;
    AnalysedParameter analysed = AnalysedParameter::Occupancy;
    QString caption;
};

// Sheets an export could not finish (their names), after each was told in its box.
struct ExportFaults {
    QStringList incompleteSheets;
    bool stopped = false; // the run itself failed and stopped
};

// Busy hour for every day: one sheet per period of the span, from sheet 1 on (sheets are
// added behind the last one as needed), each named by its date, with the busy hour of
// every ticked entry on that day. A failure while a sheet is written is told in the box
// "Исключение" and the run goes on with the next day.
void writeBusyHourPerDay(Workbook& book, TDataModule1& dataModule,
                         const BusyHourSelection& selection, Prompts& prompts, Progress& progress,
                         ExportFaults& faults);

// Busy hour over the whole period: sheet 1 (it keeps its name) with one busy hour per
// ticked entry over all periods of the span. A failure ends the sheet with the box
// "Исключение".
void writeBusyHourOverPeriod(Workbook& book, TDataModule1& dataModule,
                             const BusyHourSelection& selection, const QString& fromText,
                             const QString& toText, Prompts& prompts, Progress& progress,
                             ExportFaults& faults);

} // namespace traxel
