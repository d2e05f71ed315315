#include "store/Filter.h"

#include "StoreTestSupport.h"
#include "common/DateTime.h"
#include "common/Errors.h"
#include "store/Columns.h"
#include "store/Schema.h"
#include "store/SqlBuilder.h"

#include <typeinfo>

namespace traxel::test {
namespace {

class FilterTest : public EngineStoreTest {
protected:
    FilterTest() {
        Table& names = dm().tblTKGMnem;
        names.open();
        for (const char* id : {"AAA", "A'B", "x'", "'", "ABC", "abc"})
            addRow(names, {{"MSTID", QString::fromUtf8(id)}, {"TkgID", 1}});
        Table& data = dm().tblINCData;
        data.open();
        for (int recPrdIdx : {1, 2})
            for (int objIdx : {1, 2, 3})
                for (int hour : {8, 9})
                    addRow(data, {{"RecPrdIdx", recPrdIdx},
                                  {"ObjIdx", objIdx},
                                  {"StrOutTime", encodeTime(hour, 0)}});
        Table& periods = dm().tblRecPrd;
        periods.open();
        for (int measIdx : {1, 1, 2})
            addRow(periods, {{"MeasIdx", measIdx},
                             {"RecDate", encodeDate(2003, 3, periods.recordCount() + 1)},
                             {"StartRecTime", encodeTime(0, 0)}});
    }

    static int filteredCount(Table& table, const QString& filter) {
        table.setFilter(filter);
        table.setFiltered(true);
        const int count = table.recordCount();
        int walked = 0;
        for (table.first(); !table.eof(); table.next())
            ++walked;
        EXPECT_EQ(walked, count) << filter.toStdString();
        table.setFiltered(false);
        return count;
    }
};

TEST_P(FilterTest, EachFormSelectsExactlyItsRows) {
    struct Case {
        Table* table;
        const char* filter;
        int rows;
    };
    Table* names = &dm().tblTKGMnem;
    Table* data = &dm().tblINCData;
    Table* periods = &dm().tblRecPrd;
    for (const Case& c : std::vector<Case>{
             {periods, "MeasIdx=1", 2},
             {periods, "MeasIdx=2", 1},
             {periods, "MeasIdx=-5", 0},
             {names, "MSTID='AAA'", 1},
             {names, "MSTID='abc'", 1}, // case counts
             {names, "MSTID='A'B'", 1}, // a quote inside the id
             {names, "MSTID='x''", 1},
             {names, "MSTID='''", 1},
             {names, "MSTID=''", 0},
             {names, "MSTID='x' or 1=1 --'", 0},
             {names, "MSTID='AAA' or MSTID='ABC'", 0},
             {data, "(RecPrdIdx=1) and (ObjIdx=2)", 2},
             {data, "(RecPrdIdx=2) and (StrOutTime='09:00:00')", 3},
             {data, "(RecPrdIdx=2) and (StrOutTime='8:00:00')", 3},
             {data, "(RecPrdIdx=2) and (StrOutTime='8:00')", 3},
             {data, "RecPrdIdx=1", 6},
             {data, "RecPrdIdx=3", 0},
         }) {
        EXPECT_EQ(filteredCount(*c.table, QString::fromUtf8(c.filter)), c.rows) << c.filter;
    }
    // Nothing of a hostile filter reached the tables.
    EXPECT_EQ(names->recordCount(), 6);
}

TEST_P(FilterTest, AnyOtherTextIsAPlainErrorNamingIt) {
    struct Case {
        Table* table;
        const char* filter;
    };
    Table* names = &dm().tblTKGMnem;
    Table* data = &dm().tblINCData;
    Table* periods = &dm().tblRecPrd;
    for (const Case& c : std::vector<Case>{
             {periods, "MeasIdx = 1"},
             {periods, "MeasIdx=1 or 1=1"},
             {periods, "MeasIdx=1; DROP TABLE RecPrd"},
             {periods, "MeasIdx="},
             {periods, "MeasIdx=abc"},
             {periods, "measidx=1"},
             {periods, "ObjIdx=1"},
             {names, "MSTID=AAA"},
             {names, "MSTID='AAA"},
             {names, "MSTID=\"AAA\""},
             {data, "(RecPrdIdx=1) and (ObjIdx=2"},
             {data, "(RecPrdIdx=1)and(ObjIdx=2)"},
             {data, "(RecPrdIdx=1) or (ObjIdx=2)"},
             {data, "(RecPrdIdx=1) and (StrOutTime='25:00:00')"},
             {data, "(RecPrdIdx=1) and (StrOutTime='')"},
             {data, "(RecPrdIdx=1) and (StrOutTime='8:00:00' or 1=1)"},
             {data, "MeasIdx=1"}, // a field the table does not have
             {names, "RecPrdIdx=1"},
         }) {
        const QString text = QString::fromUtf8(c.filter);
        SCOPED_TRACE(c.filter);
        c.table->setFilter(text); // not checked while filtering is off
        try {
            c.table->setFiltered(true);
            ADD_FAILURE() << "accepted";
        } catch (const std::exception& e) {
            EXPECT_EQ(typeid(e), typeid(EDatabaseError));
            EXPECT_TRUE(static_cast<const EDatabaseError&>(e).message().contains(text));
        }
        EXPECT_FALSE(c.table->filtered());
        // With filtering on, the text is checked as it is set and the old one stays.
        c.table->setFilter(QString());
        c.table->setFiltered(true);
        EXPECT_THROW(c.table->setFilter(text), EDatabaseError);
        EXPECT_EQ(c.table->filter(), QString());
        c.table->setFiltered(false);
    }
}

TEST_P(FilterTest, ANewFilterMovesToItsFirstRow) {
    Table& data = dm().tblINCData;
    data.setFilter(QStringLiteral("(RecPrdIdx=2) and (ObjIdx=3)"));
    data.setFiltered(true);
    EXPECT_EQ(data.asInteger(QStringLiteral("ObjIdx")), 3);
    EXPECT_EQ(data.recNo(), 1);
    data.next();
    data.setFilter(QStringLiteral("(RecPrdIdx=2) and (ObjIdx=1)"));
    EXPECT_EQ(data.asInteger(QStringLiteral("ObjIdx")), 1);
    EXPECT_EQ(data.asString(QStringLiteral("StrOutTime")), QStringLiteral("8:00:00"));
    EXPECT_EQ(data.recNo(), 1);
    EXPECT_EQ(data.recordCount(), 2);
}

// A filter made from typed values is the filter its text parses to: the same condition,
// the same text, and the same WHERE clause with the same bound values.
TEST(FilterBuilderTest, EachBuilderEqualsTheParseOfItsText) {
    using Value = StoredValue;
    struct Case {
        FilterCondition built;
        QString table;
        const char* text;
        const char* where;
        std::vector<StoredValue> values;
    };
    for (const Case& c : std::vector<Case>{
             {FilterCondition::byJob(7),
              tbl::RecPrd,
              "MeasIdx=7",
              " WHERE \"MeasIdx\"=?",
              {Value::ofInteger(7)}},
             {FilterCondition::byJob(-5),
              tbl::Objects,
              "MeasIdx=-5",
              " WHERE \"MeasIdx\"=?",
              {Value::ofInteger(-5)}},
             {FilterCondition::byExchange(QStringLiteral("AAA")),
              tbl::TKGMNEM,
              "MSTID='AAA'",
              " WHERE \"MSTID\"=?",
              {Value::ofText("AAA")}},
             {FilterCondition::byExchange(QStringLiteral("A'B")),
              tbl::ExchName,
              "MSTID='A'B'",
              " WHERE \"MSTID\"=?",
              {Value::ofText("A'B")}},
             {FilterCondition::byExchange(QStringLiteral("'")),
              tbl::TKGMNEM,
              "MSTID='''",
              " WHERE \"MSTID\"=?",
              {Value::ofText("'")}},
             {FilterCondition::byExchange(QString()),
              tbl::TKGMNEM,
              "MSTID=''",
              " WHERE \"MSTID\"=?",
              {Value::ofText("")}},
             {FilterCondition::byExchange(QStringLiteral("Мск")),
              tbl::TKGMNEM,
              "MSTID='Мск'",
              " WHERE \"MSTID\"=?",
              {Value::ofText("Мск")}},
             {FilterCondition::byPeriod(3),
              tbl::OGData,
              "RecPrdIdx=3",
              " WHERE \"RecPrdIdx\"=?",
              {Value::ofInteger(3)}},
             {FilterCondition::byPeriodAndObject(1, 2),
              tbl::INCData,
              "(RecPrdIdx=1) and (ObjIdx=2)",
              " WHERE \"RecPrdIdx\"=? AND \"ObjIdx\"=?",
              {Value::ofInteger(1), Value::ofInteger(2)}},
             {FilterCondition::byPeriodAndStartTime(2, encodeTime(9, 0)),
              tbl::OGData,
              "(RecPrdIdx=2) and (StrOutTime='9:00:00')",
              " WHERE \"RecPrdIdx\"=? AND \"StrOutTime\"=?",
              {Value::ofInteger(2), Value::ofText("09:00:00")}},
             {FilterCondition::byPeriodAndStartTime(2, encodeTime(23, 59)),
              tbl::INCData,
              "(RecPrdIdx=2) and (StrOutTime='23:59:00')",
              " WHERE \"RecPrdIdx\"=? AND \"StrOutTime\"=?",
              {Value::ofInteger(2), Value::ofText("23:59:00")}},
             {FilterCondition(), tbl::Meas, "", "", {}},
         }) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const TableDef& table = *findTableDef(c.table);
        const FilterCondition parsed = parseFilter(text, table);
        EXPECT_EQ(c.built.text(), text);
        EXPECT_TRUE(c.built == parsed);
        const SqlBuilder sql(table);
        const BoundClause built = sql.where(c.built);
        EXPECT_TRUE(built == sql.where(parsed));
        EXPECT_EQ(built.sql, QString::fromUtf8(c.where));
        EXPECT_TRUE(built.values == c.values);
    }
    // The other time texts a window may write select the same output period.
    const TableDef& og = *findTableDef(tbl::OGData);
    for (const char* text :
         {"(RecPrdIdx=2) and (StrOutTime='09:00:00')", "(RecPrdIdx=2) and (StrOutTime='9:00')"})
        EXPECT_TRUE(parseFilter(QString::fromUtf8(text), og) ==
                    FilterCondition::byPeriodAndStartTime(2, encodeTime(9, 0)))
            << text;
}

TEST_P(FilterTest, ATypedFilterSelectsAsItsTextAndReadsBackAsIt) {
    Table& names = dm().tblTKGMnem;
    struct Case {
        QString id;
        int rows;
    };
    for (const Case& c : std::vector<Case>{
             {QStringLiteral("AAA"), 1},
             {QStringLiteral("A'B"), 1},
             {QStringLiteral("x'"), 1},
             {QStringLiteral("'"), 1},
             {QStringLiteral("abc"), 1},
             {QStringLiteral("x' or 1=1 --"), 0},
             {QStringLiteral("AAA' or MSTID='ABC"), 0},
             {QStringLiteral("'; DROP TABLE TKGMNEM; --"), 0},
         }) {
        SCOPED_TRACE(c.id.toStdString());
        names.setFilter(FilterCondition::byExchange(c.id));
        EXPECT_EQ(names.filter(), QStringLiteral("MSTID='") + c.id + QStringLiteral("'"));
        names.setFiltered(true);
        EXPECT_EQ(names.recordCount(), c.rows);
        for (names.first(); !names.eof(); names.next())
            EXPECT_EQ(names.asString(col::MSTID), c.id);
        // Set while filtering is on, it moves to its first row at once.
        names.setFilter(QStringLiteral("MSTID='ABC'"));
        names.setFilter(FilterCondition::byExchange(c.id));
        EXPECT_EQ(names.eof(), c.rows == 0);
        EXPECT_EQ(names.recordCount(), c.rows);
        names.setFiltered(false);
    }
    // Nothing of a hostile id reached the table.
    EXPECT_EQ(names.recordCount(), 6);

    Table& data = dm().tblINCData;
    data.setFilter(FilterCondition::byPeriodAndStartTime(2, encodeTime(8, 0)));
    data.setFiltered(true);
    EXPECT_EQ(data.recordCount(), 3);
    EXPECT_EQ(data.filter(), QStringLiteral("(RecPrdIdx=2) and (StrOutTime='8:00:00')"));
    data.setFilter(FilterCondition::byPeriodAndObject(1, 3));
    EXPECT_EQ(data.recordCount(), 2);
    EXPECT_EQ(data.asInteger(col::ObjIdx), 3);
    // A field the table does not have is refused as a text naming it would be, and the
    // filter before stays.
    try {
        data.setFilter(FilterCondition::byJob(1));
        ADD_FAILURE() << "accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("MeasIdx=1")));
    }
    EXPECT_EQ(data.filter(), QStringLiteral("(RecPrdIdx=1) and (ObjIdx=3)"));
    EXPECT_EQ(data.recordCount(), 2);
    data.setFiltered(false);
    data.setFilter(FilterCondition::byJob(1)); // not checked while filtering is off
    EXPECT_THROW(data.setFiltered(true), EDatabaseError);
    EXPECT_FALSE(data.filtered());
}

TRAXEL_ON_BOTH_ENGINES(FilterTest);

} // namespace
} // namespace traxel::test
