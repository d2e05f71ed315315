#pragma once

#include "statistics/ExportRequest.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace traxel {

class Progress;
class Prompts;
class TDataModule1;
class WorkbookViewer;

// Where the windows' workbooks go: a new file in `folder` (the user's documents folder
// unless a caller or a test says otherwise), opened by `viewer` (none: only written).
struct WorkbookDestination {
    QString folder;
    WorkbookViewer* viewer = nullptr;
    std::function<QDateTime()> now; // the moment that names the file; empty: the clock
};

// The box at the end of an export whose every sheet was written; without a program
// that opened the workbook, its text says only that, and its detail where the file lies.
extern const QString exportSucceededText;
extern const QString exportSucceededCaption;
extern const QString exportWrittenNotOpenedText;

// What became of a workbook: its file, or why it could not be written.
struct DeliveredWorkbook {
    QString path;       // empty when the file could not be written
    QString writeError; // the text of that error
    bool opened = false;
};

// What a workbook file's name says it holds: the kind of export and the job's number,
// "ЧНН-100" (the kind alone when the job has no number to give): "Таблица", "ЧНН",
// "ЧНН_период", "ЧНН_двунапр", "Расчёт_СЛ".
QString workbookSubject(ExportKind kind, std::optional<long long> job);

// Writes the workbook as a new file of `destination` (its folder made when missing), its
// name telling `subject` (workbookFileName), and opens it there.
DeliveredWorkbook deliverWorkbook(const Workbook& book, const WorkbookDestination& destination,
                                  const ExportProgress& progress = {}, const QString& subject = {});

// Tells the user how an export went, in this order: each failed sheet's box
// ("Исключение", the generator's text, no icon); then the run's own box when an error
// stopped the run (error icon); otherwise, when the file could not be written, an error
// box that says so; otherwise the success box when every sheet was written, or a box
// that names the incomplete sheets. Every box after the sheets' names the file in its
// detail text, and says where it lies when no program opened it.
void tellExportOutcome(const ExportOutcome& outcome, const DeliveredWorkbook& delivered,
                       Prompts& prompts);

// What a Create button does with the request its window built: the checks (a refused
// request gets its box and nothing starts), then the export and the writing of the file
// with the progress window shown, then the boxes of tellExportOutcome once the progress
// window is closed. Returns the outcome's summary (empty when nothing ran).
QString runExportAndTell(ExportKind kind, TDataModule1& dataModule, const ExportRequest& request,
                         int periodCount, int trunkGroupCount,
                         const WorkbookDestination& destination, Prompts& prompts,
                         Progress& progress);

} // namespace traxel
