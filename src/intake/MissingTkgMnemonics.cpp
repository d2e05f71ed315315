#include "intake/MissingTkgMnemonics.h"

#include "common/Errors.h"
#include "common/Progress.h"
#include "common/Prompts.h"
#include "intake/TkgMnemLookup.h"
#include "report/MnemonicFile.h"
#include "store/Catalogue.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/Schema.h"
#include "store/SqlBuilder.h"
#include "store/TableRowWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace traxel {

namespace {

// The ids of exchange `mstid` that have a name row, whatever its name.
std::unordered_set<std::int32_t> idsWithNameRow(Database& db, const QString& mstid) {
    const TableDef& names = *findTableDef(tbl::TKGMNEM);
    const int equal[] = {names.fieldPosition(col::MSTID)};
    const int selected[] = {names.fieldPosition(col::TkgID)};
    EngineStatement& stmt =
        db.statement(SqlBuilder(names, db.dialect()).readFieldsUnordered(selected, equal));
    const StatementReset reset(stmt);
    stmt.bindText(1, mstid.toStdString());
    std::unordered_set<std::int32_t> ids;
    EngineStatement::Step rc;
    while ((rc = stmt.step()) == EngineStatement::Step::Row)
        ids.insert(static_cast<std::int32_t>(stmt.columnInteger(0)));
    if (rc != EngineStatement::Step::Done)
        db.raise(stmt, QStringLiteral("таблица ") + tbl::TKGMNEM);
    return ids;
}

// The MeasIdx of the stored row of `job`, found by its key as the save finds it.
std::optional<int> storedJob(Table& tblMeas, const M_ORJ& job) {
    if (!tblMeas.locate(key::Meas, {job.SeqNbr, job.Date, job.MSTID}))
        return std::nullopt;
    return tblMeas.asInteger(col::MeasIdx);
}

// Opens a table for a while and leaves it as it was found.
class OpenWhile {
public:
    explicit OpenWhile(Table& table) : table_(table), wasOpen_(table.active()) { table_.open(); }
    ~OpenWhile() {
        if (wasOpen_)
            return;
        try {
            table_.close();
        } catch (...) {
            // Already leaving with an error of its own.
        }
    }
    OpenWhile(const OpenWhile&) = delete;
    OpenWhile& operator=(const OpenWhile&) = delete;

private:
    Table& table_;
    const bool wasOpen_;
};

// An exchange of the report and its stored trunk groups without a name row, by id.
struct ExchangeMissing {
    QString mstid;
    std::set<std::int32_t> ids;
};

// Each exchange of the report's jobs (once, in their order) that has names stored but not
// for all of the trunk groups stored for the report's jobs.
std::vector<ExchangeMissing> missingNames(TDataModule1& dm, const M_ORJ_List& ORJList) {
    std::vector<ExchangeMissing> missing;
    QStringList seen;
    Catalogue catalogue = dm.catalogue();
    const OpenWhile meas(dm.tblMeas);
    for (const M_ORJ& first : ORJList) {
        if (seen.contains(first.MSTID))
            continue;
        seen << first.MSTID;
        const std::unordered_set<std::int32_t> named = idsWithNameRow(dm.database(), first.MSTID);
        if (named.empty())
            continue;
        ExchangeMissing exchange{first.MSTID, {}};
        for (const M_ORJ& job : ORJList) {
            if (job.MSTID != first.MSTID)
                continue;
            const std::optional<int> measIdx = storedJob(dm.tblMeas, job);
            if (!measIdx)
                continue;
            for (const StoredObject& object : catalogue.objects(*measIdx))
                if (named.count(object.objId) == 0)
                    exchange.ids.insert(object.objId);
        }
        if (!exchange.ids.empty())
            missing.push_back(std::move(exchange));
    }
    return missing;
}

// The names of a mnemonic file by id (the first of an id wins), nothing when it cannot be
// read whole: names of a file cut off are not trusted for good.
std::optional<std::unordered_map<std::int32_t, QString>> readNames(const QString& fileName,
                                                                   Progress& progress) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    M_Tkg_Mnem_List list;
    try {
        ReadTkgMnemTable(file, list, progress);
    } catch (const AppError&) {
        return std::nullopt;
    }
    std::unordered_map<std::int32_t, QString> byId;
    for (const M_Tkg_Mnem& entry : list)
        byId.try_emplace(entry.TkgID, entry.TkgMnem);
    return byId;
}

// A name row for each missing id the file names with a name that is not empty, all in one
// transaction. A row stored meanwhile is left out by the writer. Returns the rows written.
int writeNames(TDataModule1& dm, const std::vector<ExchangeMissing>& missing,
               const std::unordered_map<std::int32_t, QString>& names) {
    WriteTransaction transaction(dm.database(), OnError::UndoAll);
    TableRowWriter rows(dm.database(), *findTableDef(tbl::TKGMNEM),
                        QStringList{col::MSTID, col::TkgID, col::TkgMnem});
    for (const ExchangeMissing& exchange : missing) {
        const QVariant mstid(exchange.mstid);
        for (const std::int32_t id : exchange.ids) {
            const auto name = names.find(id);
            if (name == names.end() || name->second.isEmpty())
                continue;
            rows.setValue(0, mstid);
            rows.setInteger(1, id);
            rows.setValue(2, name->second);
            rows.addRow();
        }
    }
    const int written = static_cast<int>(rows.flush());
    transaction.commit();
    return written;
}

} // namespace

MissingTkgMnemResult AddMissingTkgMnemonics(TDataModule1& dataModule, const M_ORJ_List& ORJList,
                                            const QString& reportFileName, Progress& progress,
                                            const AcceptMissingTkgMnem& accept) {
    MissingTkgMnemResult result;
    if (reportFileName.isEmpty())
        return result;
    const std::vector<ExchangeMissing> missing = missingNames(dataModule, ORJList);
    if (missing.empty())
        return result;
    const QString fileName = tkgMnemFileBeside(QFileInfo(reportFileName).absolutePath());
    if (!QFileInfo(fileName).isFile())
        return result;
    result.fileName = fileName;

    const ProgressScope closing(progress);
    const std::optional<std::unordered_map<std::int32_t, QString>> names =
        readNames(fileName, progress);
    if (!names) {
        result.unreadable = true;
        return result;
    }
    MissingTkgMnemOffer offer;
    offer.fileName = fileName;
    for (const ExchangeMissing& exchange : missing) {
        offer.unnamed += static_cast<int>(exchange.ids.size());
        for (const std::int32_t id : exchange.ids)
            if (const auto name = names->find(id); name != names->end() && !name->second.isEmpty())
                ++offer.named;
    }
    if (offer.named == 0)
        return result;
    result.offered = true;
    if (!accept(offer))
        return result;
    result.added = writeNames(dataModule, missing, *names);
    return result;
}

MissingTkgMnemResult OfferMissingTkgMnemonics(TDataModule1& dataModule, const M_ORJ_List& ORJList,
                                              const QString& reportFileName, Progress& progress,
                                              Prompts& prompts) {
    return AddMissingTkgMnemonics(dataModule, ORJList, reportFileName, progress,
                                  [&prompts](const MissingTkgMnemOffer& offer) {
                                      return prompts.askYesNo(missingTkgMnemQuestion(offer),
                                                              missingTkgMnemCaption(),
                                                              MessageIcon::Question);
                                  });
}

QString missingTkgMnemQuestion(const MissingTkgMnemOffer& offer) {
    const QString file = QDir::toNativeSeparators(offer.fileName);
    if (offer.named == offer.unnamed)
        return QStringLiteral("В отчёте %1 транкгрупп без имени. Добавить их имена из файла %2?")
            .arg(offer.unnamed)
            .arg(file);
    return QStringLiteral("В отчёте %1 транкгрупп без имени, в файле %2 есть имена %3 из них. "
                          "Добавить эти имена?")
        .arg(offer.unnamed)
        .arg(file)
        .arg(offer.named);
}

QString missingTkgMnemCaption() {
    return QStringLiteral("Мнемоники транкгрупп");
}

QString missingTkgMnemResultText(const MissingTkgMnemResult& result) {
    const QString file = QDir::toNativeSeparators(result.fileName);
    if (result.unreadable)
        return QStringLiteral("Файл %1 не удалось прочитать как файл мнемоник: имена новых "
                              "транкгрупп из него не добавлены")
            .arg(file);
    if (result.added > 0)
        return QStringLiteral("Из файла %1 добавлены имена %2 транкгрупп")
            .arg(file)
            .arg(result.added);
    return QString();
}

} // namespace traxel
