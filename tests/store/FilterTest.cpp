#include "StoreTestSupport.h"
#include "common/DateTime.h"
#include "common/Errors.h"

#include <typeinfo>

namespace traxel::test {
namespace {

class FilterTest : public StoreTest {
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

TEST_F(FilterTest, EachFormSelectsExactlyItsRows) {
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

TEST_F(FilterTest, AnyOtherTextIsAPlainErrorNamingIt) {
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

TEST_F(FilterTest, ANewFilterMovesToItsFirstRow) {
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

} // namespace
} // namespace traxel::test
