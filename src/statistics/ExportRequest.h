#pragma once

#include "common/Errors.h"
#include "common/Prompts.h"
#include "statistics/Workbook.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace traxel {

// The four exports of the statistics window.
enum class ExportKind {
    Table,            // "БД -> Таблица": every output period of one trunk group
    BusyHourEveryDay, // "Определение ЧНН", "За каждые сутки периода"
    BusyHourWholePeriod, // "Определение ЧНН", "За весь период"
    Bothway,             // "ЧНН для BW TKG"
    Dimensioning,        // "Расчёт СЛ": circuits needed by Erlang B
};

// The targets of dimensioning: the losses allowed at the normal and at the high load, the
// share of spare circuits beyond the need that is still fine, and the share of a day its
// stored periods must cover for it to count.
struct DimensioningOptions {
    double gosNormal = 0.01;
    double gosHigh = 0.07;
    double spare = 0.2;
    double minCoverage = 0.9;
};

// What an export is asked for, as plain values: the window builds it from its controls,
// traxel-cli from its options. Positions count from 0 as in the window's lists.
struct ExportRequest {
    int measIdx = 0;    // the job (its Meas row)
    int fromPeriod = 0; // span of the job's recording periods, both ends included
    int toPeriod = 0;
    // Ticked positions in the trunk group list of the export's tab (the table export
    // takes the first): the job's trunk group entries, or the bothway list for Bothway.
    std::vector<int> trunkGroups;
    std::vector<int> parameters; // ticked positions of the tab's parameter list
    int analysedParameter = 0;   // 0 occupancy (OCC), 1 conversation occupancy (COCC)
    QString caption;             // the caption memo's lines joined without separators
    DimensioningOptions dimensioning;
};

// Called while an export runs: a status text and a position out of a maximum.
using ExportProgress = std::function<void(const QString& status, int position, int maximum)>;

// The progress window's two texts: reading the stored data, then making the workbook.
extern const QString loadingStatusText;
extern const QString formingStatusText;
// The box text of a span whose first recording period comes after its last.
extern const QString wrongPeriodText;

// A sheet whose generator failed: the generator's box text ("Процедура ...") and the
// error. The sheet stays as far as it got and the run went on.
struct SheetFault {
    int sheet = 0; // 1-based position in the workbook
    QString sheetName;
    QString routine;
    QString error;
};

// What an export made: the workbook, with every sheet that could be made, and what
// went wrong on the way.
struct ExportOutcome {
    Workbook workbook;
    std::vector<SheetFault> sheetFaults;
    // The run's own box text when an error stopped the run, with the error.
    QString runFault;
    QString runError;
    // What the export found, in a line for its window (the days dimensioning counted).
    QString summary;

    bool stopped() const { return !runFault.isEmpty(); }
    bool complete() const { return sheetFaults.empty() && !stopped(); }

    // Runs one sheet's generator: an error becomes a SheetFault and the run goes on.
    void generateSheet(int sheet, const QString& routine, const std::function<void()>& generate);
    // Runs the whole export: an error ends it and becomes the run's fault.
    void run(const QString& routine, const std::function<void()>& body);
};

// A request that cannot be exported, with the box the window shows for it.
struct RequestFault {
    QString text;
    QString caption;
    MessageIcon icon = MessageIcon::None;
};

// A request the export refuses; the text is that of the window's box.
class EExportRequestError : public AppError {
public:
    using AppError::AppError;
};

// The items of the parameter list of an export's tab.
int parameterCount(ExportKind kind);

// The checks of the export's Create button, in its order (the table export: the period;
// the busy hour of every day or of the period: the selection, then the period; the
// bothway export: the period, then the selection), then those no list of the window
// lets through but a script may: a job without periods or trunk groups and positions
// beyond the lists. Dimensioning: the selection, the period, then its options. Nothing when
// the request can be exported.
std::optional<RequestFault> checkExportRequest(ExportKind kind, const ExportRequest& request,
                                               int periodCount, int trunkGroupCount);

} // namespace traxel
