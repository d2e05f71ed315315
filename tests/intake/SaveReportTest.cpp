#include "intake/SaveReport.h"

#include "common/Errors.h"
#include "intake/SaveTestSupport.h"
#include "store/BothDirectionMarks.h"
#include "store/Database.h"
#include "support/RecordingProgress.h"
#include "support/ReportFixture.h"
#include "support/ScriptedPrompts.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace traxel::test {
namespace {

using Rows = std::vector<std::string>;

SaveCounts save(TempDatabase& db, const M_ORJ_List& model, const M_Tkg_Mnem_List& names = {}) {
    SilentProgress progress;
    return SaveReportToDatabase(db.dm(), model, names, progress);
}

TEST(SaveReport, StoresEveryFieldOfTheModelInItsColumn) {
    M_ORJ_List model;
    ModelBuilder(model)
        .job(7, day(5), QStringLiteral("ABC"))
        .period(day(5), hm(8), hm(9))
        .og(12, 8, 2)
        .inc(12, 8, 2)
        .inc(30, 8, 1);
    const M_Tkg_Mnem_List names = {{12, QStringLiteral("TG-Twelve")},
                                   {30, QStringLiteral("Тридцать")}};
    TempDatabase db;

    const SaveCounts counts = save(db, model, names);

    EXPECT_EQ(counts, (SaveCounts{1, 1, 1, 2, 2, 3, 2}));
    const QString& path = db.path();
    EXPECT_EQ(queryRaw(path, "SELECT SeqNbr, Date, MSTID, StrDate, StrTime, EndDate, EndTime "
                             "FROM Meas"),
              Rows{"7|2026-12-05|ABC|∅|∅|∅|∅"});
    EXPECT_EQ(queryRaw(path, "SELECT MSTID, ExchName FROM ExchName"), Rows{"ABC|ABC"});
    EXPECT_EQ(queryRaw(path, "SELECT MeasIdx, RecDate, StartRecTime, EndRecTime FROM RecPrd"),
              Rows{"1|2026-12-05|08:00:00|09:00:00"});
    // Trunk group 12 has both directions and keeps the one row made for outgoing data.
    EXPECT_EQ(queryRaw(path, "SELECT ObjIdx, MeasIdx, ObjID, OgOrInc FROM Objects ORDER BY ObjIdx"),
              (Rows{"1|1|12|0", "2|1|30|1"}));
    EXPECT_EQ(queryRaw(path, "SELECT ObjIdx, MeasIdx FROM BothDirections"), Rows{"1|1"});
    EXPECT_EQ(queryRaw(path, "SELECT RecPrdIdx, ObjIdx, StrOutTime, EndOutTime, AVLB, SEIZ, ANSW, "
                             "THRSW, CALLATT, CONG, OFFDATG FROM OGData ORDER BY StrOutTime"),
              (Rows{"1|1|08:00:00|08:15:00|35|1200|600|1199|1203|5|7",
                    "1|1|08:15:00|08:30:00|35|1201|600|1200|1204|6|8"}));
    EXPECT_EQ(queryRaw(path, "SELECT RecPrdIdx, ObjIdx, StrOutTime, EndOutTime, AVLB, SEIZ, ANSW "
                             "FROM INCData ORDER BY ObjIdx, StrOutTime"),
              (Rows{"1|1|08:00:00|08:15:00|22|120|40", "1|1|08:15:00|08:30:00|22|121|40",
                    "1|2|08:00:00|08:15:00|20|300|100"}));
    EXPECT_EQ(
        queryRaw(path, "SELECT MSTID, TkgID, TkgMnem, TrunksCfgd FROM TKGMNEM ORDER BY TkgID"),
        (Rows{"ABC|12|TG-Twelve|∅", "ABC|30|Тридцать|∅"}));

    // Occupancies are the model's floats widened, not rounded to the decimals they show.
    const M_Record_Period& period = model.front().RecPeriods.front();
    const M_OG_Value_Block& og = period.OGObjects[0].ValueBlocks[0];
    const M_INC_Value_Block& inc = period.INCObjects[1].ValueBlocks[0];
    EXPECT_EQ(queryDouble(path, "SELECT OCC FROM OGData WHERE StrOutTime = '08:00:00'"),
              static_cast<double>(og.OCC));
    EXPECT_EQ(queryDouble(path, "SELECT COCC FROM OGData WHERE StrOutTime = '08:00:00'"),
              static_cast<double>(og.COCC));
    EXPECT_EQ(queryDouble(path, "SELECT OCC FROM INCData WHERE ObjIdx = 2"),
              static_cast<double>(inc.OCC));
    EXPECT_EQ(queryDouble(path, "SELECT COCC FROM INCData WHERE ObjIdx = 2"),
              static_cast<double>(inc.COCC));
}

// Whatever the decoder reads, the store keeps as read: a word of 32768 or more (AVLB) and a
// counter of 2^31 or more (held as a signed 32-bit integer, so negative).
TEST(SaveReport, WordsAndCountersAtTheEndsOfTheirRangesAreStoredInFull) {
    ReportPlan plan;
    JobPlan job;
    job.SeqNbr = 3;
    job.date = {2026, 12, 5};
    RecPeriodPlan period{{2026, 12, 5}, {8, 0}, {9, 0}, {}};
    TkgEntry big;
    big.ObjID = 65535;
    big.AVLB = 40000;
    big.SEIZ = 2147483648u;
    big.ANSW = 4294967295u;
    big.THRSW = 65535;
    big.CALLATT = 65536;
    TkgEntry next = big;
    next.ObjID = 7;
    next.AVLB = 65535;
    period.outputs.push_back({{8, 0}, {8, 15}, {big, next}, {big}});
    job.periods.push_back(period);
    plan.jobs.push_back(job);
    const M_ORJ_List model = decodeReport(buildReport(plan));
    TempDatabase db;

    const SaveCounts counts = save(db, model);

    EXPECT_EQ(counts.ogData, 2);
    EXPECT_EQ(counts.incData, 1);
    EXPECT_EQ(
        queryRaw(db.path(), "SELECT ObjID, AVLB, SEIZ, ANSW, THRSW, CALLATT FROM OGData "
                            "JOIN Objects USING (ObjIdx) ORDER BY OGData.rowid"),
        (Rows{"65535|40000|-2147483648|-1|65535|65536", "7|65535|-2147483648|-1|65535|65536"}));
    EXPECT_EQ(queryRaw(db.path(), "SELECT AVLB, SEIZ, ANSW FROM INCData"),
              Rows{"40000|-2147483648|-1"});
}

M_ORJ_List twoJobModel() {
    M_ORJ_List model;
    ModelBuilder(model)
        .job(1, day(5), QStringLiteral("ABC"))
        .period(day(5), hm(0), hm(12))
        .og(1, 0, 48)
        .og(2, 0, 48)
        .inc(2, 0, 48)
        .period(day(5), hm(12), hm(23, 59))
        .og(1, 12, 48)
        .inc(3, 12, 48)
        .job(2, day(6), QStringLiteral("ABC"))
        .period(day(6), hm(0), hm(23, 59))
        .inc(3, 0, 96, 15);
    return model;
}

TEST(SaveReport, SavingTwiceChangesNothingAndTellsBothTimes) {
    const M_ORJ_List model = twoJobModel();
    const M_Tkg_Mnem_List names = {{1, QStringLiteral("One")}, {2, QStringLiteral("Two")}};
    TempDatabase db;
    SilentProgress progress;
    ScriptedPrompts prompts;
    const QString reportBeside = db.folder() + QStringLiteral("/day.mea"); // no names file there

    const SaveCounts first =
        SaveReportAndTell(db.dm(), model, names, reportBeside, progress, prompts);
    const TableDump afterFirst = dumpTables(db.path());
    const SaveCounts second =
        SaveReportAndTell(db.dm(), model, names, reportBeside, progress, prompts);

    EXPECT_EQ(first, (SaveCounts{2, 1, 3, 4, 48 * 3, 48 * 2 + 96, 2}));
    EXPECT_EQ(second, SaveCounts{});
    EXPECT_EQ(dumpTables(db.path()), afterFirst);
    ASSERT_EQ(prompts.messages().size(), 2u);
    for (const ScriptedPrompts::Shown& shown : prompts.messages()) {
        EXPECT_EQ(shown.text, QStringLiteral("Информация успешно помещена в базу данных"));
        EXPECT_EQ(shown.caption, QStringLiteral("Всё хорошо"));
        EXPECT_EQ(shown.icon, MessageIcon::Information);
        EXPECT_EQ(shown.buttons, MessageButtons::Ok);
    }
}

// Stored rows are recognised a trunk group and period at a time with the answers locating
// each row by its key gives: a stored row stays as it is (whoever wrote it), a start stored
// in another text form is not the same key, a start met twice in the model is stored once.
TEST(SaveReport, StoredRowsAreRecognisedAsLocatingEachRowWould) {
    M_ORJ_List first;
    ModelBuilder(first)
        .job(1, day(5), QStringLiteral("ABC"))
        .period(day(5), hm(8), hm(10))
        .og(1, 8, 4);
    TempDatabase db;
    ASSERT_EQ(save(db, first).ogData, 4);
    db.closeModule();
    execRaw(db.path(), "INSERT INTO OGData (RecPrdIdx, ObjIdx, StrOutTime, EndOutTime, AVLB, SEIZ) "
                       "VALUES (1, 1, '09:00:00', '09:15:00', 1, 999), "
                       "(1, 1, '9:15:00', '09:30:00', 1, 998)");
    db.reopenModule();

    M_ORJ_List second;
    ModelBuilder(second)
        .job(1, day(5), QStringLiteral("ABC"))
        .period(day(5), hm(8), hm(10))
        .og(1, 8, 7, 15, 5000);
    auto& blocks = second.front().RecPeriods.front().OGObjects.find(1)->ValueBlocks;
    M_OG_Value_Block again = blocks[2]; // 08:30 once more, other counters
    again.SEIZ = 7777;
    blocks.push_back(again);

    const SaveCounts counts = save(db, second);

    EXPECT_EQ(counts.ogData, 2);
    EXPECT_EQ(queryRaw(db.path(), "SELECT StrOutTime, SEIZ FROM OGData ORDER BY rowid"),
              (Rows{"08:00:00|100", "08:15:00|101", "08:30:00|102", "08:45:00|103", "09:00:00|999",
                    "9:15:00|998", "09:15:00|5105", "09:30:00|5106"}));
}

TEST(SaveReport, OverlappingReportAddsOnlyWhatIsMissingUnderTheStoredJob) {
    M_ORJ_List stored;
    ModelBuilder(stored)
        .job(1, day(5), QStringLiteral("ABC"))
        .period(day(5), hm(8), hm(12))
        .og(1, 8, 4)
        .og(2, 8, 4);
    // The same job again: trunk group 2 with two more output periods (and other counters
    // for the four already stored), a new trunk group 3 and a new recording period.
    M_ORJ_List overlapping;
    ModelBuilder(overlapping)
        .job(1, day(5), QStringLiteral("ABC"))
        .period(day(5), hm(8), hm(12))
        .og(2, 8, 6, 15, 5000)
        .og(3, 8, 2)
        .period(day(6), hm(8), hm(12))
        .og(1, 8, 2);
    TempDatabase db;
    save(db, stored);
    const Rows storedRows = dumpTable(db.path(), "OGData");

    const SaveCounts counts = save(db, overlapping);

    EXPECT_EQ(counts, (SaveCounts{0, 0, 1, 1, 6, 0, 0}));
    EXPECT_EQ(queryRaw(db.path(), "SELECT COUNT(*) FROM Meas"), Rows{"1"});
    EXPECT_EQ(queryRaw(db.path(), "SELECT DISTINCT MeasIdx FROM RecPrd UNION "
                                  "SELECT DISTINCT MeasIdx FROM Objects"),
              Rows{"1"});
    const Rows rows = dumpTable(db.path(), "OGData");
    EXPECT_EQ(rows.size(), storedRows.size() + 6);
    for (const std::string& row : storedRows)
        EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << "changed: " << row;
    // Only the two new output periods of trunk group 2 carry the second report's counters.
    EXPECT_EQ(queryRaw(db.path(), "SELECT StrOutTime FROM OGData WHERE SEIZ >= 5000 "
                                  "ORDER BY StrOutTime"),
              (Rows{"09:00:00", "09:15:00"}));
}

TEST(SaveReport, PeriodsDifferingOnlyInTheirEndShareTheFirstStoredRow) {
    M_ORJ_List model;
    ModelBuilder(model)
        .job(1, day(5), QStringLiteral("ABC"))
        .period(day(5), hm(8), hm(9))
        .og(1, 8, 2)
        .period(day(5), hm(8), hm(23, 59))
        .og(1, 9, 2)
        .inc(1, 9, 1);
    TempDatabase db;

    const SaveCounts counts = save(db, model);

    EXPECT_EQ(counts, (SaveCounts{1, 1, 1, 1, 4, 1, 0}));
    EXPECT_EQ(queryRaw(db.path(), "SELECT RecPrdIdx, StartRecTime, EndRecTime FROM RecPrd"),
              Rows{"1|08:00:00|09:00:00"});
    EXPECT_EQ(queryRaw(db.path(), "SELECT DISTINCT RecPrdIdx FROM OGData UNION "
                                  "SELECT DISTINCT RecPrdIdx FROM INCData"),
              Rows{"1"});
}

TEST(SaveReport, TrunkGroupKeepsTheDirectionItWasFirstStoredWith) {
    M_ORJ_List incomingFirst;
    ModelBuilder(incomingFirst)
        .job(1, day(5), QStringLiteral("ABC"))
        .period(day(5), hm(8), hm(9))
        .inc(5, 8, 2);
    M_ORJ_List outgoingLater;
    ModelBuilder(outgoingLater)
        .job(1, day(5), QStringLiteral("ABC"))
        .period(day(5), hm(8), hm(9))
        .og(5, 8, 2);
    TempDatabase db;
    save(db, incomingFirst);

    const SaveCounts counts = save(db, outgoingLater);

    EXPECT_EQ(counts.objects, 0);
    EXPECT_EQ(counts.ogData, 2);
    EXPECT_EQ(queryRaw(db.path(), "SELECT ObjIdx, ObjID, OgOrInc FROM Objects"), Rows{"1|5|1"});
    EXPECT_EQ(queryRaw(db.path(), "SELECT DISTINCT ObjIdx FROM OGData"), Rows{"1"});
    EXPECT_EQ(queryRaw(db.path(), "SELECT ObjIdx, MeasIdx FROM BothDirections"), Rows{"1|1"});
}

TEST(SaveReport, NamesAreStoredOnlyForAnExchangeWithoutAny) {
    struct Case {
        const char* name;
        M_Tkg_Mnem_List storedBefore; // the names of an earlier save
        M_Tkg_Mnem_List names;
        Rows expected;
        int added;
    };
    const QString a = QStringLiteral("A"), b = QStringLiteral("B"), c = QStringLiteral("C");
    const std::vector<Case> cases = {
        {"an exchange without names gets them all, also after a save without names",
         {},
         {{2, b}, {1, a}},
         {"ABC|1|A", "ABC|2|B"},
         2},
        {"names once stored are never replaced nor completed",
         {{1, QStringLiteral("Old")}},
         {{1, a}, {2, b}},
         {"ABC|1|Old"},
         0},
        {"an id listed twice keeps its first name and the later ids still go in",
         {},
         {{1, a}, {2, b}, {1, QStringLiteral("Dup")}, {3, c}, {2, QStringLiteral("Dup")}},
         {"ABC|1|A", "ABC|2|B", "ABC|3|C"},
         3},
        {"an empty list stores nothing", {}, {}, {}, 0},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        M_ORJ_List model;
        ModelBuilder(model)
            .job(1, day(5), QStringLiteral("ABC"))
            .period(day(5), hm(8), hm(9))
            .og(1, 8, 1);
        TempDatabase db;
        save(db, model, tc.storedBefore);

        const SaveCounts counts = save(db, model, tc.names);

        EXPECT_EQ(counts.tkgMnem, tc.added);
        EXPECT_EQ(queryRaw(db.path(), "SELECT MSTID, TkgID, TkgMnem FROM TKGMNEM ORDER BY TkgID"),
                  tc.expected);
    }
}

TEST(SaveReport, NamesGoUnderEveryExchangeOfTheReportThatHasNone) {
    M_ORJ_List earlier;
    ModelBuilder(earlier)
        .job(9, day(1), QStringLiteral("CCC"))
        .period(day(1), hm(8), hm(9))
        .og(1, 8, 1);
    M_ORJ_List model;
    ModelBuilder(model)
        .job(1, day(5), QStringLiteral("AAA"))
        .period(day(5), hm(8), hm(9))
        .og(1, 8, 1)
        .job(2, day(5), QStringLiteral("BBB"))
        .period(day(5), hm(8), hm(9))
        .og(1, 8, 1)
        .job(3, day(5), QStringLiteral("CCC"))
        .period(day(5), hm(8), hm(9))
        .og(1, 8, 1);
    TempDatabase db;
    save(db, earlier, {{9, QStringLiteral("C9")}});

    const SaveCounts counts = save(db, model, {{1, QStringLiteral("N1")}});

    EXPECT_EQ(counts.tkgMnem, 2);
    EXPECT_EQ(counts.exchName, 2);
    EXPECT_EQ(queryRaw(db.path(), "SELECT MSTID, TkgID, TkgMnem FROM TKGMNEM ORDER BY MSTID"),
              (Rows{"AAA|1|N1", "BBB|1|N1", "CCC|9|C9"}));
    EXPECT_EQ(queryRaw(db.path(), "SELECT MSTID, ExchName FROM ExchName ORDER BY MSTID"),
              (Rows{"AAA|AAA", "BBB|BBB", "CCC|CCC"}));
}

TEST(SaveReport, AJobOfAnotherExchangeWithTheSameNumberAndDateIsStoredAsItsOwn) {
    // Exchanges number their jobs independently: job 1 of BBB on the day of AAA's job 1
    // is another job, with its rows and names under BBB.
    M_ORJ_List earlier;
    ModelBuilder(earlier)
        .job(1, day(5), QStringLiteral("AAA"))
        .period(day(5), hm(8), hm(9))
        .og(1, 8, 1);
    M_ORJ_List model;
    ModelBuilder(model)
        .job(1, day(5), QStringLiteral("BBB"))
        .period(day(5), hm(9), hm(10))
        .og(1, 9, 1);
    TempDatabase db;
    save(db, earlier);

    save(db, model, {{1, QStringLiteral("N1")}});

    EXPECT_EQ(queryRaw(db.path(), "SELECT MeasIdx, MSTID FROM Meas"), (Rows{"1|AAA", "2|BBB"}));
    EXPECT_EQ(queryRaw(db.path(), "SELECT MSTID, TkgID, TkgMnem FROM TKGMNEM"), Rows{"BBB|1|N1"});
    EXPECT_EQ(queryRaw(db.path(), "SELECT r.MeasIdx, r.StartRecTime, o.MeasIdx, d.StrOutTime "
                                  "FROM OGData d JOIN RecPrd r USING (RecPrdIdx) JOIN Objects o "
                                  "USING (ObjIdx) ORDER BY r.MeasIdx"),
              (Rows{"1|08:00:00|1|08:00:00", "2|09:00:00|2|09:00:00"}));
    EXPECT_EQ(queryRaw(db.path(), "SELECT MSTID FROM ExchName ORDER BY MSTID"),
              (Rows{"AAA", "BBB"}));
}

TEST(SaveReport, ErrorPartWayKeepsEarlierRowsAndASecondSaveCompletes) {
    struct Case {
        const char* name;
        std::function<void(TempDatabase&, M_ORJ_List&)> makeFault;
        std::function<void(TempDatabase&, M_ORJ_List&)> removeFault;
        Rows storedBeforeError; // row counts of Meas, Objects, OGData, TKGMNEM
    };
    const char* counts = "SELECT (SELECT COUNT(*) FROM Meas), (SELECT COUNT(*) FROM Objects), "
                         "(SELECT COUNT(*) FROM OGData), (SELECT COUNT(*) FROM TKGMNEM)";
    const std::vector<Case> cases = {
        {"the engine refuses a counter row of the first job",
         [](TempDatabase& db, M_ORJ_List&) {
             db.closeModule();
             // An index whose value cannot be computed for that row (an integer overflow).
             execRaw(db.path(), "CREATE INDEX refuse ON OGData "
                                "(CASE WHEN SEIZ = 201 THEN abs(-9223372036854775807 - 1) END)");
             db.reopenModule();
         },
         [](TempDatabase& db, M_ORJ_List&) {
             db.closeModule();
             execRaw(db.path(), "DROP INDEX refuse");
             db.reopenModule();
         },
         {"1|2|5|0"}},
        {"the second job's exchange id is too long for its field",
         [](TempDatabase&, M_ORJ_List& model) { model[1].MSTID = QStringLiteral("DEFG"); },
         [](TempDatabase&, M_ORJ_List& model) { model[1].MSTID = QStringLiteral("DEF"); },
         {"1|3|12|2"}},
    };
    const M_Tkg_Mnem_List names = {{1, QStringLiteral("One")}, {4, QStringLiteral("Four")}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        M_ORJ_List model;
        ModelBuilder(model)
            .job(1, day(5), QStringLiteral("ABC"))
            .period(day(5), hm(8), hm(9))
            .og(1, 8, 4)
            .og(2, 8, 4)
            .og(3, 8, 4)
            .job(2, day(5), QStringLiteral("DEF"))
            .period(day(5), hm(8), hm(9))
            .og(4, 8, 4);
        TempDatabase db;
        tc.makeFault(db, model);
        RecordingProgress progress;

        EXPECT_THROW(SaveReportToDatabase(db.dm(), model, names, progress), EDatabaseError);

        EXPECT_FALSE(progress.shown());
        ASSERT_FALSE(progress.events().empty());
        EXPECT_EQ(progress.events().back().kind, RecordingProgress::Event::Close);
        EXPECT_EQ(queryRaw(db.path(), counts), tc.storedBeforeError);

        tc.removeFault(db, model);
        save(db, model, names);
        TempDatabase clean;
        save(clean, model, names);
        EXPECT_EQ(dumpTables(db.path()), dumpTables(clean.path()));
    }
}

// Saving leaves the marks of rows with both directions as the stored rows deserve them,
// also when an error stops it part-way and what was written stays.
TEST(SaveReport, TheMarksHoldAfterASaveAndAfterOneStoppedPartWay) {
    M_ORJ_List model;
    ModelBuilder(model)
        .job(1, day(5), QStringLiteral("ABC"))
        .period(day(5), hm(8), hm(9))
        .og(1, 8, 4)
        .inc(1, 8, 4)
        .og(2, 8, 4)
        .job(2, day(5), QStringLiteral("DEF"))
        .period(day(5), hm(8), hm(9))
        .inc(3, 8, 4)
        .og(3, 8, 4, 15, 1000);
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped);
        TempDatabase db;
        if (stopped) {
            db.closeModule();
            // The engine refuses a counter row of the second job.
            execRaw(db.path(), "CREATE INDEX refuse ON OGData "
                               "(CASE WHEN SEIZ = 1301 THEN abs(-9223372036854775807 - 1) END)");
            db.reopenModule();
            RecordingProgress progress;
            EXPECT_THROW(SaveReportToDatabase(db.dm(), model, {}, progress), EDatabaseError);
        } else {
            save(db, model, {});
        }
        BothDirectionMarks& marks = db.dm().database().marks();
        EXPECT_TRUE(marks.compareWithStoredRows().empty());
        EXPECT_EQ(marks.ofJob(1).size(), 1U);
        EXPECT_EQ(marks.ofJob(2).size(), stopped ? 0U : 1U);
    }
}

TEST(SaveReport, ProgressCountsTablesThenCounterRowsThenTables) {
    M_ORJ_List model;
    ModelBuilder(model)
        .job(3, day(5), QStringLiteral("ABC"))
        .period(day(5), hm(8), hm(9))
        .og(1, 8, 3)
        .inc(1, 8, 1)
        .period(day(5), hm(9), hm(10))
        .og(1, 9, 2)
        .job(4, day(6), QStringLiteral("ABC"))
        .period(day(6), hm(8), hm(9))
        .inc(2, 8, 2);
    std::vector<int> expectedPositions;
    for (int run : {7, 8, 7})
        for (int p = 0; p <= run; ++p)
            expectedPositions.push_back(p);
    TempDatabase db;

    // The second save finds every row but walks the whole model the same way.
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        RecordingProgress progress;
        SaveReportToDatabase(db.dm(), model, {}, progress);

        EXPECT_EQ(progress.texts(),
                  (QStringList{QStringLiteral("Открывается база данных..."),
                               QStringLiteral("Обрабатываются данные для SEQNBR=3..."),
                               QStringLiteral("Обрабатываются данные для SEQNBR=4..."),
                               QStringLiteral("Закрытие базы данных..."), QString()}));
        EXPECT_EQ(progress.ranges(), (std::vector<int>{7, 13, 15, 7}));
        std::vector<int> positions;
        for (const auto& event : progress.events())
            if (event.kind == RecordingProgress::Event::Position)
                positions.push_back(event.value);
        EXPECT_EQ(positions, expectedPositions);
        const auto& events = progress.events();
        const auto show = std::find_if(events.begin(), events.end(), [](const auto& e) {
            return e.kind == RecordingProgress::Event::Show;
        });
        ASSERT_NE(show, events.end());
        EXPECT_EQ(std::count_if(events.begin(), show,
                                [](const auto& e) {
                                    return e.kind == RecordingProgress::Event::Position &&
                                           e.value > 0;
                                }),
                  0)
            << "the window shows before the first table opens";
        EXPECT_EQ(events.back().kind, RecordingProgress::Event::Close);
    }
}

} // namespace
} // namespace traxel::test
