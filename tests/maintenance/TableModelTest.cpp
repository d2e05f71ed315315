// The grid model over a table: texts, paging, the current row both ways, edits.

#include "maintenance/MaintenanceFixture.h"
#include "maintenance/gui/DBGrid.h"
#include "store/DataModule.h"

#include <gtest/gtest.h>

namespace traxel::test {
namespace {

class GridModel : public MaintenanceFixture {
protected:
    void SetUp() override {
        MaintenanceFixture::SetUp();
        // Many rows for one table: 700 output periods of one trunk group.
        std::string sql = "INSERT INTO OGData (RecPrdIdx,ObjIdx,StrOutTime,EndOutTime,AVLB,OCC,"
                          "COCC,SEIZ,ANSW,THRSW,CALLATT,CONG,OFFDATG) VALUES ";
        for (int i = 0; i < 700; ++i) {
            char time[16];
            std::snprintf(time, sizeof time, "%02d:%02d:%02d", i / 60 % 24, i % 60, i / 1440);
            sql += std::string(i ? "," : "") + "(99,1,'" + time + "','" + time + "',1," +
                   std::to_string(i) + ".125,0,0,0,0,0,0,0)";
        }
        execRaw(dbPath(), sql);
        table().open();
        table().setFiltered(true);
        table().setFilter(QStringLiteral("RecPrdIdx=99"));
        GridColumn start, occ;
        start.fieldName = QStringLiteral("StrOutTime");
        occ.fieldName = QStringLiteral("OCC");
        grid.setTable(&table(), {start, occ});
    }
    Table& table() { return dm().tblOGData; }
    TDBGrid grid;
};

TEST_F(GridModel, ReadsEveryRowInOrderWithoutMovingTheTable) {
    const TableModel& model = grid.tableModel();
    ASSERT_EQ(model.rowCount(), 700);
    EXPECT_EQ(model.text(0, 0), QStringLiteral("00:00"));
    EXPECT_EQ(model.text(0, 1), QStringLiteral("0,13"));
    EXPECT_EQ(model.text(699, 1), QStringLiteral("699,13"));
    for (int row = 0; row < 700; ++row)
        ASSERT_EQ(model.text(row, 1), QStringLiteral("%1,13").arg(row)) << row;
    EXPECT_EQ(table().recNo(), 1);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Зан-сть"));
}

TEST_F(GridModel, CurrentRowFollowsTheTableAndMovesIt) {
    table().last();
    grid.syncFromTable();
    EXPECT_EQ(grid.currentIndex().row(), 699);
    grid.setCurrentIndex(grid.model()->index(350, 0));
    EXPECT_EQ(table().recNo(), 351);
    EXPECT_EQ(table().asFloat(QStringLiteral("OCC")), 350.125);
}

TEST_F(GridModel, ReadOnlyUnlessEditable) {
    TableModel& model = grid.tableModel();
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("1"), Qt::EditRole));
}

} // namespace
} // namespace traxel::test
