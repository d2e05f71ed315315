#include "statistics/BusyHour.h"

#include "CounterDatabase.h"
#include "store/Filter.h"

#include <gtest/gtest.h>
#include <random>

namespace traxel {

void PrintTo(const BusyHourPosition& p, std::ostream* out) {
    *out << "day " << p.day << " position " << p.position;
}

namespace {

using test::counters;
using test::dec;

DayValues dayValues(const std::vector<std::vector<double>>& days) {
    DayValues values;
    std::int64_t lastRow = 0;
    for (const auto& day : days) {
        values.beginDay();
        for (const double value : day)
            values.add({RowId(++lastRow), value});
    }
    return values;
}

struct DayCase {
    const char* name;
    std::vector<double> values;
    std::optional<int> busy;
};

TEST(BusyHourOfDay, TableOfCases) {
    const std::vector<DayCase> cases = {
        {"empty day", {}, std::nullopt},
        {"all zeros: the first", {0, 0, 0}, 0},
        {"negative values: the first", {-1, -2}, 0},
        {"greatest in the middle", {1, 3, 2}, 1},
        {"tie exact in 32 bits: the earlier", {1, 2.5, 2.5}, 1},
        {"0.1 is stored rounded up: the earlier", {0.1, 0.1}, 0},
        {"0.7 is stored rounded down: the later", {0.7, 0.7}, 1},
        {"a smaller value above the stored maximum", {5.0000001, 5.00000005}, 1},
        {"a value just above a stored 5 wins", {5, 5.0000001}, 1},
        {"a tiny positive value beats zero", {0, 1e-30}, 1},
    };
    for (const DayCase& c : cases)
        EXPECT_EQ(busyHourOfDay(dayValues({c.values}).day(0)), c.busy) << c.name;
}

struct SpanCase {
    const char* name;
    std::vector<std::vector<double>> days;
    std::optional<BusyHourPosition> busy;
};

TEST(BusyHourOfPeriod, TableOfCases) {
    const std::vector<SpanCase> cases = {
        {"greatest on day 3 and again on day 5: day 3",
         {{1, 2}, {3}, {1, 9, 4}, {}, {9, 9}},
         BusyHourPosition{2, 1}},
        {"maximum carried across days: a later equal value loses",
         {{4}, {4}, {3.5}},
         BusyHourPosition{0, 0}},
        {"all zeros: first output period of the first day", {{0, 0}, {0}}, BusyHourPosition{0, 0}},
        {"first day empty, all zeros: still the first day", {{}, {0, 0}}, BusyHourPosition{0, 0}},
        {"first day empty, a value later", {{}, {0, 2}}, BusyHourPosition{1, 1}},
        {"no output period at all", {{}, {}}, BusyHourPosition{0, 0}},
        {"no day", {}, BusyHourPosition{0, 0}},
        {"0.7 on two days: the later (stored rounded down)",
         {{0.7}, {0.7}},
         BusyHourPosition{1, 0}},
    };
    for (const SpanCase& c : cases)
        EXPECT_EQ(busyHourOfPeriod(dayValues(c.days)), *c.busy) << c.name;
}

TEST(BusyHourOfDirection, TableOfCases) {
    const std::vector<SpanCase> cases = {
        {"all zeros: the first output period of the first day",
         {{0, 0}, {0}},
         BusyHourPosition{0, 0}},
        {"first day empty, zeros later: the second day", {{}, {0, 0}}, BusyHourPosition{1, 0}},
        {"no output period at all: none", {{}, {}}, std::nullopt},
        {"negative value above -1 still a candidate", {{-0.5}}, BusyHourPosition{0, 0}},
        {"values at or below -1 are not", {{-1, -3}}, std::nullopt},
        {"ties exact in 32 bits: the earliest", {{2}, {1, 2}}, BusyHourPosition{0, 0}},
        {"values taken as 32-bit floats: 0.7 twice is a tie",
         {{0.7}, {0.7}},
         BusyHourPosition{0, 0}},
        {"a value equal as a 32-bit float is a tie",
         {{5.0000001}, {5.00000005}},
         BusyHourPosition{0, 0}},
        {"greatest on a later day", {{1, 2}, {3, 2}}, BusyHourPosition{1, 0}},
    };
    for (const SpanCase& c : cases)
        EXPECT_EQ(busyHourOfDirection(dayValues(c.days)), c.busy) << c.name;
}

struct SumCase {
    const char* name;
    std::vector<std::vector<double>> outgoing;
    std::vector<std::vector<double>> incoming;
    std::optional<BusyHourPosition> busy;
};

TEST(BusyHourOfSum, TableOfCases) {
    const std::vector<SumCase> cases = {
        {"all zeros: none", {{0, 0}}, {{0, 0}}, std::nullopt},
        {"greatest sum, neither part the greatest",
         {{5, 3, 1}},
         {{0, 3, 4}},
         BusyHourPosition{0, 1}},
        {"equal sums: the earliest", {{1, 2}, {3}}, {{2, 1}, {0}}, BusyHourPosition{0, 0}},
        {"paired by position: 24 outgoing, 23 incoming",
         {std::vector<double>(24, 1.0)},
         {std::vector<double>(23, 1.0)},
         BusyHourPosition{0, 0}},
        {"the 24th outgoing period has no partner",
         {[] {
             std::vector<double> v(24, 1.0);
             v[23] = 50;
             return v;
         }()},
         {std::vector<double>(23, 1.0)},
         BusyHourPosition{0, 0}},
        {"a day with one direction empty gives no sum",
         {{9}, {1}},
         {{}, {1}},
         BusyHourPosition{1, 0}},
        {"sum rounded to 32 bits: 0.1 + 0.2 twice is a tie",
         {{0.1}, {0.1}},
         {{0.2}, {0.2}},
         BusyHourPosition{0, 0}},
        {"negative sums never exceed 0", {{-1}}, {{0.5}}, std::nullopt},
    };
    for (const SumCase& c : cases)
        EXPECT_EQ(busyHourOfSum(dayValues(c.outgoing), dayValues(c.incoming)), c.busy) << c.name;
}

// The counters of the current row of `data`, as a table object reads them.
CounterRow currentRow(const Table& data, bool outgoing) {
    CounterRow row;
    row.StrOutTime = data.asDateTime(QStringLiteral("StrOutTime"));
    row.EndOutTime = data.asDateTime(QStringLiteral("EndOutTime"));
    row.AVLB = data.asInteger(QStringLiteral("AVLB"));
    row.OCC = data.asFloat(QStringLiteral("OCC"));
    row.COCC = data.asFloat(QStringLiteral("COCC"));
    row.SEIZ = data.asInteger(QStringLiteral("SEIZ"));
    row.ANSW = data.asInteger(QStringLiteral("ANSW"));
    if (outgoing) {
        row.THRSW = data.asInteger(QStringLiteral("THRSW"));
        row.CALLATT = data.asInteger(QStringLiteral("CALLATT"));
        row.CONG = data.asInteger(QStringLiteral("CONG"));
        row.OFFDATG = data.asInteger(QStringLiteral("OFFDATG"));
    }
    return row;
}

// What the tables give when the busy hour is searched as the windows did it: the
// output-period table filtered to one day and one object, walked from its first row, and
// positioned on the candidate afterwards.
CounterRow tableBusyHour(Table& data, int recPrdIdx, int objIdx, AnalysedParameter parameter) {
    data.setFilter(QStringLiteral("(RecPrdIdx=%1) and (ObjIdx=%2)").arg(recPrdIdx).arg(objIdx));
    data.first();
    int candidate = data.recNo();
    float maximum = 0;
    const QString analysed =
        parameter == AnalysedParameter::Occupancy ? QStringLiteral("OCC") : QStringLiteral("COCC");
    while (!data.eof()) {
        const double value = data.asFloat(analysed);
        if (value > static_cast<double>(maximum)) {
            maximum = static_cast<float>(value);
            candidate = data.recNo();
        }
        data.next();
    }
    data.first();
    data.moveBy(candidate - 1);
    return currentRow(data, data.tableName() == QStringLiteral("OGData"));
}

// The rows of one object in one recording period, read by key, are the rows and values the
// table walks with the filter of that period and object, in its order: rows stored out of
// time order, another object's and another period's rows beside them, both directions.
TEST(CounterRowsOfAnObject, EqualTheFilteredWalk) {
    test::CounterDatabase db;
    const int job = db.job(12, dec(1));
    const int day = db.period(job, dec(1));
    const int otherDay = db.period(job, dec(2));
    const int og = db.object(job, 101, false);
    const int inc = db.object(job, 201, true);
    const int neighbour = db.object(job, 102, false);
    for (int i = 3; i >= 0; --i) {
        CounterRow row = counters(8 + i, 15, 15, 0.25 * i + 0.1, 3 * i);
        row.THRSW = 11 + i;
        row.CALLATT = 21 + i;
        row.CONG = 31 + i;
        row.OFFDATG = 41 + i;
        db.og(day, og, row);
        db.inc(day, inc, counters(8 + i, 0, 60, 1.5 * i, i));
    }
    db.og(day, neighbour, counters(9, 0, 15, 7));
    db.og(otherDay, og, counters(9, 0, 15, 8));
    for (const auto& [objIdx, incoming] : {std::pair{og, false}, std::pair{inc, true}}) {
        SCOPED_TRACE(objIdx);
        std::vector<CounterRow> read;
        CounterRowReader(db.dm().database(), incoming)
            .readObjectPeriod(day, objIdx, [&read](const CounterRow& row) { read.push_back(row); });
        Table& table = incoming ? db.dm().tblINCData : db.dm().tblOGData;
        table.setFilter(FilterCondition::byPeriodAndObject(day, objIdx));
        table.setFiltered(true);
        std::vector<CounterRow> walked;
        for (table.first(); !table.eof(); table.next())
            walked.push_back(currentRow(table, !incoming));
        ASSERT_EQ(read.size(), 4u);
        EXPECT_EQ(read, walked);
        EXPECT_LT(read.front().StrOutTime, read.back().StrOutTime);
    }
}

// A period's values held in pieces give each object all its values in order, also an
// object whose values run past the end of a piece, and only the kept objects' when told;
// the next period's read replaces them.
TEST(BusyHourReading, EveryObjectsValuesWholeAcrossPiecesAndOnlyTheKept) {
    test::CounterDatabase db;
    const int job = db.job(12, dec(1));
    const int first = db.period(job, dec(1));
    const int second = db.period(job, dec(2));
    std::vector<int> objects;
    for (int id = 1; id <= 4; ++id)
        objects.push_back(db.object(job, 100 + id, false));
    // 4 x 1440 values: more than one piece holds.
    const auto value = [](int day, std::size_t object, int minute) {
        return day * 1e6 + static_cast<double>(object) * 1e4 + minute;
    };
    for (const int day : {1, 2})
        for (std::size_t o = 0; o < objects.size(); ++o)
            for (int minute = 0; minute < 24 * 60; minute += day)
                db.og(day == 1 ? first : second, objects[o],
                      counters(minute / 60, minute % 60, 1, value(day, o, minute)));
    CounterRowReader reader(db.dm().database(), false);
    const auto expectValues = [&](const PeriodValues& values, int day, std::size_t o) {
        SCOPED_TRACE(testing::Message() << "day " << day << " object " << o);
        const std::span<const AnalysedValue> found = values.of(objects[o]);
        ASSERT_EQ(found.size(), static_cast<std::size_t>(24 * 60 / day));
        for (std::size_t i = 0; i < found.size(); ++i)
            ASSERT_EQ(found[i].value, value(day, o, static_cast<int>(i) * day)) << i;
    };
    PeriodValues all;
    all.read(reader, first, AnalysedParameter::Occupancy);
    for (std::size_t o = 0; o < objects.size(); ++o)
        expectValues(all, 1, o);
    all.read(reader, second, AnalysedParameter::Occupancy);
    for (std::size_t o = 0; o < objects.size(); ++o)
        expectValues(all, 2, o);

    PeriodValues kept;
    kept.keepOnly({objects[3], objects[1]});
    kept.read(reader, first, AnalysedParameter::Occupancy);
    EXPECT_TRUE(kept.of(objects[0]).empty());
    EXPECT_TRUE(kept.of(objects[2]).empty());
    expectValues(kept, 1, 1);
    expectValues(kept, 1, 3);
}

// Rows read in one pass per trunk group give the busy hours, and the very values, that
// the filter-per-day walk gives, on a database with many ties, rows stored out of time
// order, empty days and another job's rows.
TEST(BusyHourReading, EqualsTheFilterPerDayWalk) {
    test::CounterDatabase db;
    const int job = db.job(12, dec(1));
    const int other = db.job(13, dec(1));
    std::vector<int> days;
    for (int d = 1; d <= 4; ++d)
        days.push_back(db.period(job, dec(d)));
    const int otherDay = db.period(other, dec(1));
    struct Obj {
        int objIdx;
        bool incoming;
    };
    const std::vector<Obj> objects = {{db.object(job, 101, false), false},
                                      {db.object(job, 201, true), true},
                                      {db.object(job, 102, false), false}};
    const int otherObj = db.object(other, 101, false);
    std::mt19937 random(7);
    const std::vector<double> values = {0, 0.7, 2.5, 0.1, 1e-9, 3.99, 5.0000001, 5.00000005};
    for (const Obj& object : objects)
        for (std::size_t d = 0; d < days.size(); ++d) {
            if (d == 2 && object.objIdx == objects[0].objIdx)
                continue; // an empty day
            const int count = 3 + static_cast<int>(random() % 8);
            for (int i = count - 1; i >= 0; --i) { // later periods stored first
                CounterRow row = counters(i, 0, 60, values[random() % values.size()],
                                          static_cast<int>(random() % 50));
                row.COCC = values[random() % values.size()];
                row.AVLB = static_cast<std::int32_t>(random() % 3);
                if (object.incoming)
                    db.inc(days[d], object.objIdx, row);
                else
                    db.og(days[d], object.objIdx, row);
            }
        }
    db.og(otherDay, otherObj, counters(8, 0, 60, 99));

    for (const auto parameter :
         {AnalysedParameter::Occupancy, AnalysedParameter::ConversationOccupancy}) {
        for (const Obj& object : objects) {
            CounterRowReader reader(db.dm().database(), object.incoming);
            Table& table = object.incoming ? db.dm().tblINCData : db.dm().tblOGData;
            table.setFiltered(true);
            for (const int day : days) {
                SCOPED_TRACE(testing::Message() << "object " << object.objIdx << " day " << day);
                PeriodValues period;
                period.read(reader, day, parameter);
                const std::span<const AnalysedValue> found = period.of(object.objIdx);
                const CounterRow expected = tableBusyHour(table, day, object.objIdx, parameter);
                const std::optional<int> busy = busyHourOfDay(found);
                EXPECT_EQ(busy ? reader.readRow(found[static_cast<std::size_t>(*busy)].row)
                               : CounterRow{},
                          expected);
                // every output period in ascending StrOutTime, with its analysed value
                for (std::size_t i = 0; i < found.size(); ++i) {
                    const CounterRow row = reader.readRow(found[i].row);
                    EXPECT_EQ(found[i].value,
                              parameter == AnalysedParameter::Occupancy ? row.OCC : row.COCC);
                    if (i > 0) {
                        EXPECT_LT(reader.readRow(found[i - 1].row).StrOutTime, row.StrOutTime);
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace traxel
