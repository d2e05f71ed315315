#include "store/TableRowWriter.h"

#include "StoreTestSupport.h"
#include "common/DateTime.h"
#include "common/Errors.h"
#include "store/Columns.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <cmath>
#include <functional>
#include <limits>

namespace traxel::test {
namespace {

const QStringList counterColumns{col::RecPrdIdx, col::ObjIdx, col::StrOutTime, col::EndOutTime,
                                 col::AVLB,      col::OCC,    col::COCC,       col::SEIZ,
                                 col::ANSW,      col::THRSW,  col::CALLATT,    col::CONG,
                                 col::OFFDATG};

TDateTime quarter(int slot) {
    return encodeTime(8 + slot / 4, slot % 4 * 15);
}

// Every column of an OGData row but `skipped`, as a save sets them.
void setRow(TableRowWriter& row, int slot, int skipped = -1) {
    const std::function<void()> set[] = {
        [&] { row.setInteger(0, 1); },          [&] { row.setInteger(1, 2); },
        [&] { row.setTime(2, quarter(slot)); }, [&] { row.setTime(3, quarter(slot + 1)); },
        [&] { row.setInteger(4, 30); },         [&] { row.setReal(5, 1.5); },
        [&] { row.setReal(6, 0.5); },           [&] { row.setInteger(7, 100 + slot); },
        [&] { row.setInteger(8, 4); },          [&] { row.setInteger(9, 5); },
        [&] { row.setInteger(10, 6); },         [&] { row.setInteger(11, 7); },
        [&] { row.setInteger(12, 8); },
    };
    for (int column = 0; column < 13; ++column)
        if (column != skipped)
            set[column]();
}

class TableRowWriterTest : public StoreTest {
protected:
    TableRowWriter writer() {
        return TableRowWriter(dm().database(), *findTableDef(tbl::OGData), counterColumns);
    }
    std::string message(const std::function<void()>& work) {
        try {
            work();
        } catch (const AppError& error) {
            return error.message().toStdString();
        }
        return "(no error)";
    }
};

// A value the field cannot hold is refused by position in the words of the table layer.
TEST_F(TableRowWriterTest, ValuesAFieldCannotHoldAreRefusedAsTheTableLayerRefusesThem) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        int column;
        QVariant value;
        std::function<void(TableRowWriter&)> set;
    } cases[] = {
        {4, 70000, [](TableRowWriter& w) { w.setInteger(4, 70000); }},
        {4, -40000, [](TableRowWriter& w) { w.setInteger(4, -40000); }},
        {7, 2147483648LL, [](TableRowWriter& w) { w.setInteger(7, 2147483648LL); }},
        {5, nan, [&](TableRowWriter& w) { w.setReal(5, nan); }},
        {6, -infinity, [&](TableRowWriter& w) { w.setReal(6, -infinity); }},
        {2, 1.0e10, [](TableRowWriter& w) { w.setTime(2, 1.0e10); }},
        {3, nan, [&](TableRowWriter& w) { w.setTime(3, nan); }},
    };
    Table& table = dm().tblOGData;
    table.open();
    for (const auto& c : cases) {
        SCOPED_TRACE(counterColumns[c.column].toStdString());
        table.append();
        const std::string told =
            message([&] { table.setFieldValue(counterColumns[c.column], c.value); });
        table.cancel();
        ASSERT_NE(told, "(no error)");
        TableRowWriter row = writer();
        EXPECT_EQ(message([&] { c.set(row); }), told);
    }
}

TEST_F(TableRowWriterTest, ARowWithAColumnNotGivenIsRefused) {
    TableRowWriter row = writer();
    setRow(row, 0);
    row.addRow();
    // The values of the row before do not stand in for the next row's.
    setRow(row, 1, 8);
    EXPECT_EQ(message([&] { row.addRow(); }), "Не заполнено поле ANSW в таблице OGData");
    row.setValue(8, QVariant());
    EXPECT_EQ(message([&] { row.addRow(); }), "(no error)") << "ANSW may be empty";
    setRow(row, 2);
    row.setValue(2, QString());
    EXPECT_EQ(message([&] { row.addRow(); }), "Не заполнено поле StrOutTime в таблице OGData");
}

TEST_F(TableRowWriterTest, CountsTheRowsItStoredLeavingOutStoredKeys) {
    Table& table = dm().tblOGData;
    table.open();
    ASSERT_EQ(table.recordCount(), 0);
    const WriteTransaction transaction(dm().database(), OnError::UndoAll);
    TableRowWriter row = writer();
    for (int slot : {0, 1, 0, 2, 1}) {
        setRow(row, slot);
        row.addRow();
    }
    EXPECT_TRUE(row.holdsRows());
    EXPECT_EQ(row.flush(), 3);
    EXPECT_FALSE(row.holdsRows());
    setRow(row, 3);
    row.addRow();
    EXPECT_EQ(row.flush(), 4);
    EXPECT_EQ(table.recordCount(), 4) << "the count the table layer kept went stale";
}

// The engine refusing a row is told as a posted row's refusal.
TEST_F(TableRowWriterTest, ARowTheEngineRefusesIsToldAsTheTableLayerTellsIt) {
    dm().database().execute("CREATE INDEX refuse ON OGData "
                            "(CASE WHEN SEIZ = 101 THEN abs(-9223372036854775807 - 1) END)");
    Table& table = dm().tblOGData;
    table.open();
    table.append();
    for (const auto& [column, value] : std::initializer_list<std::pair<int, QVariant>>{
             {0, 1}, {1, 2}, {2, encodeTime(8, 15)}, {3, encodeTime(8, 30)}, {4, 30}, {7, 101}})
        table.setFieldValue(counterColumns[column], value);
    const std::string told = message([&] { table.post(); });
    table.cancel();
    ASSERT_NE(told, "(no error)");

    TableRowWriter row = writer();
    setRow(row, 1);
    EXPECT_EQ(message([&] { row.addRow(); }), told);
}

} // namespace
} // namespace traxel::test
