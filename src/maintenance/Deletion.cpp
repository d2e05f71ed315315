#include "maintenance/Deletion.h"

#include "common/Progress.h"
#include "common/TextForms.h"
#include "store/BothDirectionMarks.h"
#include "store/Catalogue.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/Filter.h"
#include "store/RowDeletion.h"

#include <algorithm>
#include <vector>

namespace traxel {

namespace {

// Deletes what `filter` selects of `table` with its own progress range and text.
int deleteRows(Database& db, const QString& table, const FilterCondition& filter,
               Progress& progress, const QString& text) {
    RowDeletion rows(db, table, filter);
    progress.setRange(static_cast<int>(rows.size()));
    progress.setPosition(0);
    progress.setStatusText(text);
    progress.show();
    return static_cast<int>(
        rows.run([&](std::size_t deleted) { progress.setPosition(static_cast<int>(deleted)); }));
}

// The same without a progress window: the few rows of one job or exchange.
int deleteRows(Database& db, const QString& table, const FilterCondition& filter) {
    return static_cast<int>(RowDeletion(db, table, filter).run());
}

class Deletion {
public:
    Deletion(Database& db, const DeletionTarget& target, Progress& progress,
             const std::function<void(DeletionLevel)>& goingUp)
        : db_(db), target_(target), progress_(progress), goingUp_(goingUp) {}

    DeletionOutcome run(DeletionLevel level) {
        WriteTransaction whole(db_, OnError::UndoAll);
        // A trigger run for every deleted counter row would cost more than the deletion:
        // the job's marks are made again once, inside the transaction.
        MarksOfJobsMadeAtEnd marks(db_);
        marks.addJob(target_.measIdx);
        DeletionOutcome outcome;
        outcome.reached = level;
        bool goOn = true;
        while (goOn) {
            if (level != outcome.reached && goingUp_)
                goingUp_(outcome.reached);
            outcome.reached = level;
            switch (level) {
            case DeletionLevel::OutputPeriod:
                goOn = outputPeriod();
                level = DeletionLevel::RecordingPeriod;
                break;
            case DeletionLevel::RecordingPeriod:
                goOn = recordingPeriod();
                level = DeletionLevel::Job;
                break;
            case DeletionLevel::Job:
                job();
                goOn = false;
                break;
            }
        }
        marks.finish();
        whole.commit();
        outcome.removed = removed_;
        return outcome;
    }

private:
    // The counter rows of a recording period that `filter` selects, one data table after
    // the other, each with its text.
    void deleteCounters(const FilterCondition& filter, const QString& ogText,
                        const QString& incText) {
        removed_.ogData += deleteRows(db_, tbl::OGData, filter, progress_, ogText);
        removed_.incData += deleteRows(db_, tbl::INCData, filter, progress_, incText);
    }

    // True when the recording period is left without counters and goes too.
    bool outputPeriod() {
        if (target_.strOutTime) {
            const ProgressScope shown(progress_); // however the level ends
            deleteCounters(
                FilterCondition::byPeriodAndStartTime(target_.recPrdIdx, *target_.strOutTime),
                QStringLiteral("Удаляются данные из таблицы OGData..."),
                QStringLiteral("Удаляются данные из таблицы INCData..."));
        }
        // Every trunk group of the period counts, whatever the explorer shows.
        const FilterCondition period = FilterCondition::byPeriod(target_.recPrdIdx);
        const Catalogue stored(db_);
        return !stored.hasRows(tbl::OGData, period) && !stored.hasRows(tbl::INCData, period);
    }

    // True when the job is left without recording periods and goes too.
    bool recordingPeriod() {
        const std::vector<StoredRecordingPeriod> periods =
            Catalogue(db_).recordingPeriods(target_.measIdx);
        const bool ofTheJob =
            std::any_of(periods.begin(), periods.end(), [&](const StoredRecordingPeriod& p) {
                return p.recPrdIdx == target_.recPrdIdx;
            });
        if (target_.recPrdIdx == 0 || !ofTheJob)
            return false;
        {
            const ProgressScope shown(progress_); // however the level ends
            const FilterCondition period = FilterCondition::byPeriod(target_.recPrdIdx);
            deleteCounters(period, QStringLiteral("Удаляются данные из таблицы OGData..."),
                           QStringLiteral("Удаляются данные из таблицы INCData..."));
            removed_.recPrd += deleteRows(db_, tbl::RecPrd, period);
        }
        return periods.size() == 1;
    }

    void job() {
        const std::optional<StoredJob> job = Catalogue(db_).job(target_.measIdx);
        if (!job)
            return;
        const FilterCondition ofJob = FilterCondition::byJob(target_.measIdx);
        {
            const ProgressScope shown(progress_); // however the level ends
            progress_.show();
            for (const StoredRecordingPeriod& p : Catalogue(db_).recordingPeriods(job->measIdx)) {
                const QString date = shortDateText(p.recDate) + QStringLiteral("...");
                deleteCounters(FilterCondition::byPeriod(p.recPrdIdx),
                               QStringLiteral("Удаляются данные из OGData за ") + date,
                               QStringLiteral("Удаляются данные из INCData за ") + date);
            }
            removed_.recPrd +=
                deleteRows(db_, tbl::RecPrd, ofJob, progress_,
                           QStringLiteral("Удаляются данные о периодах записи RecPrd..."));
            removed_.objects +=
                deleteRows(db_, tbl::Objects, ofJob, progress_,
                           QStringLiteral("Удаляются данные о транкгруппах из Objects.."));
            removed_.meas += deleteRows(db_, tbl::Meas, ofJob);
        }
        // The names stay while any job of the exchange is stored.
        const FilterCondition ofExchange = FilterCondition::byExchange(job->MSTID);
        if (Catalogue(db_).hasRows(tbl::Meas, ofExchange))
            return;
        removed_.tkgMnem += deleteRows(db_, tbl::TKGMNEM, ofExchange);
        removed_.exchName += deleteRows(db_, tbl::ExchName, ofExchange);
    }

    Database& db_;
    const DeletionTarget target_;
    Progress& progress_;
    const std::function<void(DeletionLevel)>& goingUp_;
    DeletionCounts removed_;
};

QString recordingTimesText(TDateTime date, TDateTime from, TDateTime to) {
    return QStringLiteral("все данные измерений \n за   ") + shortDateText(date) +
           QStringLiteral("   c ") + longTimeText(from) + QStringLiteral(" по ") +
           longTimeText(to) + QStringLiteral("  для всех транкгрупп?");
}

const QString questionStart = QStringLiteral("Вы уверены, что действительно хотите удалить ");

} // namespace

DeletionTarget deletionTarget(int measIdx, std::optional<int> recPrdIdx,
                              std::optional<TDateTime> strOutTime) {
    DeletionTarget target;
    target.measIdx = measIdx;
    target.recPrdIdx = recPrdIdx.value_or(0);
    target.strOutTime = strOutTime;
    return target;
}

DeletionLevel lowestLevel(const DeletionTarget& target) {
    if (target.strOutTime)
        return DeletionLevel::OutputPeriod;
    return target.recPrdIdx != 0 ? DeletionLevel::RecordingPeriod : DeletionLevel::Job;
}

DeletionOutcome deleteStoredData(TDataModule1& dataModule, DeletionLevel level,
                                 const DeletionTarget& target, Progress& progress,
                                 const std::function<void(DeletionLevel)>& goingUp) {
    return Deletion(dataModule.database(), target, progress, goingUp).run(level);
}

QString deletionQuestionCaption() {
    return QStringLiteral("Подтверждение запроса на удаление");
}

QString outputPeriodDeletionQuestion(TDateTime recDate, TDateTime strOutTime,
                                     TDateTime endOutTime) {
    return questionStart + recordingTimesText(recDate, strOutTime, endOutTime);
}

QString recordingPeriodDeletionQuestion(TDateTime recDate, TDateTime startRecTime,
                                        TDateTime endRecTime) {
    return questionStart + recordingTimesText(recDate, startRecTime, endRecTime);
}

QString jobDeletionQuestion(int seqNbr, TDateTime date) {
    return questionStart +
           QStringLiteral(
               "все данные, полученные \nпри выполнении задания на измерения с SEQNBR = ") +
           QString::number(seqNbr) + QStringLiteral(" от ") + shortDateText(date) +
           QStringLiteral("?");
}

} // namespace traxel
