#include "StatisticsDatabase.h"

#include <QDir>
#include <gtest/gtest.h>

namespace traxel::test {

namespace {

void post(Table& table, std::initializer_list<std::pair<const char*, QVariant>> values) {
    table.open();
    table.append();
    for (const auto& [field, value] : values)
        table.setFieldValue(QString::fromLatin1(field), value);
    table.post();
}

int lastKey(Table& table, const char* field) {
    return table.asInteger(QString::fromLatin1(field));
}

} // namespace

TDateTime dec(int day) {
    return encodeDate(2026, 12, day);
}

StatisticsDatabase::StatisticsDatabase(TestEngine engine) : location_(engine, databasePath()) {
    EXPECT_TRUE(dir_.isValid());
    QDir(dir_.path()).mkpath(QStringLiteral("books"));
    dm_ = std::make_unique<TDataModule1>(location_.location());
}

int StatisticsDatabase::job(int seqNbr, TDateTime date, const QString& MSTID) {
    post(dm_->tblMeas, {{"SeqNbr", seqNbr}, {"Date", date}, {"MSTID", MSTID}});
    return lastKey(dm_->tblMeas, "MeasIdx");
}

int StatisticsDatabase::period(int measIdx, TDateTime recDate, TDateTime start, TDateTime end) {
    post(
        dm_->tblRecPrd,
        {{"MeasIdx", measIdx}, {"RecDate", recDate}, {"StartRecTime", start}, {"EndRecTime", end}});
    return lastKey(dm_->tblRecPrd, "RecPrdIdx");
}

int StatisticsDatabase::object(int measIdx, int objId, bool incoming) {
    post(dm_->tblObjects, {{"MeasIdx", measIdx}, {"ObjID", objId}, {"OgOrInc", incoming}});
    return lastKey(dm_->tblObjects, "ObjIdx");
}

void StatisticsDatabase::name(int tkgId, const QString& mnemonic, int trunksCfgd,
                              const QString& MSTID) {
    post(dm_->tblTKGMnem,
         {{"MSTID", MSTID}, {"TkgID", tkgId}, {"TkgMnem", mnemonic}, {"TrunksCfgd", trunksCfgd}});
}

void StatisticsDatabase::exchange(const QString& MSTID, const QString& name) {
    post(dm_->tblExchName, {{"MSTID", MSTID}, {"ExchName", name}});
}

void StatisticsDatabase::counters(bool incoming, int recPrdIdx, int objIdx, int hour, int minute,
                                  int minutes, const Counters& v) {
    const int end = std::min(hour * 60 + minute + minutes, 23 * 60 + 59);
    Table& table = incoming ? dm_->tblINCData : dm_->tblOGData;
    table.open();
    table.append();
    const std::initializer_list<std::pair<const char*, QVariant>> common = {
        {"RecPrdIdx", recPrdIdx},
        {"ObjIdx", objIdx},
        {"StrOutTime", encodeTime(hour, minute)},
        {"EndOutTime", encodeTime(end / 60, end % 60)},
        {"AVLB", v.AVLB},
        {"OCC", v.OCC},
        {"COCC", v.COCC},
        {"SEIZ", v.SEIZ},
        {"ANSW", v.ANSW}};
    for (const auto& [field, value] : common)
        table.setFieldValue(QString::fromLatin1(field), value);
    if (!incoming)
        for (const auto& [field, value] : {std::pair<const char*, QVariant>{"THRSW", v.THRSW},
                                           {"CALLATT", v.CALLATT},
                                           {"CONG", v.CONG},
                                           {"OFFDATG", v.OFFDATG}})
            table.setFieldValue(QString::fromLatin1(field), value);
    table.post();
}

void StatisticsDatabase::closeTables() {
    for (Table* table : {&dm_->tblMeas, &dm_->tblRecPrd, &dm_->tblObjects, &dm_->tblOGData,
                         &dm_->tblINCData, &dm_->tblTKGMnem, &dm_->tblExchName}) {
        table->close();
        table->setFiltered(false);
    }
}

} // namespace traxel::test
