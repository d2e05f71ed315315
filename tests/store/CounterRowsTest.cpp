// The counter reads that fetch chosen rows: the rows of many row ids at a time and the first
// output period of some objects, on either engine.
#include "store/CounterRows.h"

#include "StoreTestSupport.h"
#include "common/DateTime.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/StoredOutputPeriods.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace traxel::test {
namespace {

struct StoredPeriod {
    int recPrdIdx;
    int objIdx;
    const char* start;
    const char* end;
};

class CounterRowsTest : public EngineStoreTest {
protected:
    // OGData rows, their counters made of their position in `rows`.
    void store(const std::vector<StoredPeriod>& rows) {
        Database& db = dm().database();
        db.beginWrite(OnError::UndoAll);
        const QStringList columns{
            QStringLiteral("RecPrdIdx"),  QStringLiteral("ObjIdx"),  QStringLiteral("StrOutTime"),
            QStringLiteral("EndOutTime"), QStringLiteral("AVLB"),    QStringLiteral("OCC"),
            QStringLiteral("COCC"),       QStringLiteral("SEIZ"),    QStringLiteral("ANSW"),
            QStringLiteral("THRSW"),      QStringLiteral("CALLATT"), QStringLiteral("CONG"),
            QStringLiteral("OFFDATG")};
        const auto writer = db.connection().rowWriter(QStringLiteral("OGData"), columns);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto n = static_cast<long long>(i);
            writer->setInteger(0, rows[i].recPrdIdx);
            writer->setInteger(1, rows[i].objIdx);
            writer->setText(2, rows[i].start);
            writer->setText(3, rows[i].end);
            writer->setInteger(4, n);
            writer->setReal(5, 0.5 * static_cast<double>(n));
            writer->setReal(6, 0.25 * static_cast<double>(n));
            for (int column = 7; column < 13; ++column)
                writer->setInteger(column, n * 13 + column);
            writer->addRow();
        }
        writer->flush();
        db.commit();
    }
    std::vector<RowId> rowIdsOf(int recPrdIdx) {
        std::vector<AnalysedValue> values;
        std::vector<int> objIdxs;
        CounterRowReader(dm().database(), false).readAnalysed(recPrdIdx, false, values, objIdxs);
        std::vector<RowId> ids;
        for (const AnalysedValue& value : values)
            ids.push_back(value.row);
        return ids;
    }
};

// More rows than one statement binds, asked for in an order of their own, some twice and
// one that is not stored: each as readRow reads it, in the order asked.
TEST_P(CounterRowsTest, ManyRowsReadAsEachAloneInTheOrderAsked) {
    std::vector<StoredPeriod> rows;
    for (int obj = 1; obj <= 600; ++obj)
        rows.push_back({1, obj, "08:00:00", "08:15:00"});
    store(rows);
    std::vector<RowId> asked = rowIdsOf(1);
    ASSERT_EQ(asked.size(), 600u);
    std::reverse(asked.begin(), asked.end());
    asked.insert(asked.begin() + 300, asked[10]);
    asked.push_back(asked.front());
    std::int64_t unknown = 0;
    for (const RowId id : asked)
        unknown = std::max(unknown, id.engineValue() + 1);
    asked.insert(asked.begin() + 5, RowId(unknown));
    CounterRowReader reader(dm().database(), false);
    const std::vector<CounterRow> read = reader.readRows(asked);
    ASSERT_EQ(read.size(), asked.size());
    for (std::size_t i = 0; i < asked.size(); ++i)
        EXPECT_EQ(read[i], reader.readRow(asked[i])) << i;
    EXPECT_EQ(read[5], CounterRow{});
    EXPECT_EQ(read[0].THRSW, 599 * 13 + 9); // the last stored row
    EXPECT_TRUE(reader.readRows({}).empty());
}

// The first row in key order (ObjIdx, then StrOutTime) of the objects asked for, whatever
// rows of other objects and objects without rows lie between.
TEST_P(CounterRowsTest, TheFirstTimesAreOfTheLeastObjectAskedForThatHasRows) {
    store({{1, 5, "08:00:00", "08:15:00"},
           {1, 5, "07:00:00", "07:30:00"},
           {1, 7, "09:00:00", "10:00:00"},
           {1, 9, "11:00:00", "11:05:00"},
           {2, 3, "06:00:00", "06:01:00"}});
    struct Case {
        int recPrdIdx;
        std::vector<int> objIdxs;
        std::optional<int> objIdx;
        TDateTime start;
        TDateTime end;
    };
    const Case cases[] = {
        {1, {5, 7}, 5, encodeTime(7, 0), encodeTime(7, 30)},
        {1, {7}, 7, encodeTime(9, 0), encodeTime(10, 0)},
        {1, {1, 2, 7, 9}, 7, encodeTime(9, 0), encodeTime(10, 0)},
        {1, {6, 8, 9}, 9, encodeTime(11, 0), encodeTime(11, 5)},
        {1, {3, 10}, std::nullopt, 0, 0},
        {1, {}, std::nullopt, 0, 0},
        {2, {3}, 3, encodeTime(6, 0), encodeTime(6, 1)},
        {3, {5}, std::nullopt, 0, 0},
    };
    CounterRowReader reader(dm().database(), false);
    for (const Case& c : cases) {
        const std::optional<OutputTimes> first = reader.readFirstTimes(c.recPrdIdx, c.objIdxs);
        ASSERT_EQ(first.has_value(), c.objIdx.has_value())
            << c.recPrdIdx << " " << c.objIdxs.size();
        if (!first)
            continue;
        EXPECT_EQ(first->objIdx, *c.objIdx);
        EXPECT_NEAR(first->StrOutTime, c.start, 1e-9) << *c.objIdx;
        EXPECT_NEAR(first->EndOutTime, c.end, 1e-9) << *c.objIdx;
    }
}

// The stored output period starts a save asks about: each answer that of locating the row
// by its key, on a period whose starts are all times' texts and on one holding a start of
// another length; a start taken counts as stored from then on.
TEST_P(CounterRowsTest, StoredStartsAnswerAsLocatingEachRow) {
    store({{1, 1, "08:00:00", "08:15:00"},
           {1, 1, "08:15:00", "08:30:00"},
           {1, 2, "08:00:00", "08:15:00"},
           {1, 2, "8:15", "08:30:00"},
           {2, 1, "09:00:00", "09:15:00"},
           {2, 2, "09:15:00", "09:30:00"}});
    struct Case {
        int recPrdIdx;
        int objIdx;
        std::vector<std::pair<TDateTime, bool>> missing; // start, missing
    };
    const Case cases[] = {
        {2, 1, {{encodeTime(9, 0), false}, {encodeTime(9, 15), true}}},
        {2, 2, {{encodeTime(9, 0), true}, {encodeTime(9, 15), false}, {encodeTime(9, 0), false}}},
        {2, 3, {{encodeTime(9, 0), true}}},
        {1,
         1,
         {{encodeTime(8, 0), false},
          {encodeTime(8, 15), false},
          {encodeTime(8, 30), true},
          {encodeTime(8, 30), false}}},
        {1, 2, {{encodeTime(8, 0), false}, {encodeTime(8, 15), true}}},
        {1, 3, {{encodeTime(8, 0), true}}},
    };
    StoredOutputPeriods stored(dm().database(), QStringLiteral("OGData"));
    for (const Case& c : cases) {
        stored.read(c.recPrdIdx, c.objIdx);
        for (const auto& [start, missing] : c.missing)
            EXPECT_EQ(stored.takeIfMissing(start), missing)
                << c.recPrdIdx << " " << c.objIdx << " " << start;
    }
}

TRAXEL_ON_BOTH_ENGINES(CounterRowsTest);

} // namespace
} // namespace traxel::test
