#include "CounterDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace traxel::test {

CounterDatabase::CounterDatabase(TestEngine engine)
    : path_(dir_.filePath(QStringLiteral("traxel.sqlite"))), location_(engine, path_),
      dm_(std::make_unique<TDataModule1>(location_.location())) {
    for (Table* table : {&dm_->tblMeas, &dm_->tblRecPrd, &dm_->tblObjects, &dm_->tblOGData,
                         &dm_->tblINCData, &dm_->tblTKGMnem, &dm_->tblExchName})
        table->open();
}

namespace {

int postRow(Table& table, std::initializer_list<std::pair<const char*, QVariant>> values,
            const char* key = nullptr) {
    table.append();
    for (const auto& [field, value] : values)
        table.setFieldValue(QString::fromUtf8(field), value);
    table.post();
    return key ? table.asInteger(QString::fromUtf8(key)) : 0;
}

} // namespace

int CounterDatabase::job(int seqNbr, TDateTime date, const QString& mstid) {
    return postRow(dm_->tblMeas,
                   {{"SeqNbr", seqNbr},
                    {"Date", date},
                    {"StrDate", date},
                    {"StrTime", 0.0},
                    {"EndDate", date},
                    {"EndTime", encodeTime(23, 59)},
                    {"MSTID", mstid}},
                   "MeasIdx");
}

int CounterDatabase::period(int measIdx, TDateTime recDate, TDateTime start, TDateTime end) {
    return postRow(dm_->tblRecPrd,
                   {{"MeasIdx", measIdx},
                    {"RecDate", recDate},
                    {"StartRecTime", start},
                    {"EndRecTime", end < 0 ? encodeTime(23, 59) : end}},
                   "RecPrdIdx");
}

int CounterDatabase::object(int measIdx, int objId, bool incoming) {
    return postRow(dm_->tblObjects, {{"MeasIdx", measIdx}, {"ObjID", objId}, {"OgOrInc", incoming}},
                   "ObjIdx");
}

int CounterDatabase::namedObject(int measIdx, int objId, bool incoming, const char* name,
                                 int trunksCfgd) {
    if (name)
        this->name(objId, QString::fromUtf8(name), trunksCfgd);
    return object(measIdx, objId, incoming);
}

void CounterDatabase::name(int tkgId, const QString& mnemonic, int trunksCfgd,
                           const QString& mstid) {
    postRow(
        dm_->tblTKGMnem,
        {{"MSTID", mstid}, {"TkgID", tkgId}, {"TkgMnem", mnemonic}, {"TrunksCfgd", trunksCfgd}});
}

void CounterDatabase::exchange(const QString& mstid, const QString& name) {
    postRow(dm_->tblExchName, {{"MSTID", mstid}, {"ExchName", name}});
}

void CounterDatabase::counters(Table& table, int recPrdIdx, int objIdx, const CounterRow& row,
                               bool all) {
    table.append();
    table.setFieldValue(QStringLiteral("RecPrdIdx"), recPrdIdx);
    table.setFieldValue(QStringLiteral("ObjIdx"), objIdx);
    table.setFieldValue(QStringLiteral("StrOutTime"), row.StrOutTime);
    table.setFieldValue(QStringLiteral("EndOutTime"), row.EndOutTime);
    table.setFieldValue(QStringLiteral("AVLB"), qlonglong{row.AVLB});
    table.setFieldValue(QStringLiteral("OCC"), row.OCC);
    table.setFieldValue(QStringLiteral("COCC"), row.COCC);
    table.setFieldValue(QStringLiteral("SEIZ"), qlonglong{row.SEIZ});
    table.setFieldValue(QStringLiteral("ANSW"), qlonglong{row.ANSW});
    if (all) {
        table.setFieldValue(QStringLiteral("THRSW"), qlonglong{row.THRSW});
        table.setFieldValue(QStringLiteral("CALLATT"), qlonglong{row.CALLATT});
        table.setFieldValue(QStringLiteral("CONG"), qlonglong{row.CONG});
        table.setFieldValue(QStringLiteral("OFFDATG"), qlonglong{row.OFFDATG});
    }
    table.post();
}

void CounterDatabase::og(int recPrdIdx, int objIdx, const CounterRow& row) {
    counters(dm_->tblOGData, recPrdIdx, objIdx, row, true);
}

void CounterDatabase::inc(int recPrdIdx, int objIdx, const CounterRow& row) {
    counters(dm_->tblINCData, recPrdIdx, objIdx, row, false);
}

void CounterDatabase::breakIncomingReads() {
    ASSERT_EQ(location_.server(), nullptr) << "a file's tables alone are broken so";
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path_.toUtf8().constData(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw,
                           "ALTER TABLE INCData RENAME TO Stored;"
                           "CREATE VIEW INCData AS SELECT RecPrdIdx, ObjIdx, StrOutTime, "
                           "EndOutTime, AVLB, CASE WHEN OCC > 100 THEN "
                           "abs(-9223372036854775807 - 1) ELSE OCC END AS OCC, COCC, SEIZ, "
                           "ANSW FROM Stored",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(raw);
    sqlite3_close(raw);
}

CounterRow counters(int hour, int minute, int minutes, double occ, int base) {
    CounterRow row;
    row.StrOutTime = encodeTime(hour, minute);
    const int end = hour * 60 + minute + minutes;
    row.EndOutTime = end >= 24 * 60 ? encodeTime(23, 59) : encodeTime(end / 60, end % 60);
    row.AVLB = 30;
    row.OCC = occ;
    row.COCC = occ / 2;
    row.SEIZ = base * 7;
    row.ANSW = base * 5;
    row.THRSW = base * 6;
    row.CALLATT = base * 10;
    row.CONG = base;
    row.OFFDATG = base * 2;
    return row;
}

TDateTime dec(int day) {
    return encodeDate(2026, 12, day);
}

} // namespace traxel::test
