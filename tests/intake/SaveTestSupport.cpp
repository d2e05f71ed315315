#include "intake/SaveTestSupport.h"

#include "common/DateTime.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace traxel::test {

TempDatabase::TempDatabase() : path_(dir_.filePath(QStringLiteral("traxel.sqlite"))) {
    reopenModule();
}

void TempDatabase::reopenModule() {
    dm_ = std::make_unique<TDataModule1>(path_);
}

namespace {

struct RawDatabase {
    explicit RawDatabase(const QString& path) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK)
            ADD_FAILURE() << "cannot open " << path.toStdString() << ": " << sqlite3_errmsg(db);
    }
    ~RawDatabase() { sqlite3_close(db); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;
    sqlite3* db = nullptr;
};

std::vector<std::string> queryRows(sqlite3* db, const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
        return rows;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            if (c > 0)
                row += '|';
            const unsigned char* text = sqlite3_column_text(stmt, c);
            row += text ? reinterpret_cast<const char*>(text) : "∅";
        }
        rows.push_back(row);
    }
    sqlite3_finalize(stmt);
    return rows;
}

const std::map<std::string, std::string>& keyOrder() {
    static const std::map<std::string, std::string> order = {
        {"Meas", "MeasIdx"},
        {"RecPrd", "RecPrdIdx"},
        {"Objects", "ObjIdx"},
        {"OGData", "RecPrdIdx, ObjIdx, StrOutTime"},
        {"INCData", "RecPrdIdx, ObjIdx, StrOutTime"},
        {"TKGMNEM", "MSTID, TkgID"},
        {"ExchName", "MSTID"},
        {"BothDirections", "ObjIdx"}};
    return order;
}

} // namespace

std::vector<std::string> dumpTable(const QString& databasePath, const std::string& table) {
    const RawDatabase raw(databasePath);
    return queryRows(raw.db, "SELECT * FROM " + table + " ORDER BY " + keyOrder().at(table));
}

TableDump dumpTables(const QString& databasePath) {
    TableDump dump;
    for (const auto& [table, order] : keyOrder())
        dump[table] = dumpTable(databasePath, table);
    return dump;
}

std::vector<std::string> queryRaw(const QString& databasePath, const std::string& sql) {
    const RawDatabase raw(databasePath);
    return queryRows(raw.db, sql);
}

double queryDouble(const QString& databasePath, const std::string& sql) {
    const RawDatabase raw(databasePath);
    sqlite3_stmt* stmt = nullptr;
    double value = -1;
    if (sqlite3_prepare_v2(raw.db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_double(stmt, 0);
    else
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(raw.db);
    sqlite3_finalize(stmt);
    return value;
}

void execRaw(const QString& databasePath, const std::string& sql) {
    const RawDatabase raw(databasePath);
    char* error = nullptr;
    if (sqlite3_exec(raw.db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << (error ? error : "?");
        sqlite3_free(error);
    }
}

TDateTime day(int d) {
    return encodeDate(2026, 12, d);
}
TDateTime hm(int hour, int minute) {
    return encodeTime(hour, minute);
}

ModelBuilder& ModelBuilder::job(int seqNbr, TDateTime date, const QString& mstid) {
    auto item = std::make_unique<M_ORJ>();
    item->SeqNbr = seqNbr;
    item->Date = date;
    item->MSTID = mstid;
    job_ = &list_.add({seqNbr, date}, std::move(item));
    period_ = nullptr;
    return *this;
}

ModelBuilder& ModelBuilder::period(TDateTime recDate, TDateTime start, TDateTime end) {
    auto item = std::make_unique<M_Record_Period>();
    item->RecDate = recDate;
    item->StartRecTime = start;
    item->EndRecTime = end;
    period_ = &job_->RecPeriods.add({recDate, start, end}, std::move(item));
    return *this;
}

namespace {

template <class Block> void fillTimes(Block& block, int firstHour, int index, int minutes) {
    const int start = firstHour * 60 + index * minutes;
    const int end = start + minutes;
    block.StrOutTime = encodeTime(start / 60, start % 60);
    // An output period ending at midnight is held as 23:59.
    block.EndOutTime = end >= 24 * 60 ? encodeTime(23, 59) : encodeTime(end / 60, end % 60);
}

} // namespace

ModelBuilder& ModelBuilder::og(int objId, int firstHour, int count, int minutes, int seizBase) {
    auto& object = period_->OGObjects.findOrAdd(objId);
    for (int i = 0; i < count; ++i) {
        M_OG_Value_Block block;
        fillTimes(block, firstHour, i, minutes);
        block.AVLB = 30 + objId % 7;
        block.OCC = static_cast<float>(objId) + 0.25f * static_cast<float>(i) + 0.01f;
        block.COCC = block.OCC / 2;
        block.SEIZ = seizBase + objId * 100 + i;
        block.ANSW = block.SEIZ / 2;
        block.THRSW = block.SEIZ - 1;
        block.CALLATT = block.SEIZ + 3;
        block.CONG = i % 3 + 5;
        block.OFFDATG = i % 2 + 7;
        object.ValueBlocks.push_back(block);
    }
    return *this;
}

ModelBuilder& ModelBuilder::inc(int objId, int firstHour, int count, int minutes, int seizBase) {
    auto& object = period_->INCObjects.findOrAdd(objId);
    for (int i = 0; i < count; ++i) {
        M_INC_Value_Block block;
        fillTimes(block, firstHour, i, minutes);
        block.AVLB = 20 + objId % 5;
        block.OCC = static_cast<float>(objId) + 0.5f * static_cast<float>(i) + 0.99f;
        block.COCC = block.OCC / 3;
        block.SEIZ = seizBase + objId * 10 + i;
        block.ANSW = block.SEIZ / 3;
        object.ValueBlocks.push_back(block);
    }
    return *this;
}

} // namespace traxel::test
