// Deletion at the three levels with the cascade upwards, checked by the rows another
// program finds left in the seven tables.

#include "maintenance/Deletion.h"

#include "common/Errors.h"
#include "maintenance/MaintenanceFixture.h"
#include "store/BothDirectionMarks.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/sqlite/SqliteEngine.h"
#include "support/RecordingProgress.h"
#include "support/TestServer.h"

#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace traxel::test {
namespace {

struct TableCounts {
    std::size_t meas, exchName, recPrd, objects, ogData, incData, tkgMnem;
    friend bool operator==(const TableCounts&, const TableCounts&) = default;
};

void PrintTo(const TableCounts& c, std::ostream* out) {
    *out << "Meas " << c.meas << ", ExchName " << c.exchName << ", RecPrd " << c.recPrd
         << ", Objects " << c.objects << ", OGData " << c.ogData << ", INCData " << c.incData
         << ", TKGMNEM " << c.tkgMnem;
}

// What the fixture stores.
constexpr TableCounts stored{3, 2, 4, 7, 27, 17, 6};

struct LevelCase {
    const char* name;
    DeletionLevel level;
    int seqNbr;
    const char* recDate; // nullptr: none
    const char* strOut;  // nullptr: no output period
    DeletionLevel reached;
    TableCounts removed;
};

const LevelCase levelCases[] = {
    // One start time of the period, for every trunk group, outgoing and incoming.
    {"OutputPeriodOfEveryTrunkGroup",
     DeletionLevel::OutputPeriod,
     12,
     "2026-12-01",
     "08:15:00",
     DeletionLevel::OutputPeriod,
     {0, 0, 0, 0, 3, 2, 0}},
    {"OutputPeriodWithoutARowDeletesNothing",
     DeletionLevel::OutputPeriod,
     12,
     "2026-12-01",
     nullptr,
     DeletionLevel::OutputPeriod,
     {0, 0, 0, 0, 0, 0, 0}},
    {"OutputPeriodLeavingOthers",
     DeletionLevel::OutputPeriod,
     13,
     "2026-12-03",
     "09:00:00",
     DeletionLevel::OutputPeriod,
     {0, 0, 0, 0, 1, 0, 0}},
    {"RecordingPeriod",
     DeletionLevel::RecordingPeriod,
     12,
     "2026-12-02",
     nullptr,
     DeletionLevel::RecordingPeriod,
     {0, 0, 1, 0, 12, 8, 0}},
    // The job's last period takes the job; another job of MSK keeps the names.
    {"LastRecordingPeriodTakesTheJobNamesStay",
     DeletionLevel::RecordingPeriod,
     13,
     "2026-12-03",
     nullptr,
     DeletionLevel::Job,
     {1, 0, 1, 1, 2, 0, 0}},
    {"JobWhileAnotherOfItsExchangeRemains",
     DeletionLevel::Job,
     12,
     nullptr,
     nullptr,
     DeletionLevel::Job,
     {1, 0, 2, 4, 24, 16, 0}},
    {"LastJobOfItsExchangeTakesTheNames",
     DeletionLevel::Job,
     14,
     nullptr,
     nullptr,
     DeletionLevel::Job,
     {1, 1, 1, 2, 1, 1, 2}},
    // Last output period -> recording period -> job, with the names of the exchange.
    {"LastOutputPeriodCascadesToTheJob",
     DeletionLevel::OutputPeriod,
     14,
     "2026-12-05",
     "10:00:00",
     DeletionLevel::Job,
     {1, 1, 1, 2, 1, 1, 2}},
};

class DeletionLevels : public MaintenanceFixture, public ::testing::WithParamInterface<LevelCase> {
protected:
    TableCounts counts() {
        return {count("Meas"),   count("ExchName"), count("RecPrd"), count("Objects"),
                count("OGData"), count("INCData"),  count("TKGMNEM")};
    }
    DeletionTarget targetOf(const LevelCase& c) {
        DeletionTarget target;
        target.measIdx = measIdx(c.seqNbr);
        if (c.recDate != nullptr)
            target.recPrdIdx = recPrdIdx(target.measIdx, c.recDate);
        if (c.strOut != nullptr)
            target.strOutTime = *parseTimeOfDay(QString::fromLatin1(c.strOut));
        return target;
    }
};

TEST_P(DeletionLevels, RemovesTheLevelAndWhatItLeavesEmpty) {
    const LevelCase& c = GetParam();
    ASSERT_EQ(counts(), stored);
    const DeletionTarget target = targetOf(c);
    const DeletionOutcome outcome = deleteStoredData(dm(), c.level, target, progress_);
    EXPECT_EQ(outcome.reached, c.reached);
    const TableCounts removed{static_cast<std::size_t>(outcome.removed.meas),
                              static_cast<std::size_t>(outcome.removed.exchName),
                              static_cast<std::size_t>(outcome.removed.recPrd),
                              static_cast<std::size_t>(outcome.removed.objects),
                              static_cast<std::size_t>(outcome.removed.ogData),
                              static_cast<std::size_t>(outcome.removed.incData),
                              static_cast<std::size_t>(outcome.removed.tkgMnem)};
    EXPECT_EQ(removed, c.removed);
    const TableCounts left = counts();
    EXPECT_EQ(left,
              (TableCounts{stored.meas - c.removed.meas, stored.exchName - c.removed.exchName,
                           stored.recPrd - c.removed.recPrd, stored.objects - c.removed.objects,
                           stored.ogData - c.removed.ogData, stored.incData - c.removed.incData,
                           stored.tkgMnem - c.removed.tkgMnem}));
    // What was deleted is exactly the target's.
    const std::string job = std::to_string(target.measIdx);
    if (c.strOut != nullptr && c.reached == DeletionLevel::OutputPeriod) {
        const std::string where =
            "RecPrdIdx=" + std::to_string(target.recPrdIdx) + " AND StrOutTime='" + c.strOut + "'";
        EXPECT_EQ(countWhere("OGData", where) + countWhere("INCData", where), 0u);
    }
    if (c.reached == DeletionLevel::Job) {
        EXPECT_EQ(countWhere("Meas", "MeasIdx=" + job), 0u);
        EXPECT_EQ(countWhere("Objects", "MeasIdx=" + job), 0u);
        EXPECT_EQ(countWhere("RecPrd", "MeasIdx=" + job), 0u);
    }
    // The marks of rows with both directions hold for what is left.
    EXPECT_TRUE(dm().database().marks().compareWithStoredRows().empty());
    EXPECT_FALSE(progress_.shown());
    EXPECT_EQ(progress_.statusText(), QString());
    // The tables are left closed, as they were found.
    EXPECT_FALSE(dm().tblOGData.active());
    EXPECT_FALSE(dm().tblMeas.active());
}

INSTANTIATE_TEST_SUITE_P(All, DeletionLevels, ::testing::ValuesIn(levelCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Each level on either engine: the same rows go, the same counts are told, on a file and
// on a team's server.
class DeletionOnEngines : public ::testing::TestWithParam<TestEngine> {
protected:
    long long query(TDataModule1& dm, const QString& sql) {
        EngineStatement& statement = dm.database().statement(sql);
        const StatementReset reset(statement);
        EXPECT_EQ(statement.step(), EngineStatement::Step::Row) << sql.toStdString();
        return statement.columnInteger(0);
    }
    TableCounts counts(TDataModule1& dm) {
        const auto count = [&](const char* table) {
            return static_cast<std::size_t>(
                query(dm, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(table))));
        };
        return {count("Meas"),   count("ExchName"), count("RecPrd"), count("Objects"),
                count("OGData"), count("INCData"),  count("TKGMNEM")};
    }
};

TEST_P(DeletionOnEngines, EachLevelRemovesWhatItDoesOnAFile) {
    for (const LevelCase& c : levelCases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const TestDatabaseLocation location(GetParam(), dir.filePath(QStringLiteral("t.sqlite")));
        TDataModule1 dm(location.location());
        storeMaintenanceJobs(dm);
        ASSERT_EQ(counts(dm), stored);
        DeletionTarget target;
        target.measIdx = static_cast<int>(query(
            dm,
            QStringLiteral("SELECT \"MeasIdx\" FROM \"Meas\" WHERE \"SeqNbr\"=%1").arg(c.seqNbr)));
        if (c.recDate != nullptr)
            target.recPrdIdx = static_cast<int>(
                query(dm, QStringLiteral("SELECT \"RecPrdIdx\" FROM \"RecPrd\" WHERE "
                                         "\"MeasIdx\"=%1 AND \"RecDate\"='%2'")
                              .arg(target.measIdx)
                              .arg(QLatin1String(c.recDate))));
        if (c.strOut != nullptr)
            target.strOutTime = *parseTimeOfDay(QString::fromLatin1(c.strOut));
        RecordingProgress progress;
        const DeletionOutcome outcome = deleteStoredData(dm, c.level, target, progress);
        EXPECT_EQ(outcome.reached, c.reached);
        EXPECT_EQ((TableCounts{static_cast<std::size_t>(outcome.removed.meas),
                               static_cast<std::size_t>(outcome.removed.exchName),
                               static_cast<std::size_t>(outcome.removed.recPrd),
                               static_cast<std::size_t>(outcome.removed.objects),
                               static_cast<std::size_t>(outcome.removed.ogData),
                               static_cast<std::size_t>(outcome.removed.incData),
                               static_cast<std::size_t>(outcome.removed.tkgMnem)}),
                  c.removed);
        EXPECT_EQ(counts(dm),
                  (TableCounts{stored.meas - c.removed.meas, stored.exchName - c.removed.exchName,
                               stored.recPrd - c.removed.recPrd, stored.objects - c.removed.objects,
                               stored.ogData - c.removed.ogData, stored.incData - c.removed.incData,
                               stored.tkgMnem - c.removed.tkgMnem}));
        EXPECT_TRUE(dm.database().marks().compareWithStoredRows().empty());
    }
}

TRAXEL_ON_BOTH_ENGINES(DeletionOnEngines);

class Deletion : public MaintenanceFixture {};

TEST_F(Deletion, JobLevelShowsEachStepWithItsRangeAndTheRowsDeleted) {
    DeletionTarget target;
    target.measIdx = measIdx(12);
    deleteStoredData(dm(), DeletionLevel::Job, target, progress_);
    EXPECT_EQ(
        progress_.texts(),
        (QStringList{QStringLiteral("Удаляются данные из OGData за 01.12.2026..."),
                     QStringLiteral("Удаляются данные из INCData за 01.12.2026..."),
                     QStringLiteral("Удаляются данные из OGData за 02.12.2026..."),
                     QStringLiteral("Удаляются данные из INCData за 02.12.2026..."),
                     QStringLiteral("Удаляются данные о периодах записи RecPrd..."),
                     QStringLiteral("Удаляются данные о транкгруппах из Objects.."), QString()}));
    EXPECT_EQ(progress_.ranges(), (std::vector<int>{12, 8, 12, 8, 2, 4}));
    EXPECT_EQ(progress_.maxPosition(), 12);
}

TEST_F(Deletion, LowerLevelsNameTheirTables) {
    DeletionTarget target;
    target.measIdx = measIdx(12);
    target.recPrdIdx = recPrdIdx(target.measIdx, "2026-12-01");
    deleteStoredData(dm(), DeletionLevel::RecordingPeriod, target, progress_);
    EXPECT_EQ(progress_.texts(),
              (QStringList{QStringLiteral("Удаляются данные из таблицы OGData..."),
                           QStringLiteral("Удаляются данные из таблицы INCData..."), QString()}));
    EXPECT_EQ(progress_.ranges(), (std::vector<int>{12, 8}));
}

// The cascade asks whether the period has rows left for any trunk group, not for the
// one the explorer shows: a period whose shown trunk group has no row left stays.
TEST_F(Deletion, PeriodWithRowsOfOtherTrunkGroupsStaysWhateverTheExplorerFilters) {
    const int job = measIdx(12);
    const int period = recPrdIdx(job, "2026-12-01");
    execRaw(dbPath(), "DELETE FROM OGData WHERE RecPrdIdx=" + std::to_string(period) +
                          " AND StrOutTime<>'08:00:00'");
    execRaw(dbPath(), "DELETE FROM INCData WHERE RecPrdIdx=" + std::to_string(period) +
                          " AND ObjIdx<>(SELECT ObjIdx FROM Objects WHERE ObjID=201 AND MeasIdx=" +
                          std::to_string(job) + ")");
    // The explorer's filter: trunk group 101 of that period.
    Table& og = dm().tblOGData;
    og.open();
    og.setFiltered(true);
    og.setFilter(QStringLiteral("(RecPrdIdx=%1) and (ObjIdx=1)").arg(period));
    DeletionTarget target{job, period, *parseTimeOfDay(u"08:00:00")};
    const DeletionOutcome outcome =
        deleteStoredData(dm(), DeletionLevel::OutputPeriod, target, progress_);
    EXPECT_EQ(outcome.reached, DeletionLevel::OutputPeriod);
    EXPECT_EQ(countWhere("RecPrd", "RecPrdIdx=" + std::to_string(period)), 1u);
    EXPECT_EQ(countWhere("INCData", "RecPrdIdx=" + std::to_string(period)), 3u);
}

// A deletion stopped by an error deletes nothing; the error reaches the caller and the
// progress window is closed.
// A progress window that, at the first step of the INCData level, turns the connection
// read-only: the engine refuses the deletion half-way through.
class RefusingHalfWay : public RecordingProgress {
public:
    explicit RefusingHalfWay(sqlite3* connection) : connection_(connection) {}
    void setStatusText(const QString& text) override {
        RecordingProgress::setStatusText(text);
        if (text.contains(QStringLiteral("INCData")))
            sqlite3_exec(connection_, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
    }

private:
    sqlite3* connection_;
};

TEST_F(Deletion, AnErrorPartWayDeletesNothing) {
    DeletionTarget target;
    target.measIdx = measIdx(12);
    RefusingHalfWay refusing(sqliteHandle(dm().database()));
    EXPECT_THROW(deleteStoredData(dm(), DeletionLevel::Job, target, refusing), EDBEngineError);
    EXPECT_FALSE(refusing.shown());
    sqlite3_exec(sqliteHandle(dm().database()), "PRAGMA query_only=0", nullptr, nullptr, nullptr);
    const std::string period = std::to_string(recPrdIdx(target.measIdx, "2026-12-01"));
    EXPECT_EQ(countWhere("OGData", "RecPrdIdx=" + period), 12u);
    EXPECT_EQ(countWhere("INCData", "RecPrdIdx=" + period), 8u);
    EXPECT_EQ(count("Meas"), 3u);
    // The data module goes on working.
    EXPECT_NO_THROW(deleteStoredData(dm(), DeletionLevel::Job, target, progress_));
    EXPECT_EQ(count("Meas"), 2u);
}

// A cascade stopped between its levels, by an error or by the end of the program, leaves
// every table as it was: never a job without recording periods or a recording period
// without counters.
class StoppedCascade : public DeletionLevels {
protected:
    struct Stop {};
    void expectNothingDeleted() {
        EXPECT_EQ(counts(), stored);
        EXPECT_EQ(countWhere("Meas", "MeasIdx NOT IN (SELECT MeasIdx FROM RecPrd)"), 0u);
    }
};

TEST_P(StoppedCascade, AnErrorBetweenTheLevelsDeletesNothing) {
    const LevelCase& c = GetParam();
    const DeletionTarget target = targetOf(c);
    std::vector<DeletionLevel> stoppedAfter;
    EXPECT_THROW(deleteStoredData(dm(), c.level, target, progress_,
                                  [&](DeletionLevel done) {
                                      stoppedAfter.push_back(done);
                                      throw Stop{};
                                  }),
                 Stop);
    EXPECT_EQ(stoppedAfter, std::vector<DeletionLevel>{c.level});
    expectNothingDeleted();
    // The same deletion afterwards runs whole.
    EXPECT_EQ(deleteStoredData(dm(), c.level, target, progress_).reached, c.reached);
}

TEST_P(StoppedCascade, TheProgramEndingBetweenTheLevelsDeletesNothing) {
    const LevelCase& c = GetParam();
    const DeletionTarget target = targetOf(c);
    // The child process ends at the step, as a kill would end it: nothing is committed.
    EXPECT_EXIT(
        deleteStoredData(dm(), c.level, target, progress_, [](DeletionLevel) { std::_Exit(3); }),
        ::testing::ExitedWithCode(3), "");
    expectNothingDeleted();
}

std::vector<LevelCase> cascadingCases() {
    std::vector<LevelCase> cases;
    for (const LevelCase& c : levelCases)
        if (c.reached != c.level)
            cases.push_back(c);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cascades, StoppedCascade, ::testing::ValuesIn(cascadingCases()),
                         [](const auto& param) { return std::string(param.param.name); });

// The command line deletes at the lowest level its keys name; the dialog's target keeps
// every key it was given, whatever level is chosen.
TEST(DeletionTargets, NameTheirLowestLevel) {
    const struct {
        std::optional<int> recPrdIdx;
        std::optional<TDateTime> strOutTime;
        DeletionLevel level;
    } cases[] = {
        {std::nullopt, std::nullopt, DeletionLevel::Job},
        {7, std::nullopt, DeletionLevel::RecordingPeriod},
        {7, encodeTime(8, 15), DeletionLevel::OutputPeriod},
    };
    for (const auto& c : cases) {
        const DeletionTarget target = deletionTarget(3, c.recPrdIdx, c.strOutTime);
        EXPECT_EQ(target.measIdx, 3);
        EXPECT_EQ(target.recPrdIdx, c.recPrdIdx.value_or(0));
        EXPECT_EQ(target.strOutTime, c.strOutTime);
        EXPECT_EQ(lowestLevel(target), c.level);
    }
}

TEST(DeletionTexts, ConfirmationsReadExactly) {
    const TDateTime date = encodeDate(2003, 3, 15);
    EXPECT_EQ(jobDeletionQuestion(12, date),
              QStringLiteral("Вы уверены, что действительно хотите удалить все данные, полученные "
                             "\nпри выполнении задания на измерения с SEQNBR = 12 от 15.03.2003?"));
    EXPECT_EQ(recordingPeriodDeletionQuestion(date, encodeTime(8, 0), encodeTime(20, 0)),
              QStringLiteral("Вы уверены, что действительно хотите удалить все данные измерений "
                             "\n за   15.03.2003   c 8:00:00 по 20:00:00  для всех транкгрупп?"));
    EXPECT_EQ(outputPeriodDeletionQuestion(date, encodeTime(8, 15), encodeTime(8, 30)),
              QStringLiteral("Вы уверены, что действительно хотите удалить все данные измерений "
                             "\n за   15.03.2003   c 8:15:00 по 8:30:00  для всех транкгрупп?"));
    // The Latin c before the times, the Cyrillic с before SEQNBR.
    EXPECT_TRUE(recordingPeriodDeletionQuestion(date, 0, 0).contains(u"   c "));
    EXPECT_TRUE(jobDeletionQuestion(1, date).contains(QStringLiteral("\u0441 SEQNBR")));
    EXPECT_EQ(deletionQuestionCaption(), QStringLiteral("Подтверждение запроса на удаление"));
}

} // namespace
} // namespace traxel::test
