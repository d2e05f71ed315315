#pragma once

#include "common/DateTime.h"
#include "intake/SaveReport.h"

#include <QString>
#include <functional>
#include <optional>

namespace traxel {

// What is deleted, relative to a selection of job, recording period and output period.
enum class DeletionLevel {
    OutputPeriod = 0,    // one start time of a recording period, every trunk group
    RecordingPeriod = 1, // a recording period with all its counters
    Job = 2,             // a job with everything below it, and its exchange's names
                         // when no other job of the exchange remains
};

// Rows removed, per table.
using DeletionCounts = SaveCounts;

struct DeletionTarget {
    int measIdx = 0;
    // The recording period of the two lower levels; 0 when the job has none.
    int recPrdIdx = 0;
    // The start of the output period; none when there is no row to take it from.
    std::optional<TDateTime> strOutTime;
};

// The target of a deletion from the keys of what was chosen: the job, the recording period
// of the two lower levels (none: 0) and the start of the output period, when there is one.
// The deletion dialog and the command line both build theirs here.
DeletionTarget deletionTarget(int measIdx, std::optional<int> recPrdIdx = std::nullopt,
                              std::optional<TDateTime> strOutTime = std::nullopt);
// The lowest level `target` names: an output period when it has a start, a recording
// period when it has one, else the job.
DeletionLevel lowestLevel(const DeletionTarget& target);

struct DeletionOutcome {
    DeletionLevel reached = DeletionLevel::OutputPeriod; // the highest level that ran
    DeletionCounts removed;
};

// Deletes at `level` and, when that leaves its parent empty, at the next level up without
// asking again: an output period whose recording period then has no counter row left in
// either data table takes the recording period with it, and the last recording period of
// a job takes the job. The whole cascade is one transaction: when an error (or the end of
// the program) stops it, nothing of it is deleted, so that no job is left without
// recording periods; the error propagates. For every table emptied `progress` gets the
// rows as its range, a text and the rows deleted so far, and it is closed when a level
// ends, also by an error. `goingUp`, when given, is called after a level whose deletion
// leaves its parent empty, before the next level up runs (with the level that ended).
//
// It reads and deletes by key, a batch of rows at a time, and opens, filters or moves no
// table object: tables a window shows keep their filters, and count their rows again.
DeletionOutcome deleteStoredData(TDataModule1& dataModule, DeletionLevel level,
                                 const DeletionTarget& target, Progress& progress,
                                 const std::function<void(DeletionLevel)>& goingUp = {});

// Texts of the confirmation and of the progress window.
QString deletionQuestionCaption(); // "Подтверждение запроса на удаление"
QString outputPeriodDeletionQuestion(TDateTime recDate, TDateTime strOutTime, TDateTime endOutTime);
QString recordingPeriodDeletionQuestion(TDateTime recDate, TDateTime startRecTime,
                                        TDateTime endRecTime);
QString jobDeletionQuestion(int seqNbr, TDateTime date);

} // namespace traxel
