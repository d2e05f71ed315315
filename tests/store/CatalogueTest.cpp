#include "store/Catalogue.h"

#include "StoreTestSupport.h"
#include "common/DateTime.h"
#include "common/Errors.h"
#include "store/Database.h"

#include <algorithm>

namespace traxel::test {
namespace {

class CatalogueTest : public EngineStoreTest {
protected:
    CatalogueTest() {
        for (Table* t :
             {&dm().tblMeas, &dm().tblRecPrd, &dm().tblOGData, &dm().tblINCData, &dm().tblExchName})
            t->open();
    }

    int addJob(int seqNbr, const QString& mstid) {
        addRow(dm().tblMeas,
               {{"SeqNbr", seqNbr}, {"Date", encodeDate(2024, 3, seqNbr)}, {"MSTID", mstid}});
        return dm().tblMeas.asInteger(QStringLiteral("MeasIdx"));
    }
    int addPeriod(int measIdx, int day, int startHour) {
        addRow(dm().tblRecPrd, {{"MeasIdx", measIdx},
                                {"RecDate", encodeDate(2024, 3, day)},
                                {"StartRecTime", encodeTime(startHour, 0)},
                                {"EndRecTime", encodeTime(startHour + 1, 0)}});
        return dm().tblRecPrd.asInteger(QStringLiteral("RecPrdIdx"));
    }
    void addOutputPeriod(Table& data, int recPrdIdx, int hour) {
        addRow(data, {{"RecPrdIdx", recPrdIdx},
                      {"ObjIdx", 1},
                      {"StrOutTime", encodeTime(hour, 0)},
                      {"EndOutTime", encodeTime(hour, 15)},
                      {"AVLB", 1},
                      {"OCC", 0.5},
                      {"COCC", 0.5},
                      {"SEIZ", 1},
                      {"ANSW", 1}});
    }
};

// What the catalogue reads equals what the table objects read, in their order, and it
// leaves no table moved or filtered.
TEST_P(CatalogueTest, ReadsJobsAndPeriodsByKeyAsTheTablesOrderThem) {
    const int second = addJob(20, QStringLiteral("XYZ"));
    const int first = addJob(10, QStringLiteral("MSK"));
    addRow(dm().tblExchName,
           {{"MSTID", QStringLiteral("MSK")}, {"ExchName", QStringLiteral("Москва-1")}});
    // Stored out of date order: read by date, then start.
    const int late = addPeriod(first, 3, 8);
    const int early = addPeriod(first, 2, 9);
    const int earlier = addPeriod(first, 2, 7);
    addPeriod(second, 1, 0);
    dm().tblMeas.first();

    const Catalogue catalogue = dm().catalogue();
    const std::vector<StoredJob> jobs = catalogue.jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0], (StoredJob{second, 20, encodeDate(2024, 3, 20), QStringLiteral("XYZ")}));
    EXPECT_EQ(jobs[1].measIdx, first);
    EXPECT_EQ(catalogue.job(first), jobs[1]);
    EXPECT_EQ(catalogue.job(first + second), std::nullopt);

    std::vector<int> order;
    for (const StoredRecordingPeriod& p : catalogue.recordingPeriods(first))
        order.push_back(p.recPrdIdx);
    EXPECT_EQ(order, (std::vector<int>{earlier, early, late}));
    EXPECT_EQ(catalogue.recordingPeriods(first).front().endRecTime, encodeTime(8, 0));
    EXPECT_TRUE(catalogue.recordingPeriods(first + second).empty());

    EXPECT_EQ(catalogue.exchangeName(QStringLiteral("MSK")), QStringLiteral("Москва-1"));
    EXPECT_EQ(catalogue.exchangeName(QStringLiteral("XYZ")), QString());

    EXPECT_EQ(dm().tblMeas.asInteger(QStringLiteral("MeasIdx")), second);
    EXPECT_FALSE(dm().tblRecPrd.filtered());
}

// A job's trunk group rows, and no other job's, with the ids the save looks them up by.
TEST_P(CatalogueTest, ReadsTheTrunkGroupRowsOfOneJob) {
    const int first = addJob(10, QStringLiteral("MSK"));
    const int second = addJob(20, QStringLiteral("XYZ"));
    Table& objects = dm().tblObjects;
    objects.open();
    std::vector<StoredObject> expected;
    for (const auto& [measIdx, objId] : {std::pair{first, 7}, {second, 7}, {first, 300000}}) {
        addRow(objects, {{"MeasIdx", measIdx}, {"ObjID", objId}, {"OgOrInc", false}});
        if (measIdx == first)
            expected.push_back({objects.asInteger(QStringLiteral("ObjIdx")), objId});
    }
    std::vector<StoredObject> read = dm().catalogue().objects(first);
    std::sort(read.begin(), read.end(),
              [](const StoredObject& a, const StoredObject& b) { return a.objIdx < b.objIdx; });
    EXPECT_EQ(read, expected);
    EXPECT_TRUE(dm().catalogue().objects(first + second).empty());
}

// The names editor lists the exchanges as the names table orders them, by MSTID, a names
// row without a name included; whether a job is stored is read without opening Meas.
TEST_P(CatalogueTest, ListsTheExchangesAndTellsWhetherAJobIsStored) {
    const Catalogue catalogue = dm().catalogue();
    EXPECT_FALSE(catalogue.hasJobs());
    EXPECT_TRUE(catalogue.exchanges().empty());
    addRow(dm().tblExchName,
           {{"MSTID", QStringLiteral("XYZ")}, {"ExchName", QStringLiteral("Тверь")}});
    addRow(dm().tblExchName, {{"MSTID", QStringLiteral("AAA")}});
    addRow(dm().tblExchName,
           {{"MSTID", QStringLiteral("MSK")}, {"ExchName", QStringLiteral("Москва")}});
    QStringList read;
    for (const StoredExchange& exchange : catalogue.exchanges())
        read << exchange.MSTID + QChar(u' ') + exchange.name;
    EXPECT_EQ(read, (QStringList{QStringLiteral("AAA "), QStringLiteral("MSK Москва"),
                                 QStringLiteral("XYZ Тверь")}));
    dm().tblExchName.first();
    QStringList walked;
    for (Table& t = dm().tblExchName; !t.eof(); t.next())
        walked << t.asString(QStringLiteral("MSTID")) + QChar(u' ') +
                      t.asString(QStringLiteral("ExchName"));
    EXPECT_EQ(read, walked);

    addJob(1, QStringLiteral("MSK"));
    dm().tblMeas.close();
    EXPECT_TRUE(catalogue.hasJobs());
    EXPECT_FALSE(dm().tblMeas.active());
}

TEST_P(CatalogueTest, FindsAnOutputPeriodInEitherDirection) {
    const int job = addJob(1, QStringLiteral("MSK"));
    const int og = addPeriod(job, 1, 0);
    const int inc = addPeriod(job, 2, 0);
    addOutputPeriod(dm().tblOGData, og, 8);
    addOutputPeriod(dm().tblINCData, inc, 9);
    const Catalogue catalogue = dm().catalogue();
    EXPECT_TRUE(catalogue.hasOutputPeriod(og, encodeTime(8, 0)));
    EXPECT_TRUE(catalogue.hasOutputPeriod(inc, encodeTime(9, 0)));
    EXPECT_FALSE(catalogue.hasOutputPeriod(og, encodeTime(9, 0)));
    EXPECT_FALSE(catalogue.hasOutputPeriod(inc + og, encodeTime(8, 0)));
}

// A damaged value is told naming its row, as the table objects tell it, never read as 0.
TEST_P(CatalogueTest, ADamagedValueIsToldNotReadAsZero) {
    const int job = addJob(1, QStringLiteral("MSK"));
    addPeriod(job, 1, 0);
    dm().database().execute("UPDATE \"RecPrd\" SET \"RecDate\" = '2026-13-45';");
    try {
        dm().catalogue().recordingPeriods(job);
        FAIL() << "no error";
    } catch (const EDatabaseError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("RecDate")))
            << error.what();
    }
}

TRAXEL_ON_BOTH_ENGINES(CatalogueTest);

} // namespace
} // namespace traxel::test
