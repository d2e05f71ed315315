#include "StoreTestSupport.h"
#include "common/DateTime.h"
#include "common/Errors.h"
#include "store/FieldValue.h"
#include "store/sqlite/SqliteEngine.h"

#include <sqlite3.h>
#include <typeinfo>

namespace traxel::test {
namespace {

using ValueTest = StoreTest;

// Result of setting one field of a row being appended.
struct Outcome {
    bool accepted;
    QString message;
};

Outcome setValue(Table& table, const char* field, const QVariant& value) {
    try {
        table.setFieldValue(QString::fromUtf8(field), value);
        return {true, QString()};
    } catch (const std::exception& e) {
        EXPECT_EQ(typeid(e), typeid(EDatabaseError));
        return {false, static_cast<const AppError&>(e).message()};
    }
}

TEST_F(ValueTest, FieldsTakeOnlyWhatTheyCanHold) {
    struct Case {
        const char* table;
        const char* field;
        QVariant value;
        bool accepted;
    };
    const QString sixteen = QStringLiteral("Транкгруппа-1234");
    for (const Case& c : std::vector<Case>{
             {"OGData", "AVLB", 65535, true}, // a report's word, whatever its value
             {"OGData", "AVLB", -32768, true},
             {"OGData", "AVLB", 65536, false},
             {"OGData", "AVLB", -32769, false},
             {"OGData", "SEIZ", 2147483647, true},
             {"OGData", "SEIZ", -2147483647 - 1, true},
             {"OGData", "SEIZ", 2147483648LL, false},
             {"OGData", "SEIZ", QStringLiteral("12"), true},
             {"OGData", "SEIZ", QStringLiteral("12a"), false},
             {"OGData", "OCC", 1.5, true},
             {"OGData", "OCC", QStringLiteral("1,5"), true},
             {"OGData", "OCC", QStringLiteral("много"), false},
             {"OGData", "StrOutTime", QStringLiteral("8:00"), true},
             {"OGData", "StrOutTime", QStringLiteral("25:00"), false},
             {"Meas", "Date", QStringLiteral("2003-02-29"), false},
             {"Meas", "Date", QStringLiteral("15.03.2003"), true},
             {"TKGMNEM", "TkgMnem", sixteen, true},
             {"TKGMNEM", "TkgMnem", QString(sixteen + QChar(u'5')), false},
             {"TKGMNEM", "TkgMnem", QStringLiteral("Łódź"), false}, // not in Windows-1251
             {"TKGMNEM", "TkgMnem", QStringLiteral("€ №"), true},
             {"TKGMNEM", "MSTID", QStringLiteral("ABCD"), false},
         }) {
        SCOPED_TRACE(std::string(c.table) + "." + c.field + " = " +
                     c.value.toString().toStdString());
        Table table(dm().database(), QString::fromUtf8(c.table));
        table.open();
        table.append();
        const Outcome outcome = setValue(table, c.field, c.value);
        EXPECT_EQ(outcome.accepted, c.accepted);
        if (!outcome.accepted) {
            // Says where and what, and leaves the field as it was.
            EXPECT_TRUE(outcome.message.contains(QString::fromUtf8(c.table)));
            EXPECT_TRUE(outcome.message.contains(QString::fromUtf8(c.field)));
            EXPECT_TRUE(outcome.message.contains(c.value.toString()));
            EXPECT_EQ(table.asString(QString::fromUtf8(c.field)), QString());
        }
    }
}

TEST_F(ValueTest, ARefusedValueStoresNothing) {
    Table& names = dm().tblTKGMnem;
    names.open();
    names.append();
    names.setFieldValue(QStringLiteral("MSTID"), QStringLiteral("AAA"));
    names.setFieldValue(QStringLiteral("TkgID"), 5);
    EXPECT_THROW(
        names.setFieldValue(QStringLiteral("TkgMnem"), QStringLiteral("Слишком длинное имя")),
        EDatabaseError);
    names.cancel();
    EXPECT_EQ(names.recordCount(), 0);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(sqliteHandle(dm().database()), "SELECT count(*) FROM TKGMNEM", -1, &stmt,
                       nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 0);
    sqlite3_finalize(stmt);
}

TEST_F(ValueTest, StoredFormsAreReadableByAnyTool) {
    Table& periods = dm().tblRecPrd;
    periods.open();
    addRow(periods, {{"MeasIdx", 1},
                     {"RecDate", encodeDate(2003, 3, 5)},
                     {"StartRecTime", encodeTime(8, 0)},
                     {"EndRecTime", encodeTime(23, 59)}});
    Table& objects = dm().tblObjects;
    objects.open();
    addRow(objects, {{"MeasIdx", 1}, {"ObjID", 12}, {"OgOrInc", true}});
    Table& names = dm().tblExchName;
    names.open();
    addRow(names, {{"MSTID", QStringLiteral("A1")}, {"ExchName", QStringLiteral("Центральная")}});
    Table& data = dm().tblOGData;
    data.open();
    addRow(data, {{"RecPrdIdx", 1},
                  {"ObjIdx", 1},
                  {"StrOutTime", encodeTime(8, 0)},
                  {"OCC", static_cast<double>(3.99f)}});

    struct Case {
        const char* sql;
        const char* expected;
    };
    for (const Case& c : std::vector<Case>{
             {"SELECT RecDate || '|' || StartRecTime || '|' || EndRecTime FROM RecPrd",
              "2003-03-05|08:00:00|23:59:00"},
             {"SELECT typeof(OgOrInc) || OgOrInc FROM Objects", "integer1"},
             {"SELECT ExchName FROM ExchName", "Центральная"},
             {"SELECT typeof(OCC) FROM OGData", "real"},
             {"SELECT typeof(AVLB) FROM OGData", "null"},
         }) {
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(sqliteHandle(dm().database()), c.sql, -1, &stmt, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), c.expected)
            << c.sql;
        sqlite3_finalize(stmt);
    }
    // Values come back exactly as they went in.
    EXPECT_EQ(data.asFloat(QStringLiteral("OCC")), static_cast<double>(3.99f));
    EXPECT_EQ(periods.asDateTime(QStringLiteral("EndRecTime")), encodeTime(23, 59));
    EXPECT_EQ(periods.asDateTime(QStringLiteral("RecDate")), encodeDate(2003, 3, 5));
    EXPECT_TRUE(objects.asBoolean(QStringLiteral("OgOrInc")));
    EXPECT_EQ(objects.value(QStringLiteral("OgOrInc")), QVariant(true));
}

TEST(StoredTextTest, SameTextsAsTheDateTimeModule) {
    for (const double value :
         {0.0, 1.0 / 86400 * 0.4, 1.0 / 86400 * 0.5, 0.999994, 0.999999, encodeTime(23, 59, 59),
          encodeTime(8, 0) + 37000, encodeDate(1, 1, 1), encodeDate(999, 12, 31),
          encodeDate(9999, 12, 31) + encodeTime(12, 30), -1.25, -693593.0}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(QString::fromStdString(storedTimeText(value)), toStoredTime(value));
        EXPECT_EQ(QString::fromStdString(storedDateText(value)), toStoredDate(value));
    }
}

TEST_F(ValueTest, LocateComparesWholeValuesExactly) {
    Table& names = dm().tblTKGMnem;
    names.open();
    for (const char* id : {"AB", "ABC", "abc"})
        addRow(names, {{"MSTID", QString::fromUtf8(id)}, {"TkgID", 7}});
    struct Case {
        QVariantList key;
        bool found;
        const char* mstid;
    };
    for (const Case& c : std::vector<Case>{
             {{QStringLiteral("ABC"), 7}, true, "ABC"},
             {{QStringLiteral("abc"), 7}, true, "abc"},
             {{QStringLiteral("AB"), 7}, true, "AB"},
             {{QStringLiteral("A"), 7}, false, nullptr},
             {{QStringLiteral("ABC"), 8}, false, nullptr},
             {{QStringLiteral("ABCD"), 7}, false, nullptr},        // longer than the field
             {{QStringLiteral("ABC"), 1LL << 40}, false, nullptr}, // out of its range
         }) {
        names.first();
        EXPECT_EQ(names.locate({QStringLiteral("MSTID"), QStringLiteral("TkgID")}, c.key), c.found);
        if (c.found)
            EXPECT_EQ(names.asString(QStringLiteral("MSTID")), QString::fromUtf8(c.mstid));
        else
            EXPECT_EQ(names.asString(QStringLiteral("MSTID")), QStringLiteral("AB"));
    }
}

} // namespace
} // namespace traxel::test
