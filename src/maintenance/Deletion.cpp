#include "maintenance/Deletion.h"

#include "common/Progress.h"
#include "common/TextForms.h"
#include "store/BothDirectionMarks.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/Filter.h"

#include <vector>

namespace traxel {

namespace {

// Opens the tables a deletion uses and, when it ends, closes again those that were closed,
// with filtering off, as every window leaves them.
class TablesInUse {
public:
    explicit TablesInUse(TDataModule1& dm) {
        for (Table* table : {&dm.tblMeas, &dm.tblRecPrd, &dm.tblObjects, &dm.tblOGData,
                             &dm.tblINCData, &dm.tblTKGMnem, &dm.tblExchName}) {
            if (table->active())
                continue;
            table->open();
            opened_.push_back(table);
        }
    }
    ~TablesInUse() {
        for (Table* table : opened_) {
            try {
                table->setFiltered(false);
                table->close();
            } catch (...) {
                table->close();
            }
        }
    }
    TablesInUse(const TablesInUse&) = delete;
    TablesInUse& operator=(const TablesInUse&) = delete;

private:
    std::vector<Table*> opened_;
};

void selectBy(Table& table, const FilterCondition& filter) {
    table.setFiltered(true);
    table.setFilter(filter);
}

// Deletes the selection of `table` with its own progress range and text.
int deleteRows(Table& table, Progress& progress, const QString& text) {
    progress.setRange(table.recordCount());
    progress.setPosition(0);
    progress.setStatusText(text);
    progress.show();
    return table.deleteAll([&progress] { progress.step(); });
}

class Deletion {
public:
    Deletion(TDataModule1& dm, const DeletionTarget& target, Progress& progress,
             const std::function<void(DeletionLevel)>& goingUp)
        : dm_(dm), target_(target), progress_(progress), goingUp_(goingUp) {}

    DeletionOutcome run(DeletionLevel level) {
        WriteTransaction whole(dm_.database(), OnError::UndoAll);
        // A trigger run for every deleted counter row would cost more than the deletion:
        // the job's marks are made again once, inside the transaction.
        MarksOfJobsMadeAtEnd marks(dm_.database());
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
    // True when the recording period is left without counters and goes too.
    bool outputPeriod() {
        {
            const ProgressScope shown(progress_); // however the level ends
            if (target_.strOutTime) {
                const FilterCondition filter =
                    FilterCondition::byPeriodAndStartTime(target_.recPrdIdx, *target_.strOutTime);
                selectBy(dm_.tblOGData, filter);
                removed_.ogData +=
                    deleteRows(dm_.tblOGData, progress_,
                               QStringLiteral("Удаляются данные из таблицы OGData..."));
                selectBy(dm_.tblINCData, filter);
                removed_.incData +=
                    deleteRows(dm_.tblINCData, progress_,
                               QStringLiteral("Удаляются данные из таблицы INCData..."));
            }
        }
        // Every trunk group of the period counts, whatever the explorer shows.
        const FilterCondition period = FilterCondition::byPeriod(target_.recPrdIdx);
        selectBy(dm_.tblOGData, period);
        selectBy(dm_.tblINCData, period);
        return dm_.tblOGData.recordCount() == 0 && dm_.tblINCData.recordCount() == 0;
    }

    // True when the job is left without recording periods and goes too.
    bool recordingPeriod() {
        Table& recPrd = dm_.tblRecPrd;
        selectBy(recPrd, FilterCondition::byJob(target_.measIdx));
        if (target_.recPrdIdx == 0 ||
            !recPrd.locate({col::RecPrdIdx}, {QVariant(target_.recPrdIdx)}))
            return false;
        {
            const ProgressScope shown(progress_); // however the level ends
            const FilterCondition period = FilterCondition::byPeriod(target_.recPrdIdx);
            selectBy(dm_.tblOGData, period);
            removed_.ogData += deleteRows(dm_.tblOGData, progress_,
                                          QStringLiteral("Удаляются данные из таблицы OGData..."));
            selectBy(dm_.tblINCData, period);
            removed_.incData +=
                deleteRows(dm_.tblINCData, progress_,
                           QStringLiteral("Удаляются данные из таблицы INCData..."));
            recPrd.deleteRecord();
            ++removed_.recPrd;
        }
        return recPrd.recordCount() == 0;
    }

    void job() {
        Table& meas = dm_.tblMeas;
        if (!meas.locate({col::MeasIdx}, {QVariant(target_.measIdx)}))
            return;
        const QString mstid = meas.asString(col::MSTID);
        {
            const ProgressScope shown(progress_); // however the level ends
            progress_.show();
            Table& recPrd = dm_.tblRecPrd;
            selectBy(recPrd, FilterCondition::byJob(target_.measIdx));
            struct Period {
                int recPrdIdx;
                QString date;
            };
            std::vector<Period> periods;
            for (recPrd.first(); !recPrd.eof(); recPrd.next())
                periods.push_back({recPrd.asInteger(col::RecPrdIdx),
                                   shortDateText(recPrd.asDateTime(col::RecDate))});
            for (const Period& p : periods) {
                const FilterCondition filter = FilterCondition::byPeriod(p.recPrdIdx);
                selectBy(dm_.tblOGData, filter);
                removed_.ogData += deleteRows(dm_.tblOGData, progress_,
                                              QStringLiteral("Удаляются данные из OGData за ") +
                                                  p.date + QStringLiteral("..."));
                selectBy(dm_.tblINCData, filter);
                removed_.incData += deleteRows(dm_.tblINCData, progress_,
                                               QStringLiteral("Удаляются данные из INCData за ") +
                                                   p.date + QStringLiteral("..."));
            }
            removed_.recPrd += deleteRows(
                recPrd, progress_, QStringLiteral("Удаляются данные о периодах записи RecPrd..."));
            Table& objects = dm_.tblObjects;
            selectBy(objects, FilterCondition::byJob(target_.measIdx));
            removed_.objects += deleteRows(
                objects, progress_, QStringLiteral("Удаляются данные о транкгруппах из Objects.."));
            if (meas.locate({col::MeasIdx}, {QVariant(target_.measIdx)})) {
                meas.deleteRecord();
                ++removed_.meas;
            }
        }
        // The names stay while any job of the exchange is stored.
        if (meas.locate({col::MSTID}, {QVariant(mstid)}))
            return;
        selectBy(dm_.tblTKGMnem, FilterCondition::byExchange(mstid));
        removed_.tkgMnem += dm_.tblTKGMnem.deleteAll();
        selectBy(dm_.tblExchName, FilterCondition::byExchange(mstid));
        removed_.exchName += dm_.tblExchName.deleteAll();
    }

    TDataModule1& dm_;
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
    const TablesInUse tables(dataModule);
    return Deletion(dataModule, target, progress, goingUp).run(level);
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
