#include "StoreTestSupport.h"
#include "common/DateTime.h"
#include "common/Errors.h"
#include "store/Columns.h"

#include <functional>
#include <typeinfo>
#include <vector>

namespace traxel::test {
namespace {

using TableTest = StoreTest;

const QStringList dataKey{QStringLiteral("RecPrdIdx"), QStringLiteral("ObjIdx"),
                          QStringLiteral("StrOutTime")};

void addData(Table& t, int recPrdIdx, int objIdx, int hour, int minute, int avlb = 30) {
    addRow(t, {{"RecPrdIdx", recPrdIdx},
               {"ObjIdx", objIdx},
               {"StrOutTime", encodeTime(hour, minute)},
               {"EndOutTime", encodeTime(hour, minute + 15)},
               {"AVLB", avlb}});
}

// addData with every counter, as saving writes a row.
void addWholeData(Table& t, int recPrdIdx, int objIdx, int hour, int avlb) {
    addRow(t, {{"RecPrdIdx", recPrdIdx},
               {"ObjIdx", objIdx},
               {"StrOutTime", encodeTime(hour, 0)},
               {"EndOutTime", encodeTime(hour, 15)},
               {"AVLB", avlb},
               {"OCC", 1.5},
               {"COCC", 1.0},
               {"SEIZ", 4},
               {"ANSW", 3},
               {"THRSW", 2},
               {"CALLATT", 5},
               {"CONG", 0},
               {"OFFDATG", 0}});
}

// Walks the table from its first row and reads one field of every row.
QStringList walk(Table& t, const char* field) {
    QStringList seen;
    for (t.first(); !t.eof(); t.next())
        seen << t.asString(QString::fromUtf8(field));
    return seen;
}

// The grids take their titles, formats and alignment from the fields; the start time
// titles differ in one letter (Cyrillic in OGData, Latin in INCData).
TEST_F(TableTest, FieldsCarryTheirGridLooks) {
    using FA = FieldAlignment;
    struct Case {
        Table* table;
        const char* field;
        QString label;
        const char* format;
        FieldAlignment alignment;
        bool visible;
    };
    Table* og = &dm().tblOGData;
    Table* inc = &dm().tblINCData;
    for (const Case& c : std::vector<Case>{
             {og, "RecPrdIdx", QString(), "", FA::Default, false},
             {og, "ObjIdx", QString(), "", FA::Default, false},
             {og, "StrOutTime", QString::fromUtf16(u"\u0441..."), "hh:mm", FA::Center, true},
             {og, "EndOutTime", QStringLiteral("по..."), "hh:mm", FA::Center, true},
             {og, "AVLB", QStringLiteral("Линий"), "", FA::Center, true},
             {og, "OCC", QStringLiteral("Зан-сть"), "0.##", FA::Default, true},
             {og, "COCC", QStringLiteral("Разг.Зан."), "0.##", FA::Center, true},
             {og, "CONG", QStringLiteral("Пререгр."), "", FA::Center, true},
             {og, "OFFDATG", QStringLiteral("Альтерн."), "", FA::Center, true},
             {inc, "RecPrdIdx", QString(), "", FA::Default, true},
             {inc, "StrOutTime", QStringLiteral("c..."), "hh:mm", FA::Default, true},
             {inc, "COCC", QStringLiteral("Разг.Зан."), "0.##", FA::Default, true},
             {&dm().tblRecPrd, "StartRecTime", QString(), "hh:mm", FA::Default, true},
             {&dm().tblRecPrd, "EndRecTime", QString(), "hh:mm", FA::Default, true},
         }) {
        SCOPED_TRACE(c.table->tableName().toStdString() + "." + c.field);
        const FieldDef& f = c.table->field(QString::fromUtf8(c.field));
        EXPECT_EQ(f.displayLabel, c.label);
        EXPECT_EQ(f.displayFormat, QString::fromUtf8(c.format));
        EXPECT_EQ(f.alignment, c.alignment);
        EXPECT_EQ(f.visible, c.visible);
    }
    EXPECT_EQ(inc->fields().size(), 9u);
    EXPECT_EQ(og->fields().size(), 13u);
    const FieldDef& name = dm().tblObjects.field(QStringLiteral("TKGMnem"));
    EXPECT_EQ(name.type, FieldType::Lookup);
    EXPECT_EQ(name.lookupResultType, FieldType::String);
    EXPECT_EQ(name.size, 16);
    EXPECT_EQ(dm().tblObjects.field(QStringLiteral("TrunksCfgd")).lookupResultType,
              FieldType::Integer);
    EXPECT_EQ(dm().tblMeas.field(QStringLiteral("MSTID")).size, 3);
}

TEST_F(TableTest, AppendPostLocateRead) {
    Table& t = dm().tblOGData;
    t.open();
    EXPECT_TRUE(t.eof());
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_EQ(t.recNo(), 0);
    addRow(t, {{"RecPrdIdx", 1},
               {"ObjIdx", 2},
               {"StrOutTime", encodeTime(8, 0)},
               {"EndOutTime", encodeTime(8, 15)},
               {"AVLB", 30},
               {"OCC", 3.5},
               {"SEIZ", 7}});
    EXPECT_EQ(t.asInteger(QStringLiteral("AVLB")), 30);
    EXPECT_TRUE(t.locate(dataKey, {1, 2, encodeTime(8, 0)}));
    EXPECT_EQ(t.asDateTime(QStringLiteral("StrOutTime")), encodeTime(8, 0));
    EXPECT_EQ(t.asString(QStringLiteral("StrOutTime")), QStringLiteral("8:00:00"));
    EXPECT_EQ(t.asFloat(QStringLiteral("OCC")), 3.5);
    EXPECT_EQ(t.asInteger(QStringLiteral("SEIZ")), 7);
    // A counter every stored row has is never read as 0 when it is missing: the table,
    // the field and the row are named.
    for (const auto& read :
         std::vector<std::function<void()>>{[&] { t.asString(QStringLiteral("CONG")); },
                                            [&] { t.asInteger(QStringLiteral("CONG")); },
                                            [&] { t.value(QStringLiteral("CONG")); }}) {
        try {
            read();
            ADD_FAILURE() << "read as a value";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Таблица OGData, поле CONG, запись 1: нет значения"));
        }
    }
    EXPECT_FALSE(t.locate(dataKey, {1, 2, encodeTime(8, 15)}));
    EXPECT_EQ(t.recordCount(), 1);
}

TEST_F(TableTest, AfterPostTheNewRowIsCurrentWithItsKey) {
    Table& meas = dm().tblMeas;
    meas.open();
    const TDateTime date = encodeDate(2003, 3, 15);
    addRow(meas, {{"SeqNbr", 12}, {"Date", date}, {"MSTID", QStringLiteral("ABC")}});
    EXPECT_EQ(meas.asInteger(QStringLiteral("MeasIdx")), 1);
    addRow(meas, {{"SeqNbr", 13}, {"Date", date}, {"MSTID", QStringLiteral("ABC")}});
    EXPECT_EQ(meas.asInteger(QStringLiteral("MeasIdx")), 2);
    EXPECT_EQ(meas.asInteger(QStringLiteral("SeqNbr")), 13);
    EXPECT_EQ(meas.asDateTime(QStringLiteral("Date")), date);
    EXPECT_EQ(meas.asString(QStringLiteral("Date")), QStringLiteral("15.03.2003"));
    EXPECT_EQ(meas.asString(QStringLiteral("StrDate")), QString());
    EXPECT_EQ(meas.asDateTime(QStringLiteral("StrTime")), 0.0);
    EXPECT_EQ(meas.recNo(), 2);
    EXPECT_EQ(meas.recordCount(), 2);
}

TEST_F(TableTest, RecordingPeriodsReadByDateThenStartNotByInsertion) {
    Table& t = dm().tblRecPrd;
    t.open();
    struct Period {
        int measIdx, day, hour;
    };
    for (const Period p : {Period{1, 16, 8}, Period{2, 15, 12}, Period{1, 15, 12}, Period{1, 15, 0},
                           Period{2, 14, 23}})
        addRow(t, {{"MeasIdx", p.measIdx},
                   {"RecDate", encodeDate(2003, 3, p.day)},
                   {"StartRecTime", encodeTime(p.hour, 0)},
                   {"EndRecTime", encodeTime(p.hour, 59)}});
    // Equal date and start (rows 2 and 3) keep the order of their keys.
    EXPECT_EQ(walk(t, "RecPrdIdx"),
              (QStringList{QStringLiteral("5"), QStringLiteral("4"), QStringLiteral("2"),
                           QStringLiteral("3"), QStringLiteral("1")}));
    EXPECT_EQ(t.indexName(), QStringLiteral("Date"));

    t.setFilter(QStringLiteral("MeasIdx=1"));
    t.setFiltered(true);
    EXPECT_EQ(walk(t, "RecPrdIdx"),
              (QStringList{QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("1")}));

    // Backwards from the last row, and the flags at both ends.
    t.last();
    EXPECT_TRUE(t.eof());
    QStringList back;
    for (; !t.bof(); t.prior())
        back << t.asString(QStringLiteral("RecPrdIdx"));
    EXPECT_EQ(back, (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4")}));

    t.setFiltered(false);
    t.setIndexName(QString());
    EXPECT_EQ(walk(t, "RecPrdIdx"),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                           QStringLiteral("4"), QStringLiteral("5")}));
}

TEST_F(TableTest, ObjectsByRowKeyUntilTheObjectIdIndexIsSelected) {
    Table& t = dm().tblObjects;
    t.open();
    for (const auto& [measIdx, objId] : {std::pair{2, 5}, {1, 9}, {1, 3}, {2, 1}})
        addRow(t, {{"MeasIdx", measIdx}, {"ObjID", objId}, {"OgOrInc", false}});
    EXPECT_EQ(walk(t, "ObjID"), (QStringList{QStringLiteral("5"), QStringLiteral("9"),
                                             QStringLiteral("3"), QStringLiteral("1")}));

    t.close();
    const QStringList objectIdFields{QStringLiteral("MeasIdx"), QStringLiteral("ObjID")};
    t.addIndex(QStringLiteral("ObjectId"), objectIdFields);
    t.addIndex(QStringLiteral("ObjectId"), objectIdFields); // again: harmless
    t.open();
    t.setIndexName(QStringLiteral("ObjectId"));
    EXPECT_EQ(walk(t, "ObjID"), (QStringList{QStringLiteral("3"), QStringLiteral("9"),
                                             QStringLiteral("1"), QStringLiteral("5")}));
    t.setFilter(QStringLiteral("MeasIdx=2"));
    t.setFiltered(true);
    EXPECT_EQ(walk(t, "ObjID"), (QStringList{QStringLiteral("1"), QStringLiteral("5")}));

    // The order and the filter stay with the table object across close and open.
    t.close();
    t.open();
    EXPECT_EQ(walk(t, "ObjID"), (QStringList{QStringLiteral("1"), QStringLiteral("5")}));

    // Also in a database opened anew the index is there.
    t.close();
    reopen();
    Table& again = dm().tblObjects;
    again.addIndex(QStringLiteral("ObjectId"), objectIdFields);
    again.setIndexName(QStringLiteral("ObjectId"));
    again.open();
    EXPECT_EQ(walk(again, "ObjID"), (QStringList{QStringLiteral("3"), QStringLiteral("9"),
                                                 QStringLiteral("1"), QStringLiteral("5")}));
}

TEST_F(TableTest, SelectingAnIndexThatDoesNotExistIsAnError) {
    Table& t = dm().tblObjects;
    t.setIndexName(QStringLiteral("ByTrunkGroup"));
    try {
        t.open();
        FAIL() << "opened with a missing index";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(typeid(e), typeid(EDatabaseError));
        EXPECT_TRUE(e.message().contains(QStringLiteral("ByTrunkGroup")));
    }
    EXPECT_FALSE(t.active());
    EXPECT_THROW(
        t.addIndex(QStringLiteral("x\"; DROP TABLE Objects; --"), {QStringLiteral("ObjID")}),
        EDatabaseError);
    EXPECT_THROW(t.addIndex(QStringLiteral("ByName"), {QStringLiteral("TKGMnem")}), EDatabaseError);
    // A field that may be empty cannot order the rows.
    EXPECT_THROW(t.addIndex(QStringLiteral("ByDirection"), {QStringLiteral("OgOrInc")}),
                 EDatabaseError);
}

TEST_F(TableTest, RecordNumbersAndCountsUnderAFilter) {
    Table& t = dm().tblOGData;
    t.open();
    for (int objIdx : {1, 2})
        for (int hour = 0; hour < 5; ++hour)
            addData(t, 7, objIdx, hour, 0);
    t.setFilter(QStringLiteral("(RecPrdIdx=7) and (ObjIdx=2)"));
    t.setFiltered(true);
    EXPECT_EQ(t.recordCount(), 5);
    EXPECT_EQ(t.recNo(), 1);
    EXPECT_TRUE(t.bof());

    struct Move {
        int rows, moved, recNo;
        bool eof, bof;
    };
    // From record 1 of 5.
    for (const Move m :
         {Move{2, 2, 3, false, false}, Move{1, 1, 4, false, false}, Move{5, 1, 5, true, false},
          Move{1, 0, 5, true, false}, Move{-3, -3, 2, false, false}, Move{-4, -1, 1, false, true},
          Move{-1, 0, 1, false, true}, Move{0, 0, 1, false, true}}) {
        SCOPED_TRACE(m.rows);
        EXPECT_EQ(t.moveBy(m.rows), m.moved);
        EXPECT_EQ(t.recNo(), m.recNo);
        EXPECT_EQ(t.eof(), m.eof);
        EXPECT_EQ(t.bof(), m.bof);
        EXPECT_EQ(t.asDateTime(QStringLiteral("StrOutTime")), encodeTime(m.recNo - 1, 0));
    }

    ASSERT_TRUE(t.locate(dataKey, {7, 2, encodeTime(3, 0)}));
    EXPECT_EQ(t.recNo(), 4);
    // A row of the other trunk group lies outside the selection.
    EXPECT_FALSE(t.locate(dataKey, {7, 1, encodeTime(3, 0)}));
    EXPECT_EQ(t.recNo(), 4);

    t.setFiltered(false);
    EXPECT_EQ(t.recordCount(), 10);
    EXPECT_TRUE(t.locate(dataKey, {7, 1, encodeTime(3, 0)}));
    EXPECT_EQ(t.recNo(), 4);
    t.last();
    EXPECT_EQ(t.recNo(), 10);
}

TEST_F(TableTest, CloseAndOpenKeepTheFilterAndFilteringOffShowsAll) {
    Table& t = dm().tblExchName;
    t.open();
    for (const char* id : {"AAA", "BBB", "CCC"})
        addRow(t, {{"MSTID", QString::fromUtf8(id)}, {"ExchName", QString::fromUtf8(id)}});
    t.setFilter(QStringLiteral("MSTID='BBB'"));
    t.setFiltered(true);
    t.close();
    EXPECT_EQ(t.filter(), QStringLiteral("MSTID='BBB'"));
    EXPECT_TRUE(t.filtered());
    t.open();
    EXPECT_EQ(walk(t, "MSTID"), QStringList{QStringLiteral("BBB")});
    t.setFiltered(false);
    EXPECT_EQ(walk(t, "MSTID"),
              (QStringList{QStringLiteral("AAA"), QStringLiteral("BBB"), QStringLiteral("CCC")}));
    EXPECT_EQ(t.filter(), QStringLiteral("MSTID='BBB'"));
}

TEST_F(TableTest, DeletingEveryRowOfASelectionLeavesTheOthers) {
    Table& t = dm().tblOGData;
    t.open();
    for (int recPrdIdx : {1, 2, 3})
        for (int objIdx : {1, 2})
            for (int hour = 0; hour < 3; ++hour)
                addData(t, recPrdIdx, objIdx, hour, 0);
    // One output period of one recording period, every trunk group.
    t.setFilter(QStringLiteral("(RecPrdIdx=2) and (StrOutTime='1:00:00')"));
    t.setFiltered(true);
    EXPECT_EQ(t.recordCount(), 2);
    while (!t.eof())
        t.deleteRecord();
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_THROW(t.deleteRecord(), EDatabaseError);

    t.setFilter(QStringLiteral("RecPrdIdx=3"));
    EXPECT_EQ(t.recordCount(), 6);
    // The row after the deleted one becomes current; at the end the one before it.
    t.moveBy(4);
    t.deleteRecord();
    EXPECT_EQ(t.recNo(), 5);
    EXPECT_EQ(t.asDateTime(QStringLiteral("StrOutTime")), encodeTime(2, 0));
    t.deleteRecord();
    EXPECT_FALSE(t.eof());
    EXPECT_EQ(t.recNo(), 4);
    EXPECT_EQ(t.asDateTime(QStringLiteral("StrOutTime")), encodeTime(0, 0));

    t.setFiltered(false);
    EXPECT_EQ(t.recordCount(), 18 - 2 - 2);
}

// Pages read on from where the last one ended seek from its last row; a selection of the
// same form with other values, or a change of the table, starts counting again.
TEST_F(TableTest, PagesFollowTheSelectionWithoutMovingTheCurrentRow) {
    Table& t = dm().tblOGData;
    t.open();
    for (int recPrdIdx : {1, 2})
        for (int hour = 0; hour < 5; ++hour)
            addWholeData(t, recPrdIdx, 1, hour, recPrdIdx * 100 + hour);
    t.setFilter(FilterCondition::byPeriod(1));
    t.setFiltered(true);
    t.moveBy(1);
    const int avlb = t.fieldIndex(col::AVLB);
    auto pageOf = [&](int offset, int count) {
        QList<int> values;
        for (const QVariantList& row : t.readRows(offset, count))
            values << row[avlb].toInt();
        return values;
    };
    EXPECT_EQ(pageOf(0, 2), (QList<int>{100, 101}));
    EXPECT_EQ(pageOf(2, 2), (QList<int>{102, 103}));
    t.setFilter(FilterCondition::byPeriod(2));
    EXPECT_EQ(pageOf(0, 2), (QList<int>{200, 201}));
    t.setFilter(FilterCondition::byPeriod(1));
    EXPECT_EQ(pageOf(2, 2), (QList<int>{102, 103}));
    t.first();
    t.deleteRecord(); // 100 goes; the page after 103 is now at position 3
    EXPECT_EQ(pageOf(4, 2), QList<int>{});
    EXPECT_EQ(pageOf(3, 5), (QList<int>{104}));
    EXPECT_EQ(pageOf(-1, 2), QList<int>{});
    EXPECT_EQ(t.asInteger(col::AVLB), 101);
    EXPECT_EQ(t.readRows(0, 1).front().size(), static_cast<qsizetype>(t.fields().size()));
}

// A deletion stopped midway keeps what it deleted, and the table shows what is left.
TEST_F(TableTest, DeletingASelectionRowByRow) {
    Table& t = dm().tblOGData;
    t.open();
    for (int recPrdIdx : {1, 2})
        for (int hour = 0; hour < 4; ++hour)
            addData(t, recPrdIdx, 1, hour, 0);
    t.setFilter(FilterCondition::byPeriod(1));
    t.setFiltered(true);
    int steps = 0;
    EXPECT_THROW(t.deleteAll([&steps] {
        if (++steps == 2)
            throw EDatabaseError(QStringLiteral("stop"));
    }),
                 EDatabaseError);
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.recNo(), 1);
    EXPECT_EQ(t.deleteAll([&steps] { ++steps; }), 2);
    EXPECT_EQ(steps, 4);
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_EQ(t.deleteAll(), 0);
    t.setFiltered(false);
    EXPECT_EQ(t.recordCount(), 4);
}

TEST_F(TableTest, AutoIncKeysAreNeverReusedAfterDeletingTheHighest) {
    Table& meas = dm().tblMeas;
    meas.open();
    for (int seq = 1; seq <= 3; ++seq)
        addRow(meas,
               {{"SeqNbr", seq}, {"Date", encodeDate(2003, 1, 1)}, {"MSTID", QStringLiteral("A")}});
    meas.last();
    meas.deleteRecord();
    meas.deleteRecord();
    EXPECT_EQ(meas.recordCount(), 1);
    addRow(meas, {{"SeqNbr", 4}, {"Date", encodeDate(2003, 1, 1)}, {"MSTID", QStringLiteral("A")}});
    EXPECT_EQ(meas.asInteger(QStringLiteral("MeasIdx")), 4);
    meas.deleteRecord();
    meas.close();
    reopen();
    Table& again = dm().tblMeas;
    again.open();
    addRow(again,
           {{"SeqNbr", 5}, {"Date", encodeDate(2003, 1, 1)}, {"MSTID", QStringLiteral("A")}});
    EXPECT_EQ(again.asInteger(QStringLiteral("MeasIdx")), 5);
}

TEST_F(TableTest, EditPostCancelAndLeavingARow) {
    Table& t = dm().tblExchName;
    t.open();
    addRow(t, {{"MSTID", QStringLiteral("AAA")}, {"ExchName", QStringLiteral("AAA")}});
    addRow(t, {{"MSTID", QStringLiteral("BBB")}, {"ExchName", QStringLiteral("BBB")}});

    t.first();
    t.edit();
    EXPECT_EQ(t.state(), Table::State::Edit);
    t.setFieldValue(QStringLiteral("ExchName"), QStringLiteral("Центральная"));
    t.cancel();
    EXPECT_EQ(t.asString(QStringLiteral("ExchName")), QStringLiteral("AAA"));

    t.edit();
    t.setFieldValue(QStringLiteral("ExchName"), QStringLiteral("Центральная"));
    t.post();
    EXPECT_EQ(t.state(), Table::State::Browse);
    EXPECT_EQ(t.recordCount(), 2);

    // Moving on posts a changed row; an unchanged appended row is dropped.
    t.last();
    t.edit();
    t.setFieldValue(QStringLiteral("ExchName"), QStringLiteral("Северная"));
    t.first();
    t.append();
    t.next();
    EXPECT_EQ(t.recordCount(), 2);
    t.close();
    t.open();
    EXPECT_EQ(walk(t, "ExchName"),
              (QStringList{QStringLiteral("Центральная"), QStringLiteral("Северная")}));

    // An appended row is dropped when the table closes.
    t.append();
    t.setFieldValue(QStringLiteral("MSTID"), QStringLiteral("CCC"));
    t.close();
    t.open();
    EXPECT_EQ(t.recordCount(), 2);

    // Cancel of an append goes back to the row that was current.
    t.last();
    t.append();
    t.cancel();
    EXPECT_EQ(t.asString(QStringLiteral("MSTID")), QStringLiteral("BBB"));
}

TEST_F(TableTest, KeyViolationIsAnEngineErrorNamingTheKey) {
    Table& t = dm().tblOGData;
    t.open();
    addData(t, 1, 2, 8, 0);
    t.append();
    t.setFieldValue(QStringLiteral("RecPrdIdx"), 1);
    t.setFieldValue(QStringLiteral("ObjIdx"), 2);
    t.setFieldValue(QStringLiteral("StrOutTime"), encodeTime(8, 0));
    try {
        t.post();
        FAIL() << "a second row with the same key was posted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(typeid(e), typeid(EDBEngineError));
        EXPECT_EQ(e.message(), QStringLiteral("Запись с таким ключом уже есть в таблице OGData "
                                              "(RecPrdIdx=1, ObjIdx=2, StrOutTime=08:00:00)"));
    }
    // The row stays being appended until it is put right or dropped.
    EXPECT_EQ(t.state(), Table::State::Insert);
    t.setFieldValue(QStringLiteral("StrOutTime"), encodeTime(8, 15));
    t.post();
    EXPECT_EQ(t.recordCount(), 2);

    // The natural keys are unique too.
    Table& objects = dm().tblObjects;
    objects.open();
    addRow(objects, {{"MeasIdx", 1}, {"ObjID", 12}});
    EXPECT_THROW(addRow(objects, {{"MeasIdx", 1}, {"ObjID", 12}, {"OgOrInc", true}}),
                 EDBEngineError);
}

TEST_F(TableTest, MistakesOfTheCallerArePlainDatabaseErrors) {
    Table& t = dm().tblTKGMnem;
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const std::vector<Case> closedTable{
        {"first", [&] { t.first(); }},
        {"next", [&] { t.next(); }},
        {"locate", [&] { t.locate({QStringLiteral("MSTID")}, {QStringLiteral("AAA")}); }},
        {"append", [&] { t.append(); }},
        {"read", [&] { t.asString(QStringLiteral("MSTID")); }},
        {"count", [&] { t.recordCount(); }},
    };
    const std::vector<Case> openTable{
        {"unknown field", [&] { t.asString(QStringLiteral("NoSuchField")); }},
        {"unknown field position", [&] { t.asString(99); }},
        {"unknown field position read as a value", [&] { t.value(99); }},
        {"negative field position read as a value", [&] { t.value(-1); }},
        {"post without edit or append", [&] { t.post(); }},
        {"set a field without edit or append",
         [&] { t.setFieldValue(QStringLiteral("TkgMnem"), QStringLiteral("x")); }},
        {"locate by an unknown field", [&] { t.locate({QStringLiteral("Nope")}, {1}); }},
        {"locate with fewer values than fields",
         [&] {
             t.locate({QStringLiteral("MSTID"), QStringLiteral("TkgID")}, {1});
         }},
        {"post without a key field",
         [&] {
             t.append();
             t.setFieldValue(QStringLiteral("MSTID"), QStringLiteral("AAA"));
             t.post();
         }},
    };
    auto expectPlain = [](const Case& c) {
        SCOPED_TRACE(c.what);
        try {
            c.run();
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_EQ(typeid(e), typeid(EDatabaseError));
        }
    };
    for (const Case& c : closedTable)
        expectPlain(c);
    t.open();
    for (const Case& c : openTable)
        expectPlain(c);
    t.cancel();
    EXPECT_EQ(t.recordCount(), 0);
}

TEST_F(TableTest, LookupFollowsTheFilterOfTheNamesTable) {
    Table& names = dm().tblTKGMnem;
    names.open();
    addRow(names, {{"MSTID", QStringLiteral("BBB")},
                   {"TkgID", 12},
                   {"TkgMnem", QStringLiteral("Запад")},
                   {"TrunksCfgd", 30}});
    addRow(names, {{"MSTID", QStringLiteral("AAA")},
                   {"TkgID", 12},
                   {"TkgMnem", QStringLiteral("Восток")}}); // TrunksCfgd never typed in
    addRow(names, {{"MSTID", QStringLiteral("CCC")},
                   {"TkgID", 13},
                   {"TkgMnem", QStringLiteral("Юг")},
                   {"TrunksCfgd", 5}});
    Table& objects = dm().tblObjects;
    objects.open();
    addRow(objects, {{"MeasIdx", 1}, {"ObjID", 12}, {"OgOrInc", false}});

    struct Case {
        const char* filter; // nullptr: filtering off
        QString name;
        QVariant trunks;
    };
    for (const Case& c : std::vector<Case>{
             {"MSTID='BBB'", QStringLiteral("Запад"), 30},
             {"MSTID='AAA'", QStringLiteral("Восток"), QVariant()},
             {"MSTID='CCC'", QString(), QVariant()},
             {nullptr, QStringLiteral("Восток"), QVariant()}, // the first in MSTID order
         }) {
        SCOPED_TRACE(c.filter ? c.filter : "no filter");
        names.setFiltered(false);
        if (c.filter != nullptr) {
            names.setFilter(QString::fromUtf8(c.filter));
            names.setFiltered(true);
        }
        EXPECT_EQ(objects.asString(QStringLiteral("TKGMnem")), c.name);
        EXPECT_EQ(objects.value(QStringLiteral("TrunksCfgd")), c.trunks);
        EXPECT_EQ(objects.asInteger(QStringLiteral("TrunksCfgd")), c.trunks.toInt());
        EXPECT_EQ(objects.asString(QStringLiteral("TrunksCfgd")),
                  c.trunks.isValid() ? c.trunks.toString() : QString());
    }
    // The names table need not be open, and lookups cannot be written.
    names.close();
    EXPECT_EQ(objects.asString(QStringLiteral("TKGMnem")), QStringLiteral("Восток"));
    objects.edit();
    EXPECT_THROW(objects.setFieldValue(QStringLiteral("TKGMnem"), QStringLiteral("x")),
                 EDatabaseError);
    objects.cancel();
    // A field of an empty selection reads empty.
    objects.setFilter(QStringLiteral("MeasIdx=2"));
    objects.setFiltered(true);
    EXPECT_EQ(objects.asString(QStringLiteral("TKGMnem")), QString());
    EXPECT_EQ(objects.asInteger(QStringLiteral("ObjID")), 0);
}

// A lookup reads the first matching row in the order the names table is read in, and
// follows its filter as its values change.
TEST_F(TableTest, LookupFollowsTheReadOrderAndTheFilterValuesOfTheNamesTable) {
    Table& names = dm().tblTKGMnem;
    names.open();
    addRow(names,
           {{"MSTID", QStringLiteral("BBB")}, {"TkgID", 12}, {"TkgMnem", QStringLiteral("Запад")}});
    addRow(
        names,
        {{"MSTID", QStringLiteral("AAA")}, {"TkgID", 12}, {"TkgMnem", QStringLiteral("Восток")}});
    Table& objects = dm().tblObjects;
    objects.open();
    addRow(objects, {{"MeasIdx", 1}, {"ObjID", 12}, {"OgOrInc", false}});
    const auto name = [&] { return objects.asString(col::TKGMnem); };

    EXPECT_EQ(name(), QStringLiteral("Восток")); // MSTID order
    names.setIndexName(idx::TkgID);
    EXPECT_EQ(name(), QStringLiteral("Запад")); // by id, then as stored
    names.setIndexName(QString());
    EXPECT_EQ(name(), QStringLiteral("Восток"));

    names.setFilter(FilterCondition::byExchange(QStringLiteral("BBB")));
    names.setFiltered(true);
    EXPECT_EQ(name(), QStringLiteral("Запад"));
    for (int round = 0; round < 2; ++round) {
        names.setFilter(FilterCondition::byExchange(QStringLiteral("AAA")));
        EXPECT_EQ(name(), QStringLiteral("Восток"));
        names.setFilter(QStringLiteral("MSTID='BBB'"));
        EXPECT_EQ(name(), QStringLiteral("Запад"));
    }
    names.setFilter(FilterCondition::byExchange(QStringLiteral("CCC")));
    EXPECT_EQ(name(), QString());

    // Without a names table object, the whole table in its primary order.
    objects.setLookupTable(nullptr);
    EXPECT_EQ(name(), QStringLiteral("Восток"));
    objects.setLookupTable(&names);
    EXPECT_EQ(name(), QString());
}

TEST_F(TableTest, HooksRunAfterMovesChangesAndPosts) {
    Table& t = dm().tblExchName;
    QStringList events;
    t.afterScroll = [&](Table& table) {
        events << QStringLiteral("scroll ") + table.asString(QStringLiteral("MSTID"));
    };
    t.dataChange = [&](Table&) { events << QStringLiteral("change"); };
    t.afterPost = [&](Table&) { events << QStringLiteral("post"); };
    t.open();
    addRow(t, {{"MSTID", QStringLiteral("AAA")}});
    EXPECT_EQ(events, (QStringList{QStringLiteral("change"), QStringLiteral("scroll "),
                                   QStringLiteral("change"), QStringLiteral("change"),
                                   QStringLiteral("post"), QStringLiteral("change")}));
    events.clear();
    t.first();
    t.next(); // at the end: the row stays, still a scroll
    t.edit();
    EXPECT_EQ(events, (QStringList{QStringLiteral("change"), QStringLiteral("scroll AAA"),
                                   QStringLiteral("scroll AAA"), QStringLiteral("change")}));
}

// The names window posts an exchange name from the data-change hook as soon as it is
// typed, and its after-post hook walks the table and comes back to the posted row.
TEST_F(TableTest, HooksMayPostAndMoveFromInsideAChange) {
    Table& t = dm().tblExchName;
    t.open();
    for (const char* id : {"AAA", "BBB", "CCC"})
        addRow(t, {{"MSTID", QString::fromUtf8(id)}, {"ExchName", QString::fromUtf8(id)}});
    QStringList listed;
    t.dataChange = [](Table& table) {
        if (table.state() == Table::State::Edit)
            table.post();
    };
    t.afterPost = [&](Table& table) {
        const int after = table.recNo() - 1;
        listed.clear();
        for (table.first(); !table.eof(); table.next())
            listed << table.asString(QStringLiteral("ExchName"));
        table.first();
        table.moveBy(after);
    };
    t.first();
    t.next();
    t.edit(); // posted at once by the hook
    EXPECT_EQ(t.state(), Table::State::Browse);
    EXPECT_EQ(listed,
              (QStringList{QStringLiteral("AAA"), QStringLiteral("BBB"), QStringLiteral("CCC")}));
    t.edit();
    EXPECT_EQ(t.state(), Table::State::Browse);
    EXPECT_THROW(t.setFieldValue(QStringLiteral("ExchName"), QStringLiteral("x")), EDatabaseError);

    t.dataChange = [](Table& table) {
        if (table.state() == Table::State::Edit &&
            table.asString(QStringLiteral("ExchName")) != QStringLiteral("BBB"))
            table.post();
    };
    t.edit();
    t.setFieldValue(QStringLiteral("ExchName"), QStringLiteral("Вторая"));
    EXPECT_EQ(t.state(), Table::State::Browse);
    EXPECT_EQ(t.asString(QStringLiteral("MSTID")), QStringLiteral("BBB"));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("AAA"), QStringLiteral("Вторая"),
                                   QStringLiteral("CCC")}));
}

// The data module sets no handler of its own: each table calls the ones its user sets.
TEST_F(TableTest, EachTableCallsTheHandlersItsUserSets) {
    for (Table* table : {&dm().tblMeas, &dm().tblRecPrd, &dm().tblObjects, &dm().tblOGData,
                         &dm().tblINCData, &dm().tblTKGMnem, &dm().tblExchName}) {
        EXPECT_FALSE(table->afterScroll);
        EXPECT_FALSE(table->dataChange);
        EXPECT_FALSE(table->afterPost);
    }
    int ogScrolls = 0, incScrolls = 0, exchChanges = 0, exchPosts = 0;
    dm().tblOGData.afterScroll = [&](Table&) { ++ogScrolls; };
    dm().tblINCData.afterScroll = [&](Table&) { ++incScrolls; };
    dm().tblExchName.dataChange = [&](Table&) { ++exchChanges; };
    dm().tblExchName.afterPost = [&](Table&) { ++exchPosts; };
    dm().tblOGData.open();
    dm().tblINCData.open();
    dm().tblINCData.first();
    dm().tblExchName.open();
    addRow(dm().tblExchName, {{"MSTID", QStringLiteral("AAA")}});
    EXPECT_EQ(ogScrolls, 1);
    EXPECT_EQ(incScrolls, 2);
    EXPECT_GE(exchChanges, 3);
    EXPECT_EQ(exchPosts, 1);
}

} // namespace
} // namespace traxel::test
