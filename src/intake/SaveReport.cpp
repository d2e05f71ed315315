#include "intake/SaveReport.h"

#include "common/Progress.h"
#include "common/Prompts.h"
#include "intake/SaveSummary.h"
#include "store/DataModule.h"

#include <QStringList>
#include <QVariantList>
#include <array>
#include <unordered_set>

namespace traxel {

namespace {

// Field names, spelled once.
const QString fMeasIdx = QStringLiteral("MeasIdx");
const QString fSeqNbr = QStringLiteral("SeqNbr");
const QString fDate = QStringLiteral("Date");
const QString fMSTID = QStringLiteral("MSTID");
const QString fExchName = QStringLiteral("ExchName");
const QString fRecPrdIdx = QStringLiteral("RecPrdIdx");
const QString fRecDate = QStringLiteral("RecDate");
const QString fStartRecTime = QStringLiteral("StartRecTime");
const QString fEndRecTime = QStringLiteral("EndRecTime");
const QString fObjIdx = QStringLiteral("ObjIdx");
const QString fObjID = QStringLiteral("ObjID");
const QString fOgOrInc = QStringLiteral("OgOrInc");
const QString fStrOutTime = QStringLiteral("StrOutTime");
const QString fEndOutTime = QStringLiteral("EndOutTime");
const QString fAVLB = QStringLiteral("AVLB");
const QString fOCC = QStringLiteral("OCC");
const QString fCOCC = QStringLiteral("COCC");
const QString fSEIZ = QStringLiteral("SEIZ");
const QString fANSW = QStringLiteral("ANSW");
const QString fTHRSW = QStringLiteral("THRSW");
const QString fCALLATT = QStringLiteral("CALLATT");
const QString fCONG = QStringLiteral("CONG");
const QString fOFFDATG = QStringLiteral("OFFDATG");
const QString fTkgID = QStringLiteral("TkgID");
const QString fTkgMnem = QStringLiteral("TkgMnem");

// Natural keys by which a stored row is recognised.
const QStringList measKey{fSeqNbr, fDate};
const QStringList exchNameKey{fMSTID};
const QStringList recPrdKey{fMeasIdx, fRecDate, fStartRecTime};
const QStringList objectsKey{fMeasIdx, fObjID};
const QStringList dataKey{fRecPrdIdx, fObjIdx, fStrOutTime};
const QStringList tkgMnemExchangeKey{fMSTID};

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

// The counters both directions have. Occupancies are stored as the floats widened.
template <class Block> void setSharedCounters(Table& table, const Block& block) {
    table.setFieldValue(fAVLB, block.AVLB);
    table.setFieldValue(fOCC, static_cast<double>(block.OCC));
    table.setFieldValue(fCOCC, static_cast<double>(block.COCC));
    table.setFieldValue(fSEIZ, block.SEIZ);
    table.setFieldValue(fANSW, block.ANSW);
}

void setCounters(Table& table, const M_INC_Value_Block& block) {
    setSharedCounters(table, block);
}

void setCounters(Table& table, const M_OG_Value_Block& block) {
    setSharedCounters(table, block);
    table.setFieldValue(fTHRSW, block.THRSW);
    table.setFieldValue(fCALLATT, block.CALLATT);
    table.setFieldValue(fCONG, block.CONG);
    table.setFieldValue(fOFFDATG, block.OFFDATG);
}

class ReportSaver {
public:
    ReportSaver(TDataModule1& dm, Progress& progress) : dm_(dm), progress_(progress) {}

    void saveJob(const M_ORJ& job, const M_Tkg_Mnem_List& TkgMnemList) {
        Table& tblMeas = dm_.tblMeas;
        counts.meas += locateOrAppend(tblMeas, measKey, {job.SeqNbr, job.Date}, [&](Table& t) {
            t.setFieldValue(fSeqNbr, job.SeqNbr);
            t.setFieldValue(fDate, job.Date);
            t.setFieldValue(fMSTID, job.MSTID);
        });
        counts.exchName += locateOrAppend(dm_.tblExchName, exchNameKey, {job.MSTID}, [&](Table& t) {
            t.setFieldValue(fMSTID, job.MSTID);
            t.setFieldValue(fExchName, job.MSTID);
        });
        const int measIdx = tblMeas.asInteger(fMeasIdx);
        for (const M_Record_Period& period : job.RecPeriods)
            savePeriod(measIdx, period);
        // A job stored before under another exchange id keeps that one.
        saveNames(tblMeas.asString(fMSTID), TkgMnemList);
    }

    SaveCounts counts;

private:
    void savePeriod(int measIdx, const M_Record_Period& period) {
        Table& tblRecPrd = dm_.tblRecPrd;
        counts.recPrd += locateOrAppend(
            tblRecPrd, recPrdKey, {measIdx, period.RecDate, period.StartRecTime}, [&](Table& t) {
                t.setFieldValue(fMeasIdx, measIdx);
                t.setFieldValue(fRecDate, period.RecDate);
                t.setFieldValue(fStartRecTime, period.StartRecTime);
                t.setFieldValue(fEndRecTime, period.EndRecTime);
            });
        const int recPrdIdx = tblRecPrd.asInteger(fRecPrdIdx);
        saveObjects(measIdx, recPrdIdx, period.OGObjects, false, dm_.tblOGData, counts.ogData);
        saveObjects(measIdx, recPrdIdx, period.INCObjects, true, dm_.tblINCData, counts.incData);
    }

    template <class Block>
    void saveObjects(int measIdx, int recPrdIdx, const M_Object_List<Block>& objects, bool incoming,
                     Table& tblData, int& dataCount) {
        Table& tblObjects = dm_.tblObjects;
        for (const M_Object<Block>& object : objects) {
            counts.objects +=
                locateOrAppend(tblObjects, objectsKey, {measIdx, object.ObjID}, [&](Table& t) {
                    t.setFieldValue(fMeasIdx, measIdx);
                    t.setFieldValue(fObjID, object.ObjID);
                    t.setFieldValue(fOgOrInc, incoming);
                });
            const int objIdx = tblObjects.asInteger(fObjIdx);
            for (const Block& block : object.ValueBlocks) {
                dataCount += locateOrAppend(tblData, dataKey, {recPrdIdx, objIdx, block.StrOutTime},
                                            [&](Table& t) {
                                                t.setFieldValue(fRecPrdIdx, recPrdIdx);
                                                t.setFieldValue(fObjIdx, objIdx);
                                                t.setFieldValue(fStrOutTime, block.StrOutTime);
                                                t.setFieldValue(fEndOutTime, block.EndOutTime);
                                                setCounters(t, block);
                                            });
                progress_.step();
            }
        }
    }

    // The names go in only for an exchange that has none yet. A list holding an id twice
    // (a file listing it twice, or a retry after a half-read file) would otherwise stop
    // at the unique key half-way and leave that exchange with part of its names for
    // good: the first name of an id wins, as it does when names are looked up in memory.
    void saveNames(const QString& mstid, const M_Tkg_Mnem_List& TkgMnemList) {
        Table& tblTKGMnem = dm_.tblTKGMnem;
        if (TkgMnemList.empty() || tblTKGMnem.locate(tkgMnemExchangeKey, {mstid}))
            return;
        std::unordered_set<std::int32_t> stored;
        for (const M_Tkg_Mnem& entry : TkgMnemList) {
            if (!stored.insert(entry.TkgID).second)
                continue;
            tblTKGMnem.append();
            tblTKGMnem.setFieldValue(fMSTID, mstid);
            tblTKGMnem.setFieldValue(fTkgID, entry.TkgID);
            tblTKGMnem.setFieldValue(fTkgMnem, entry.TkgMnem);
            tblTKGMnem.post();
            ++counts.tkgMnem;
        }
    }

    TDataModule1& dm_;
    Progress& progress_;
};

SaveCounts saveInTransaction(TDataModule1& dm, const M_ORJ_List& ORJList,
                             const M_Tkg_Mnem_List& TkgMnemList, Progress& progress) {
    WriteTransaction transaction(dm.database());
    SaveTables tables(dm);
    tables.open(progress);

    // One step per counter row.
    for (const M_ORJ& job : ORJList) {
        progress.setStatusText(QStringLiteral("Обрабатываются данные для SEQNBR=") +
                               QString::number(job.SeqNbr) + QStringLiteral("..."));
        std::size_t blocks = 0;
        for (const M_Record_Period& period : job.RecPeriods)
            blocks += period.valueBlockCount();
        progress.setRange(progress.range() + static_cast<int>(blocks));
    }
    progress.setPosition(0);

    ReportSaver saver(dm, progress);
    for (const M_ORJ& job : ORJList)
        saver.saveJob(job, TkgMnemList);
    tables.close(progress);
    transaction.commit();
    return saver.counts;
}

} // namespace

QString saveSucceededText() {
    return QStringLiteral("Информация успешно помещена в базу данных");
}
QString saveSucceededCaption() {
    return QStringLiteral("Всё хорошо");
}

SaveCounts SaveReportToDatabase(TDataModule1& dataModule, const M_ORJ_List& ORJList,
                                const M_Tkg_Mnem_List& TkgMnemList, Progress& progress) {
    progress.setRange(tableCount);
    progress.setPosition(0);
    progress.setStatusText(QStringLiteral("Открывается база данных..."));
    progress.show();
    SaveCounts counts;
    try {
        counts = saveInTransaction(dataModule, ORJList, TkgMnemList, progress);
    } catch (...) {
        progress.close();
        throw;
    }
    progress.setStatusText(QString());
    progress.close();
    return counts;
}

SaveCounts SaveReportAndTell(TDataModule1& dataModule, const M_ORJ_List& ORJList,
                             const M_Tkg_Mnem_List& TkgMnemList, Progress& progress,
                             Prompts& prompts) {
    const SaveCounts counts = SaveReportToDatabase(dataModule, ORJList, TkgMnemList, progress);
    const QString details = saveDetailsText(counts, unnamedTrunkGroups(dataModule, ORJList));
    prompts.message(saveSucceededText(), saveSucceededCaption(), MessageIcon::Information,
                    MessageButtons::Ok, MessageDetails{QString(), details});
    return counts;
}

} // namespace traxel
