#include "intake/SaveReport.h"

#include "common/Progress.h"
#include "common/Prompts.h"
#include "intake/MissingTkgMnemonics.h"
#include "intake/SaveSummary.h"
#include "store/BothDirectionMarks.h"
#include "store/Catalogue.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/Schema.h"
#include "store/StoredOutputPeriods.h"
#include "store/TableRowWriter.h"

#include <QStringList>
#include <QVariantList>
#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace traxel {

namespace {

// An exchange's names are stored all at once: any row of it means they are there.
const QStringList tkgMnemExchangeKey{col::MSTID};

constexpr int tableCount = 7;

// The seven tables in the order a save opens them, and the order it closes them in.
class SaveTables {
public:
    explicit SaveTables(TDataModule1& dm)
        : openOrder_{&dm.tblRecPrd,  &dm.tblObjects,  &dm.tblOGData, &dm.tblINCData,
                     &dm.tblTKGMnem, &dm.tblExchName, &dm.tblMeas},
          closeOrder_{&dm.tblExchName, &dm.tblTKGMnem, &dm.tblMeas,   &dm.tblRecPrd,
                      &dm.tblObjects,  &dm.tblOGData,  &dm.tblINCData} {}

    // Closes what is still open when an error ends the save; a row being appended is
    // dropped with its table.
    ~SaveTables() {
        if (closed_)
            return;
        for (Table* table : closeOrder_) {
            try {
                table->close();
            } catch (...) {
                // Already leaving with an error of its own.
            }
        }
    }
    SaveTables(const SaveTables&) = delete;
    SaveTables& operator=(const SaveTables&) = delete;

    void open(Progress& progress) {
        for (Table* table : openOrder_) {
            table->open();
            progress.step();
        }
    }
    void close(Progress& progress) {
        progress.setStatusText(QStringLiteral("Закрытие базы данных..."));
        progress.setRange(tableCount);
        progress.setPosition(0);
        for (Table* table : closeOrder_) {
            table->close();
            progress.step();
        }
        closed_ = true;
    }

private:
    std::array<Table*, tableCount> openOrder_;
    std::array<Table*, tableCount> closeOrder_;
    bool closed_ = false;
};

// Makes the row with these key values current, appending it (filled by `fill`) when
// there is none. Returns whether it appended.
template <class Fill>
bool locateOrAppend(Table& table, const QStringList& keyFields, const QVariantList& keyValues,
                    const Fill& fill) {
    if (table.locate(keyFields, keyValues))
        return false;
    table.append();
    fill(table);
    table.post();
    return true;
}

// The columns of the counter rows, as the writers are made for them: those both directions
// have, then the outgoing ones.
const QStringList incomingColumns{col::RecPrdIdx,  col::ObjIdx, col::StrOutTime,
                                  col::EndOutTime, col::AVLB,   col::OCC,
                                  col::COCC,       col::SEIZ,   col::ANSW};
const QStringList outgoingColumns =
    incomingColumns + QStringList{col::THRSW, col::CALLATT, col::CONG, col::OFFDATG};
const QStringList namesColumns{col::MSTID, col::TkgID, col::TkgMnem};

// The counters both directions have, in the order of the columns above. Occupancies are
// stored as the floats widened.
template <class Block>
void setSharedCounters(TableRowWriter& row, int recPrdIdx, int objIdx, const Block& block) {
    row.setInteger(0, recPrdIdx);
    row.setInteger(1, objIdx);
    row.setTime(2, block.StrOutTime);
    row.setTime(3, block.EndOutTime);
    row.setInteger(4, block.AVLB);
    row.setReal(5, static_cast<double>(block.OCC));
    row.setReal(6, static_cast<double>(block.COCC));
    row.setInteger(7, block.SEIZ);
    row.setInteger(8, block.ANSW);
}

void setCounters(TableRowWriter& row, int recPrdIdx, int objIdx, const M_INC_Value_Block& block) {
    setSharedCounters(row, recPrdIdx, objIdx, block);
}

void setCounters(TableRowWriter& row, int recPrdIdx, int objIdx, const M_OG_Value_Block& block) {
    setSharedCounters(row, recPrdIdx, objIdx, block);
    row.setInteger(9, block.THRSW);
    row.setInteger(10, block.CALLATT);
    row.setInteger(11, block.CONG);
    row.setInteger(12, block.OFFDATG);
}

class ReportSaver {
public:
    ReportSaver(TDataModule1& dm, const M_Tkg_Mnem_List& TkgMnemList, Progress& progress,
                MarksOfJobsMadeAtEnd& marks)
        : dm_(dm), names_(TkgMnemList), progress_(progress), marks_(marks) {}

    // Saves one recording period of `job`; the periods of a job come one after another.
    void savePeriod(const M_ORJ& job, const M_Record_Period& period) {
        if (&job != job_) {
            endJob();
            beginJob(job);
        }
        savePeriod(measIdx_, period);
    }

    // Ends the last job: its exchange's names.
    void endJob() {
        if (job_)
            saveNames(job_->MSTID, names_);
        job_ = nullptr;
    }

    // Writes what the writers hold and counts the rows they stored.
    void finish() {
        counts.ogData = static_cast<int>(ogRows_.flush());
        counts.incData = static_cast<int>(incRows_.flush());
        counts.tkgMnem = static_cast<int>(nameRows_.flush());
    }

    SaveCounts counts;
    RepeatedTimes repeated;

private:
    void beginJob(const M_ORJ& job) {
        job_ = &job;
        Table& tblMeas = dm_.tblMeas;
        counts.meas +=
            locateOrAppend(tblMeas, key::Meas, {job.SeqNbr, job.Date, job.MSTID}, [&](Table& t) {
                t.setFieldValue(col::SeqNbr, job.SeqNbr);
                t.setFieldValue(col::Date, job.Date);
                t.setFieldValue(col::MSTID, job.MSTID);
            });
        counts.exchName +=
            locateOrAppend(dm_.tblExchName, key::ExchName, {job.MSTID}, [&](Table& t) {
                t.setFieldValue(col::MSTID, job.MSTID);
                t.setFieldValue(col::ExchName, job.MSTID);
            });
        measIdx_ = tblMeas.asInteger(col::MeasIdx);
        marks_.addJob(measIdx_);
        // The job's trunk group rows are read once: the ones missing are appended without a
        // search (nothing else writes while the save holds the write lock).
        objectRows_.clear();
        for (const StoredObject& object : dm_.catalogue().objects(measIdx_))
            objectRows_.emplace(object.objId, object.objIdx);
    }

    void savePeriod(int measIdx, const M_Record_Period& period) {
        Table& tblRecPrd = dm_.tblRecPrd;
        const bool appended = locateOrAppend(
            tblRecPrd, key::RecPrd, {measIdx, period.RecDate, period.StartRecTime}, [&](Table& t) {
                t.setFieldValue(col::MeasIdx, measIdx);
                t.setFieldValue(col::RecDate, period.RecDate);
                t.setFieldValue(col::StartRecTime, period.StartRecTime);
                t.setFieldValue(col::EndRecTime, period.EndRecTime);
            });
        counts.recPrd += appended;
        // A period stored before may have rows of this save still held by the writers (a
        // report may list it twice): they must be written before its stored rows are read.
        if (!appended) {
            ogRows_.flush();
            incRows_.flush();
        }
        const int recPrdIdx = tblRecPrd.asInteger(col::RecPrdIdx);
        saveObjects(measIdx, recPrdIdx, period, period.OGObjects, false, ogRows_);
        saveObjects(measIdx, recPrdIdx, period, period.INCObjects, true, incRows_);
    }

    // A block whose start is not after every one before it repeats a time of the period (a
    // clock put back repeats an hour): when it was not stored, it is counted.
    void countRepeated(const M_Record_Period& period, TDateTime StrOutTime) {
        ++repeated.rows;
        const std::pair<TDateTime, TDateTime> time{period.RecDate, StrOutTime};
        auto& times = repeated.times;
        if (std::find(times.begin(), times.end(), time) == times.end())
            times.push_back(time);
    }

    template <class Block>
    void saveObjects(int measIdx, int recPrdIdx, const M_Record_Period& period,
                     const M_Object_List<Block>& objects, bool incoming, TableRowWriter& rows) {
        for (const M_Object<Block>& object : objects) {
            const int objIdx = objectRow(measIdx, object.ObjID, incoming);
            // Which output periods of this group and period are stored already: one query,
            // the same answers as locating each row by its key.
            StoredOutputPeriods& stored = incoming ? storedINC_ : storedOG_;
            stored.read(recPrdIdx, objIdx);
            std::optional<TDateTime> latest;
            for (const Block& block : object.ValueBlocks) {
                const TDateTime start = block.StrOutTime;
                if (stored.takeIfMissing(block.StrOutTime)) {
                    setCounters(rows, recPrdIdx, objIdx, block);
                    rows.addRow();
                } else if (latest && start <= *latest) {
                    countRepeated(period, start);
                }
                latest = std::max(latest.value_or(start), start);
                progress_.step();
            }
        }
    }

    // The ObjIdx of the job's row for the trunk group, appended when there is none (the
    // job's rows are known from the start of the job).
    int objectRow(int measIdx, std::int32_t ObjID, bool incoming) {
        const auto [it, added] = objectRows_.try_emplace(ObjID, 0);
        if (!added)
            return it->second;
        Table& tblObjects = dm_.tblObjects;
        tblObjects.append();
        tblObjects.setFieldValue(col::MeasIdx, measIdx);
        tblObjects.setFieldValue(col::ObjID, ObjID);
        tblObjects.setFieldValue(col::OgOrInc, incoming);
        tblObjects.post();
        ++counts.objects;
        it->second = tblObjects.asInteger(col::ObjIdx);
        return it->second;
    }

    // The names go in only for an exchange that has none yet. A list holding an id twice
    // (a file listing it twice, or a retry after a half-read file) would otherwise stop
    // at the unique key half-way and leave that exchange with part of its names for
    // good: the first name of an id wins, as it does when names are looked up in memory.
    void saveNames(const QString& mstid, const M_Tkg_Mnem_List& TkgMnemList) {
        if (TkgMnemList.empty())
            return;
        // Another job of the same exchange may have written its names in this save.
        nameRows_.flush();
        if (dm_.tblTKGMnem.locate(tkgMnemExchangeKey, {mstid}))
            return;
        const QVariant exchange(mstid);
        std::unordered_set<std::int32_t> stored;
        for (const M_Tkg_Mnem& entry : TkgMnemList) {
            if (!stored.insert(entry.TkgID).second)
                continue;
            nameRows_.setValue(0, exchange);
            nameRows_.setInteger(1, entry.TkgID);
            nameRows_.setValue(2, entry.TkgMnem);
            nameRows_.addRow();
        }
    }

    TDataModule1& dm_;
    const M_Tkg_Mnem_List& names_;
    Progress& progress_;
    MarksOfJobsMadeAtEnd& marks_;
    const M_ORJ* job_ = nullptr; // the job being saved
    int measIdx_ = 0;            // and its Meas row
    std::unordered_map<std::int32_t, int> objectRows_;
    StoredOutputPeriods storedOG_{dm_.database(), tbl::OGData};
    StoredOutputPeriods storedINC_{dm_.database(), tbl::INCData};
    // The rows of the three tables a report brings many of, bound by position. Members, so
    // that an error on its way leaves what they hold written before the marks are made.
    TableRowWriter ogRows_{dm_.database(), *findTableDef(tbl::OGData), outgoingColumns};
    TableRowWriter incRows_{dm_.database(), *findTableDef(tbl::INCData), incomingColumns};
    TableRowWriter nameRows_{dm_.database(), *findTableDef(tbl::TKGMNEM), namesColumns};
};

// Hands each recording period of a report with its job to the function it is given, the
// periods of a job one after another.
using PeriodWalk = std::function<void(const ReportPeriodReader::PeriodHandler&)>;

SaveCounts saveInTransaction(TDataModule1& dm, const M_ORJ_List& ORJList,
                             const M_Tkg_Mnem_List& TkgMnemList,
                             const std::function<std::size_t(const M_ORJ&)>& valueBlocks,
                             const PeriodWalk& walkPeriods, Progress& progress,
                             RepeatedTimes* repeated) {
    WriteTransaction transaction(dm.database(), OnError::KeepWritten);
    SaveTables tables(dm);
    tables.open(progress);

    // One step per counter row.
    for (const M_ORJ& job : ORJList) {
        progress.setStatusText(QStringLiteral("Обрабатываются данные для SEQNBR=") +
                               QString::number(job.SeqNbr) + QStringLiteral("..."));
        progress.setRange(progress.range() + static_cast<int>(valueBlocks(job)));
    }
    progress.setPosition(0);

    // Made after the transaction and so ended before it: the marks are made also when an
    // error stops the save and what was written is kept.
    MarksOfJobsMadeAtEnd marks(dm.database());
    ReportSaver saver(dm, TkgMnemList, progress, marks);
    walkPeriods(
        [&](const M_ORJ& job, const M_Record_Period& period) { saver.savePeriod(job, period); });
    saver.endJob();
    saver.finish();
    tables.close(progress);
    marks.finish();
    transaction.commit();
    if (repeated)
        *repeated = saver.repeated;
    return saver.counts;
}

std::size_t valueBlocksOf(const M_ORJ& job) {
    std::size_t blocks = 0;
    for (const M_Record_Period& period : job.RecPeriods)
        blocks += period.valueBlockCount();
    return blocks;
}

void walkModel(const M_ORJ_List& ORJList, const ReportPeriodReader::PeriodHandler& handler) {
    for (const M_ORJ& job : ORJList)
        for (const M_Record_Period& period : job.RecPeriods)
            handler(job, period);
}

void startSave(Progress& progress) {
    progress.setRange(tableCount);
    progress.setPosition(0);
    progress.setStatusText(QStringLiteral("Открывается база данных..."));
    progress.show();
}

} // namespace

QString saveSucceededText() {
    return QStringLiteral("Информация успешно помещена в базу данных");
}
QString saveSucceededCaption() {
    return QStringLiteral("Всё хорошо");
}

SaveCounts SaveReportToDatabase(TDataModule1& dataModule, const M_ORJ_List& ORJList,
                                const M_Tkg_Mnem_List& TkgMnemList, Progress& progress,
                                RepeatedTimes* repeated) {
    startSave(progress);
    const ProgressScope closing(progress);
    return saveInTransaction(
        dataModule, ORJList, TkgMnemList, valueBlocksOf,
        [&](const ReportPeriodReader::PeriodHandler& handler) { walkModel(ORJList, handler); },
        progress, repeated);
}

SaveCounts SaveReportToDatabase(TDataModule1& dataModule, OpenedReport& report, Progress& progress,
                                RepeatedTimes* repeated) {
    if (!report.periodsPending())
        return SaveReportToDatabase(dataModule, report.ORJList, report.TkgMnemList, progress,
                                    repeated);
    startSave(progress);
    const ProgressScope closing(progress);
    return saveInTransaction(
        dataModule, report.ORJList, report.TkgMnemList,
        [&](const M_ORJ& job) { return report.valueBlockCount(job); },
        [&](const ReportPeriodReader::PeriodHandler& handler) { report.decodePeriods(handler); },
        progress, repeated);
}

SaveCounts SaveReportAndTell(TDataModule1& dataModule, const M_ORJ_List& ORJList,
                             const M_Tkg_Mnem_List& TkgMnemList, const QString& reportFileName,
                             Progress& progress, Prompts& prompts) {
    RepeatedTimes repeated;
    SaveCounts counts = SaveReportToDatabase(dataModule, ORJList, TkgMnemList, progress, &repeated);
    const MissingTkgMnemResult names =
        OfferMissingTkgMnemonics(dataModule, ORJList, reportFileName, progress, prompts);
    counts.tkgMnem += names.added;
    QString details = saveDetailsText(counts, unnamedTrunkGroups(dataModule, ORJList));
    if (const QString added = missingTkgMnemResultText(names); !added.isEmpty())
        details += QChar(u'\n') + added;
    if (repeated.rows > 0)
        details += QChar(u'\n') + repeatedTimesText(repeated);
    prompts.messageWithDetail(saveSucceededText(), details, saveSucceededCaption(),
                              MessageIcon::Information);
    return counts;
}

} // namespace traxel
