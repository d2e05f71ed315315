#include "StoreTestSupport.h"

#include "common/DateTime.h"
#include "common/Errors.h"

#include <typeinfo>

namespace traxel::test {
namespace {

using TableTest = StoreTest;

TEST_F(TableTest, AppendPostLocateRead) {
    Table& t = dm().tblOGData;
    t.open();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recordCount(), 0);
    addRow(t, {{"RecPrdIdx", 1}, {"ObjIdx", 2}, {"StrOutTime", encodeTime(8, 0)},
               {"EndOutTime", encodeTime(8, 15)}, {"AVLB", 30}, {"OCC", 3.5}, {"SEIZ", 7}});
    EXPECT_EQ(t.asInteger(QStringLiteral("AVLB")), 30);
    EXPECT_TRUE(t.locate({"RecPrdIdx", "ObjIdx", "StrOutTime"}, {1, 2, encodeTime(8, 0)}));
    EXPECT_EQ(t.asDateTime(QStringLiteral("StrOutTime")), encodeTime(8, 0));
    EXPECT_EQ(t.asString(QStringLiteral("StrOutTime")), QStringLiteral("8:00:00"));
    EXPECT_EQ(t.asFloat(QStringLiteral("OCC")), 3.5);
    EXPECT_EQ(t.asString(QStringLiteral("CONG")), QString());
    EXPECT_FALSE(t.locate({"RecPrdIdx", "ObjIdx", "StrOutTime"}, {1, 2, encodeTime(8, 15)}));
    EXPECT_EQ(t.recordCount(), 1);
}

} // namespace
} // namespace traxel::test
