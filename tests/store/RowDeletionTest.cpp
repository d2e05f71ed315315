#include "store/RowDeletion.h"

#include "StoreTestSupport.h"
#include "common/DateTime.h"
#include "store/Catalogue.h"
#include "store/Columns.h"
#include "store/Database.h"
#include "store/Filter.h"
#include "store/Schema.h"
#include "store/TableRowWriter.h"

namespace traxel::test {
namespace {

class RowDeletionTest : public EngineStoreTest {
protected:
    const TableDef& og() { return *findTableDef(tbl::OGData); }

    // Counter rows of `trunkGroups` trunk groups at 08:00 in recording period `recPrdIdx`.
    void writeRows(int recPrdIdx, int trunkGroups) {
        TableRowWriter writer(dm().database(), og(),
                              QStringList{QStringLiteral("RecPrdIdx"), QStringLiteral("ObjIdx"),
                                          QStringLiteral("StrOutTime"),
                                          QStringLiteral("EndOutTime"), QStringLiteral("AVLB"),
                                          QStringLiteral("OCC"), QStringLiteral("COCC"),
                                          QStringLiteral("SEIZ"), QStringLiteral("ANSW")});
        for (int objIdx = 1; objIdx <= trunkGroups; ++objIdx) {
            writer.setInteger(0, recPrdIdx);
            writer.setInteger(1, objIdx);
            writer.setTime(2, encodeTime(8, 0));
            writer.setTime(3, encodeTime(8, 15));
            for (int column = 4; column < 9; ++column)
                writer.setInteger(column, 1);
            writer.addRow();
        }
        writer.flush();
    }
};

// More rows than a batch: each batch is told with the rows gone so far, exactly the rows
// selected go, and a table object that showed them counts its rows again.
TEST_P(RowDeletionTest, DeletesTheSelectedRowsBatchByBatch) {
    const int rows = 2 * RowDeletion::batchRows + 100;
    writeRows(1, rows);
    writeRows(2, 5);
    Table& shown = dm().tblOGData;
    shown.open();
    shown.setFiltered(true);
    shown.setFilter(FilterCondition::byPeriod(1));
    ASSERT_EQ(shown.recordCount(), rows);

    RowDeletion deletion(dm().database(), tbl::OGData, FilterCondition::byPeriod(1));
    EXPECT_EQ(deletion.size(), static_cast<std::size_t>(rows));
    std::vector<std::size_t> told;
    {
        WriteTransaction write(dm().database(), OnError::UndoAll);
        EXPECT_EQ(deletion.run([&](std::size_t deleted) { told.push_back(deleted); }),
                  static_cast<std::size_t>(rows));
        write.commit();
    }
    EXPECT_EQ(told, (std::vector<std::size_t>{1000, 2000, 2100}));
    EXPECT_FALSE(dm().catalogue().hasRows(tbl::OGData, FilterCondition::byPeriod(1)));
    EXPECT_TRUE(dm().catalogue().hasRows(tbl::OGData, FilterCondition::byPeriod(2)));
    EXPECT_EQ(RowDeletion(dm().database(), tbl::OGData, FilterCondition::byPeriod(2)).size(), 5u);
    EXPECT_EQ(shown.recordCount(), 0);
    // Nothing selected: nothing to do, and nothing told.
    told.clear();
    EXPECT_EQ(RowDeletion(dm().database(), tbl::OGData, FilterCondition::byPeriod(1))
                  .run([&](std::size_t deleted) { told.push_back(deleted); }),
              0u);
    EXPECT_TRUE(told.empty());
}

TRAXEL_ON_BOTH_ENGINES(RowDeletionTest);

} // namespace
} // namespace traxel::test
