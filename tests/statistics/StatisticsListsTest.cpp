#include "statistics/StatisticsLists.h"

#include "StatisticsDatabase.h"

#include <gtest/gtest.h>

namespace traxel::test {
namespace {

// One Objects row of the job: id, name, direction; `both` for a row stored for both
// directions (two entries, outgoing first).
struct Row {
    int objId;
    const char* name;
    bool incoming;
    bool both = false;
};

std::vector<TrunkGroupEntry> entriesOf(const std::vector<Row>& rows) {
    std::vector<TrunkGroupEntry> entries;
    int position = 0;
    for (const Row& row : rows) {
        TrunkGroupEntry e;
        e.objIdx = 100 + position;
        e.objId = row.objId;
        e.name = QString::fromUtf8(row.name);
        e.trunksCfgd = row.objId * 10;
        e.rowIncoming = row.incoming;
        e.rowPosition = position++;
        if (row.both) {
            e.incoming = false;
            entries.push_back(e);
            e.incoming = true;
            entries.push_back(e);
        } else {
            e.incoming = row.incoming;
            entries.push_back(e);
        }
    }
    return entries;
}

QStringList described(const MTkgList& list) {
    QStringList texts;
    for (const MTkg& t : list)
        texts << QStringLiteral("%1 %2/%3").arg(t.TkgName).arg(t.OgObjID).arg(t.IncObjID);
    return texts;
}

TEST(BothwayTrunkGroups, PairsByNameWithTheMends) {
    const struct {
        const char* what;
        std::vector<Row> rows;
        QStringList expected;
    } cases[] = {
        {"outgoing then incoming",
         {{1, "A", false}, {2, "A", true}},
         {QStringLiteral("A(BW) 1/2")}},
        {"incoming before its outgoing twin",
         {{1, "A", true}, {2, "A", false}},
         {QStringLiteral("A(BW) 2/1")}},
        {"unnamed never pair",
         {{1, "", false}, {2, "", true}, {3, "", true}},
         {QStringLiteral("(OG) 1/0"), QStringLiteral("(INC) 0/2"), QStringLiteral("(INC) 0/3")}},
        {"a second incoming object keeps its own entry",
         {{1, "A", false}, {2, "A", true}, {3, "A", true}},
         {QStringLiteral("A(BW) 1/2"), QStringLiteral("A(INC) 0/3")}},
        {"a second outgoing object pairs with a later incoming one",
         {{1, "A", false}, {2, "A", false}, {3, "A", true}, {4, "A", true}},
         {QStringLiteral("A(BW) 1/3"), QStringLiteral("A(BW) 2/4")}},
        {"names differ",
         {{1, "A", false}, {2, "B", true}},
         {QStringLiteral("A(OG) 1/0"), QStringLiteral("B(INC) 0/2")}},
        {"a row stored for both directions is its own bothway group",
         {{5, "B", false, true}, {6, "B", true}, {7, "B", false}},
         {QStringLiteral("B(BW) 5/5"), QStringLiteral("B(BW) 7/6")}},
        {"an incoming row stored for both directions",
         {{8, "C", true, true}, {9, "C", false}},
         {QStringLiteral("C(BW) 8/8"), QStringLiteral("C(OG) 9/0")}},
    };
    for (const auto& c : cases) {
        const MTkgList list = bothwayTrunkGroups(entriesOf(c.rows));
        EXPECT_EQ(described(list), c.expected) << c.what;
    }
    // An entry keeps the trunks and the place of its first object.
    const MTkgList list =
        bothwayTrunkGroups(entriesOf({{2, "A", true}, {3, "B", false}, {1, "A", false}}));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].TrunksCfgd, 20);
    EXPECT_EQ(list[0].incObjIdx, 100);
    EXPECT_EQ(list[0].ogObjIdx, 102);
}

TEST(StatisticsLists, JobsPeriodsAndTrunkGroupsAsTheWindowListsThem) {
    const QLocale saved;
    StatisticsDatabase db;
    const int job = db.job(7, dec(1));
    db.job(8, dec(2), QStringLiteral("SPB"));
    db.exchange(QStringLiteral("MSK"), QStringLiteral("Москва-1"));
    db.period(job, dec(2), encodeTime(8, 0), encodeTime(23, 59));
    db.period(job, dec(1), encodeTime(0, 0), encodeTime(12, 0));
    db.object(job, 30, false);
    db.object(job, 10, true);
    db.name(10, QStringLiteral("ВХОД"), 5);

    const std::vector<StoredJob> jobs = db.dm().catalogue().jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].seqNbr, 7);
    EXPECT_EQ(jobs[1].MSTID, QStringLiteral("SPB"));
    EXPECT_EQ(db.dm().catalogue().exchangeName(QStringLiteral("MSK")), QStringLiteral("Москва-1"));
    EXPECT_EQ(db.dm().catalogue().exchangeName(QStringLiteral("SPB")), QString());

    const std::vector<StoredRecordingPeriod> periods = db.dm().catalogue().recordingPeriods(job);
    ASSERT_EQ(periods.size(), 2u); // by date
    EXPECT_EQ(periodFromText(periods[0]), QStringLiteral("01.12.2026  0:00:00"));
    EXPECT_EQ(periodToText(periods[0]), QStringLiteral("01.12.2026  12:00:00"));
    EXPECT_EQ(periodFromText(periods[1]), QStringLiteral("02.12.2026  8:00:00"));
    EXPECT_EQ(periodToText(periods[1]), QStringLiteral("02.12.2026  23:59:00"));

    QStringList texts;
    for (const TrunkGroupEntry& e : statisticsTrunkGroups(db.dm(), job))
        texts << trunkGroupText(e);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("ВХОД(INC)"), QStringLiteral("(OG)")})); // by id
}

} // namespace
} // namespace traxel::test
