#include "store/TrunkGroupEntries.h"

#include "StoreTestSupport.h"
#include "common/DateTime.h"
#include "store/Database.h"
#include "store/Filter.h"

#include <functional>

namespace traxel::test {
namespace {

constexpr int firstPeriod = 1 << 0;
constexpr int secondPeriod = 1 << 1;

// One Objects row of a job and the recording periods (bits) its counters are in.
struct ObjectPlan {
    int objId;
    bool rowIncoming;
    int outgoingPeriods = 0;
    int incomingPeriods = 0;
};

// "20 OG", "20 INC"; an entry for the direction other than its row's own ends in "*".
QStringList described(const std::vector<TrunkGroupEntry>& entries) {
    QStringList texts;
    for (const TrunkGroupEntry& e : entries)
        texts << QString::number(e.objId) +
                     (e.incoming ? QStringLiteral(" INC") : QStringLiteral(" OG")) +
                     (e.otherDirection() ? QStringLiteral("*") : QString());
    return texts;
}

class TrunkGroupEntriesTest : public StoreTest {
protected:
    TrunkGroupEntriesTest() {
        for (Table* t : {&dm().tblMeas, &dm().tblRecPrd, &dm().tblObjects, &dm().tblOGData,
                         &dm().tblINCData, &dm().tblTKGMnem})
            t->open();
        dm().tblObjects.addIndex(QStringLiteral("ObjectId"),
                                 {QStringLiteral("MeasIdx"), QStringLiteral("ObjID")});
    }

    // A job of two recording periods with its rows stored in the order given.
    int addJob(int seqNbr, const QString& mstid, const std::vector<ObjectPlan>& objects) {
        addRow(dm().tblMeas,
               {{"SeqNbr", seqNbr}, {"Date", encodeDate(2024, 3, seqNbr)}, {"MSTID", mstid}});
        const int measIdx = dm().tblMeas.asInteger(QStringLiteral("MeasIdx"));
        std::vector<int> periods;
        for (int day = 1; day <= 2; ++day) {
            addRow(dm().tblRecPrd, {{"MeasIdx", measIdx},
                                    {"RecDate", encodeDate(2024, 3, day)},
                                    {"StartRecTime", encodeTime(0, 0)},
                                    {"EndRecTime", encodeTime(23, 59)}});
            periods.push_back(dm().tblRecPrd.asInteger(QStringLiteral("RecPrdIdx")));
        }
        periods_[measIdx] = periods;
        for (const ObjectPlan& o : objects) {
            addRow(dm().tblObjects,
                   {{"MeasIdx", measIdx}, {"ObjID", o.objId}, {"OgOrInc", o.rowIncoming}});
            const int objIdx = dm().tblObjects.asInteger(QStringLiteral("ObjIdx"));
            addCounters(dm().tblOGData, measIdx, objIdx, o.outgoingPeriods);
            addCounters(dm().tblINCData, measIdx, objIdx, o.incomingPeriods);
        }
        return measIdx;
    }

    // Two output periods of the row in each recording period of the job that `periods` names.
    void addCounters(Table& table, int measIdx, int objIdx, int periods) {
        for (std::size_t i = 0; i < periods_[measIdx].size(); ++i) {
            if ((periods & (1 << i)) == 0)
                continue;
            for (int minute : {0, 15})
                addRow(table, {{"RecPrdIdx", periods_[measIdx][i]},
                               {"ObjIdx", objIdx},
                               {"StrOutTime", encodeTime(8, minute)},
                               {"EndOutTime", encodeTime(8, minute + 15)},
                               {"AVLB", 30}});
        }
    }

    int objIdxOf(int measIdx, int objId) {
        Table& t = dm().tblObjects;
        t.setFiltered(false);
        EXPECT_TRUE(
            t.locate({QStringLiteral("MeasIdx"), QStringLiteral("ObjID")}, {measIdx, objId}));
        return t.asInteger(QStringLiteral("ObjIdx"));
    }

    void addName(const QString& mstid, int tkgId, const QString& name, int trunks) {
        addRow(dm().tblTKGMnem,
               {{"MSTID", mstid}, {"TkgID", tkgId}, {"TkgMnem", name}, {"TrunksCfgd", trunks}});
    }

    // Read by key: whatever state the tables are in (LeavesTheTablesAsTheyWere).
    std::vector<TrunkGroupEntry> entries(int measIdx, const QString& index,
                                         TrunkGroupEntryOrder order) {
        return jobTrunkGroupEntries(dm(), measIdx, index, order);
    }

    std::map<int, std::vector<int>> periods_;
};

const QString primaryOrder;
const QString objectIdOrder = QStringLiteral("ObjectId");

// Rows are stored in an order of ids that differs from the order of the index "ObjectId".
TEST_F(TrunkGroupEntriesTest, ListsInEveryOrder) {
    constexpr int both = firstPeriod | secondPeriod;
    struct Case {
        const char* name;
        std::vector<ObjectPlan> objects;
        QStringList primaryApart, primaryTogether, objectIdApart, objectIdTogether;
    };
    const std::vector<Case> cases{
        {"plain rows with their own counters",
         {{30, false, both, 0}, {10, true, 0, both}, {20, false, firstPeriod, 0}},
         {QStringLiteral("30 OG"), QStringLiteral("20 OG"), QStringLiteral("10 INC")},
         {QStringLiteral("30 OG"), QStringLiteral("10 INC"), QStringLiteral("20 OG")},
         {QStringLiteral("20 OG"), QStringLiteral("30 OG"), QStringLiteral("10 INC")},
         {QStringLiteral("10 INC"), QStringLiteral("20 OG"), QStringLiteral("30 OG")}},
        {"plain rows without counters",
         {{30, true}, {10, false}, {20, true}},
         {QStringLiteral("10 OG"), QStringLiteral("30 INC"), QStringLiteral("20 INC")},
         {QStringLiteral("30 INC"), QStringLiteral("10 OG"), QStringLiteral("20 INC")},
         {QStringLiteral("10 OG"), QStringLiteral("20 INC"), QStringLiteral("30 INC")},
         {QStringLiteral("10 OG"), QStringLiteral("20 INC"), QStringLiteral("30 INC")}},
        // 30: an outgoing row whose incoming data refers to it; 20: an incoming row whose
        // outgoing data was stored later, in the second recording period only.
        {"rows with both directions",
         {{30, false, both, firstPeriod},
          {10, true, 0, both},
          {20, true, secondPeriod, both},
          {5, false, both, 0}},
         {QStringLiteral("30 OG"), QStringLiteral("20 OG*"), QStringLiteral("5 OG"),
          QStringLiteral("30 INC*"), QStringLiteral("10 INC"), QStringLiteral("20 INC")},
         {QStringLiteral("30 OG"), QStringLiteral("30 INC*"), QStringLiteral("10 INC"),
          QStringLiteral("20 OG*"), QStringLiteral("20 INC"), QStringLiteral("5 OG")},
         {QStringLiteral("5 OG"), QStringLiteral("20 OG*"), QStringLiteral("30 OG"),
          QStringLiteral("10 INC"), QStringLiteral("20 INC"), QStringLiteral("30 INC*")},
         {QStringLiteral("5 OG"), QStringLiteral("10 INC"), QStringLiteral("20 OG*"),
          QStringLiteral("20 INC"), QStringLiteral("30 OG"), QStringLiteral("30 INC*")}},
        {"a row with counters of the other direction only",
         {{7, false, 0, firstPeriod}, {3, true, firstPeriod, 0}},
         {QStringLiteral("7 OG"), QStringLiteral("3 OG*"), QStringLiteral("7 INC*"),
          QStringLiteral("3 INC")},
         {QStringLiteral("7 OG"), QStringLiteral("7 INC*"), QStringLiteral("3 OG*"),
          QStringLiteral("3 INC")},
         {QStringLiteral("3 OG*"), QStringLiteral("7 OG"), QStringLiteral("3 INC"),
          QStringLiteral("7 INC*")},
         {QStringLiteral("3 OG*"), QStringLiteral("3 INC"), QStringLiteral("7 OG"),
          QStringLiteral("7 INC*")}},
        {"an empty job", {}, {}, {}, {}, {}},
    };
    int seqNbr = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int measIdx = addJob(++seqNbr, QStringLiteral("MSK"), c.objects);
        using O = TrunkGroupEntryOrder;
        EXPECT_EQ(described(entries(measIdx, primaryOrder, O::DirectionsApart)), c.primaryApart);
        EXPECT_EQ(described(entries(measIdx, primaryOrder, O::RowsTogether)), c.primaryTogether);
        EXPECT_EQ(described(entries(measIdx, objectIdOrder, O::DirectionsApart)), c.objectIdApart);
        EXPECT_EQ(described(entries(measIdx, objectIdOrder, O::RowsTogether)), c.objectIdTogether);
    }
}

// Counter rows of another job's recording periods that name this job's rows, and rows of
// another job with both directions, change nothing.
TEST_F(TrunkGroupEntriesTest, CountersOfAnotherJobNeverCount) {
    const int job =
        addJob(1, QStringLiteral("MSK"), {{10, false, firstPeriod, 0}, {20, true, 0, firstPeriod}});
    const int other =
        addJob(2, QStringLiteral("MSK"),
               {{10, false, firstPeriod, firstPeriod}, {20, true, firstPeriod, firstPeriod}});
    addCounters(dm().tblINCData, other, objIdxOf(job, 10), secondPeriod);
    addCounters(dm().tblOGData, other, objIdxOf(job, 20), secondPeriod);

    EXPECT_EQ(described(entries(job, primaryOrder, TrunkGroupEntryOrder::RowsTogether)),
              (QStringList{QStringLiteral("10 OG"), QStringLiteral("20 INC")}));
    EXPECT_EQ(described(entries(other, primaryOrder, TrunkGroupEntryOrder::RowsTogether)),
              (QStringList{QStringLiteral("10 OG"), QStringLiteral("10 INC*"),
                           QStringLiteral("20 OG*"), QStringLiteral("20 INC")}));
}

// Which rows have counters of both directions is kept by every write through the tables,
// inside a write transaction or not, and stays when the file is opened again.
TEST_F(TrunkGroupEntriesTest, EveryWriteKeepsTheEntriesOfTheOtherDirection) {
    constexpr int both = firstPeriod | secondPeriod;
    const auto selectAndDelete = [](Table& table, const FilterCondition& filter) {
        table.setFilter(filter);
        table.setFiltered(true);
        table.deleteAll();
        table.setFiltered(false);
    };
    struct Case {
        const char* name;
        std::function<void(int job)> write;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {"deleting the only incoming rows of an outgoing row",
         [&](int job) {
             selectAndDelete(dm().tblINCData, FilterCondition::byPeriodAndObject(
                                                  periods_[job][0], objIdxOf(job, 30)));
         },
         {QStringLiteral("30 OG"), QStringLiteral("20 OG*"), QStringLiteral("20 INC"),
          QStringLiteral("10 OG")}},
        {"deleting one of its two incoming output periods",
         [&](int job) {
             selectAndDelete(dm().tblINCData, FilterCondition::byPeriodAndStartTime(
                                                  periods_[job][0], encodeTime(8, 0)));
         },
         {QStringLiteral("30 OG"), QStringLiteral("30 INC*"), QStringLiteral("20 OG*"),
          QStringLiteral("20 INC"), QStringLiteral("10 OG")}},
        {"deleting the recording period with the outgoing rows of an incoming row",
         [&](int job) {
             selectAndDelete(dm().tblOGData, FilterCondition::byPeriod(periods_[job][1]));
         },
         {QStringLiteral("30 OG"), QStringLiteral("30 INC*"), QStringLiteral("20 INC"),
          QStringLiteral("10 OG")}},
        {"deleting a row with both directions",
         [&](int job) {
             Table& objects = dm().tblObjects;
             objects.locate({QStringLiteral("ObjIdx")}, {objIdxOf(job, 30)});
             objects.deleteRecord();
         },
         {QStringLiteral("20 OG*"), QStringLiteral("20 INC"), QStringLiteral("10 OG")}},
        {"adding incoming rows to an outgoing row",
         [&](int job) { addCounters(dm().tblINCData, job, objIdxOf(job, 10), secondPeriod); },
         {QStringLiteral("30 OG"), QStringLiteral("30 INC*"), QStringLiteral("20 OG*"),
          QStringLiteral("20 INC"), QStringLiteral("10 OG"), QStringLiteral("10 INC*")}},
        {"turning an outgoing row with outgoing rows incoming",
         [&](int job) {
             Table& objects = dm().tblObjects;
             objects.locate({QStringLiteral("ObjIdx")}, {objIdxOf(job, 10)});
             objects.edit();
             objects.setFieldValue(QStringLiteral("OgOrInc"), true);
             objects.post();
         },
         {QStringLiteral("30 OG"), QStringLiteral("30 INC*"), QStringLiteral("20 OG*"),
          QStringLiteral("20 INC"), QStringLiteral("10 OG*"), QStringLiteral("10 INC")}},
    };
    int seqNbr = 0;
    for (const Case& c : cases) {
        for (const bool inTransaction : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (inTransaction ? ", in a transaction" : ""));
            const int job = addJob(++seqNbr, QStringLiteral("MSK"),
                                   {{30, false, both, firstPeriod},
                                    {20, true, secondPeriod, both},
                                    {10, false, both, 0}});
            ASSERT_EQ(described(entries(job, primaryOrder, TrunkGroupEntryOrder::RowsTogether)),
                      (QStringList{QStringLiteral("30 OG"), QStringLiteral("30 INC*"),
                                   QStringLiteral("20 OG*"), QStringLiteral("20 INC"),
                                   QStringLiteral("10 OG")}));
            if (inTransaction) {
                WriteTransaction transaction(dm().database(), OnError::KeepWritten);
                c.write(job);
                transaction.commit();
            } else {
                c.write(job);
            }
            EXPECT_EQ(described(entries(job, primaryOrder, TrunkGroupEntryOrder::RowsTogether)),
                      c.expected);
        }
    }
    reopen();
    for (const Case& c : cases) {
        const int job = 2 * static_cast<int>(&c - cases.data()) + 1;
        SCOPED_TRACE(std::string(c.name) + ", opened again");
        for (const int j : {job, job + 1})
            EXPECT_EQ(described(jobTrunkGroupEntries(dm(), j, primaryOrder,
                                                     TrunkGroupEntryOrder::RowsTogether)),
                      c.expected);
    }
}

// The schema keeps the marks: rows written past the table objects (the sqlite3 shell, a
// script) mark and unmark the rows as the program's own writes do.
TEST_F(TrunkGroupEntriesTest, RowsWrittenPastTheTablesKeepTheMarksTrue) {
    struct Case {
        const char* sql; // %1, %2: ObjIdx of 10 and 20; %3, %4: the two periods; %5: the job
        std::vector<const char*> expected;
    };
    const std::vector<Case> cases = {
        {"INSERT INTO INCData (RecPrdIdx, ObjIdx, StrOutTime) VALUES (%3, %1, '08:00:00')",
         {"10 OG", "10 INC*", "20 OG*", "20 INC"}},
        {"DELETE FROM OGData WHERE ObjIdx = %2", {"10 OG", "20 INC"}},
        {"UPDATE Objects SET OgOrInc = 1 WHERE ObjIdx = %1",
         {"10 OG*", "10 INC", "20 OG*", "20 INC"}},
        {"DELETE FROM RecPrd WHERE RecPrdIdx = %4", {"10 OG", "20 INC"}},
        {"UPDATE OGData SET ObjIdx = %1 WHERE ObjIdx = %2", {"10 OG", "20 INC"}},
        {"UPDATE Objects SET MeasIdx = %5 + 1000 WHERE ObjIdx = %2", {"10 OG"}},
        {"DELETE FROM Objects WHERE ObjIdx = %2", {"10 OG"}},
    };
    int seqNbr = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // 10: outgoing; 20: incoming with outgoing counters in the second period.
        const int job =
            addJob(++seqNbr, QStringLiteral("MSK"),
                   {{10, false, firstPeriod, 0}, {20, true, secondPeriod, firstPeriod}});
        QString sql = QString::fromUtf8(c.sql);
        const int values[] = {objIdxOf(job, 10), objIdxOf(job, 20), periods_[job][0],
                              periods_[job][1], job};
        for (int i = 0; i < 5; ++i)
            sql.replace(QChar(u'%') + QString::number(i + 1), QString::number(values[i]));
        dm().database().execute(sql);
        QStringList expected;
        for (const char* entry : c.expected)
            expected << QString::fromUtf8(entry);
        EXPECT_EQ(described(entries(job, primaryOrder, TrunkGroupEntryOrder::RowsTogether)),
                  expected);
        EXPECT_TRUE(dm().database().marks().compareWithStoredRows().empty());
    }
}

// Names come from the job's exchange only; both entries of a row carry the same row.
TEST_F(TrunkGroupEntriesTest, EntriesCarryTheRowAndTheNamesOfTheJobsExchange) {
    const QString exchange = QStringLiteral("МСК");
    addName(exchange, 10, QStringLiteral("Тверь-1"), 60);
    addName(exchange, 30, QStringLiteral("Клин"), 0);
    addName(QStringLiteral("SPB"), 20, QStringLiteral("Чужой"), 90);
    addName(QStringLiteral("SPB"), 10, QStringLiteral("Чужой"), 90);
    const int job = addJob(
        1, exchange,
        {{20, false, firstPeriod, 0}, {10, true, firstPeriod, firstPeriod}, {30, false, 0, 0}});

    const auto list = entries(job, primaryOrder, TrunkGroupEntryOrder::RowsTogether);
    const int ten = objIdxOf(job, 10);
    const std::vector<TrunkGroupEntry> expected{
        {objIdxOf(job, 20), 20, QString(), 0, false, false, 0},
        {ten, 10, QStringLiteral("Тверь-1"), 60, false, true, 1},
        {ten, 10, QStringLiteral("Тверь-1"), 60, true, true, 1},
        {objIdxOf(job, 30), 30, QStringLiteral("Клин"), 0, false, false, 2},
    };
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].objIdx, expected[i].objIdx);
        EXPECT_EQ(list[i].objId, expected[i].objId);
        EXPECT_EQ(list[i].name, expected[i].name);
        EXPECT_EQ(list[i].trunksCfgd, expected[i].trunksCfgd);
        EXPECT_EQ(list[i].incoming, expected[i].incoming);
        EXPECT_EQ(list[i].rowIncoming, expected[i].rowIncoming);
        EXPECT_EQ(list[i].rowPosition, expected[i].rowPosition);
    }
}

// The names read with the rows are what the lookup fields of the rows give with the job's
// exchange selected: ids named in several exchanges, in the job's exchange only,
// in another exchange only, or nowhere; a name without TrunksCfgd; both orders.
TEST_F(TrunkGroupEntriesTest, NamesEqualTheLookupFields) {
    const QString exchange = QStringLiteral("МСК");
    addName(QStringLiteral("SPB"), 10, QStringLiteral("Чужой-10"), 90);
    addName(exchange, 10, QStringLiteral("Тверь-1"), 60);
    addName(QStringLiteral("AAA"), 10, QStringLiteral("Первый"), 10);
    addName(QStringLiteral("SPB"), 20, QStringLiteral("Чужой-20"), 90);
    addName(exchange, 40, QStringLiteral("Клин"), 0);
    addRow(dm().tblTKGMnem, {{"MSTID", exchange}, {"TkgID", 50}});
    const int job = addJob(1, exchange,
                           {{40, false, firstPeriod, 0},
                            {10, true, firstPeriod, firstPeriod},
                            {20, false, 0, firstPeriod},
                            {30, false, 0, 0},
                            {50, true, 0, 0}});
    for (const QString& index : {primaryOrder, objectIdOrder}) {
        SCOPED_TRACE(index.toStdString());
        const auto list = entries(job, index, TrunkGroupEntryOrder::RowsTogether);
        // The lookups under the job's selection, in the same order.
        Table& objects = dm().tblObjects;
        objects.setIndexName(index);
        objects.setFilter(FilterCondition::byJob(job));
        objects.setFiltered(true);
        objects.open();
        Table& names = dm().tblTKGMnem;
        names.setFilter(FilterCondition::byExchange(exchange));
        names.setFiltered(true);
        names.open();
        QStringList fromEntries, fromLookups;
        for (const TrunkGroupEntry& e : list) {
            if (!e.otherDirection())
                fromEntries << QString::number(e.objId) + QChar(u' ') + e.name + QChar(u' ') +
                                   QString::number(e.trunksCfgd);
        }
        for (objects.first(); !objects.eof(); objects.next())
            fromLookups << objects.asString(QStringLiteral("ObjID")) + QChar(u' ') +
                               objects.asString(QStringLiteral("TKGMnem")) + QChar(u' ') +
                               QString::number(objects.asInteger(QStringLiteral("TrunksCfgd")));
        EXPECT_EQ(fromEntries, fromLookups);
        EXPECT_TRUE(fromEntries.contains(QStringLiteral("10 Тверь-1 60")));
        EXPECT_TRUE(fromEntries.contains(QStringLiteral("20  0")));
        EXPECT_TRUE(fromEntries.contains(QStringLiteral("50  0")));
    }
}

// The entries are read by key: the table objects stay as they were, open or closed, with
// their filters, order and current rows.
TEST_F(TrunkGroupEntriesTest, LeavesTheTablesAsTheyWere) {
    const int first = addJob(1, QStringLiteral("MSK"), {{10, false}});
    const int second = addJob(2, QStringLiteral("SPB"), {{20, false}, {30, true}});
    Table& objects = dm().tblObjects;
    objects.setFilter(FilterCondition::byJob(second));
    objects.setFiltered(true);
    objects.last();
    const int current = objects.asInteger(QStringLiteral("ObjIdx"));
    const QString order = objects.indexName();
    dm().tblTKGMnem.close();
    for (const auto& [job, index] :
         {std::pair{first, objectIdOrder}, std::pair{second, primaryOrder}}) {
        SCOPED_TRACE(job);
        EXPECT_FALSE(
            jobTrunkGroupEntries(dm(), job, index, TrunkGroupEntryOrder::DirectionsApart).empty());
        EXPECT_TRUE(objects.active());
        EXPECT_EQ(objects.filter(), QStringLiteral("MeasIdx=") + QString::number(second));
        EXPECT_EQ(objects.indexName(), order);
        EXPECT_EQ(objects.asInteger(QStringLiteral("ObjIdx")), current);
        EXPECT_FALSE(dm().tblTKGMnem.active());
        EXPECT_FALSE(dm().tblTKGMnem.filtered());
    }
}

// A key that no job has lists nothing.
TEST_F(TrunkGroupEntriesTest, UnknownJobListsNothing) {
    addJob(1, QStringLiteral("MSK"), {{10, false, firstPeriod, firstPeriod}});
    EXPECT_TRUE(entries(999, primaryOrder, TrunkGroupEntryOrder::RowsTogether).empty());
    EXPECT_FALSE(dm().tblTKGMnem.filtered());
}

} // namespace
} // namespace traxel::test
