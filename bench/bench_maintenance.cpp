// Database maintenance on the week of 1000 trunk groups (the report of
// `traxel-cli gen --tkgs 1000 --days 7`, stored as `traxel-cli import` stores it):
//   delete:   deleting the job through the deletion code of the dialog and traxel-cli
//             (the progress moving per row) against a bare DELETE ... WHERE RecPrdIdx
//             IN (...) of the same rows through the C API, each on its own copy of the file;
//   explorer: opening the explorer on the job (lists filled, the first trunk group's first
//             recording period shown and drawn) and moving to the last row of that grid,
//             against prepared SELECTs of the same rows through the C API (the job's
//             Objects with their names, its RecPrd, the grid's rows stepped to the last).
// Goals: delete <= 3, explorer <= 2.
//
// bench_maintenance [folder] [trunk groups, default 1000] [days, default 7]

#include "BenchSupport.h"
#include "GeneratedJob.h"
#include "common/Progress.h"
#include "common/Prompts.h"
#include "maintenance/Deletion.h"
#include "maintenance/gui/DBNavigator.h"
#include "maintenance/gui/TfrmDBExplorer.h"
#include "report/ReportGenerator.h"
#include "store/DataModule.h"
#include "store/TrunkGroupEntries.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace traxel;
using namespace traxel::bench;

namespace {

// Counts the steps, as the progress window would draw them.
class CountingProgress : public SilentProgress {
public:
    void setPosition(int position) override {
        SilentProgress::setPosition(position);
        ++moves;
    }
    long long moves = 0;
};

class NoPrompts : public Prompts {
public:
    MessageAnswer message(const QString& text, const QString&, MessageIcon,
                          MessageButtons) override {
        std::fprintf(stderr, "unexpected message: %s\n", text.toUtf8().constData());
        return MessageAnswer::No;
    }
    std::optional<QString> openFile(const OpenFileRequest&) override { return std::nullopt; }
    void showHelp(int) override {}
};

void storeWeek(const QString& path, int trunkGroups, int days) {
    ReportGeneratorOptions options;
    options.trunkGroups = trunkGroups;
    options.days = days;
    TDataModule1 dm(path);
    storeGeneratedJob(dm, options);
}

void copyFile(const QString& from, const QString& to) {
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        std::fprintf(stderr, "cannot copy %s\n", from.toLocal8Bit().constData());
        std::exit(1);
    }
}

sqlite3* openRaw(const QString& path) {
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    return db;
}

std::vector<long long> column(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), db, sql.c_str());
    std::vector<long long> values;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        values.push_back(sqlite3_column_int64(stmt, 0));
    sqlite3_finalize(stmt);
    return values;
}

double bareDelete(const QString& path) {
    sqlite3* db = openRaw(path);
    exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
    const auto start = Clock::now();
    exec(db, "BEGIN IMMEDIATE");
    std::string periods;
    for (long long id : column(db, "SELECT RecPrdIdx FROM RecPrd WHERE MeasIdx=1"))
        periods += (periods.empty() ? "" : ",") + std::to_string(id);
    for (const std::string& sql : {"DELETE FROM OGData WHERE RecPrdIdx IN (" + periods + ")",
                                   "DELETE FROM INCData WHERE RecPrdIdx IN (" + periods + ")",
                                   std::string("DELETE FROM RecPrd WHERE MeasIdx=1"),
                                   std::string("DELETE FROM Objects WHERE MeasIdx=1"),
                                   std::string("DELETE FROM Meas WHERE MeasIdx=1"),
                                   std::string("DELETE FROM TKGMNEM WHERE MSTID='MSK'"),
                                   std::string("DELETE FROM ExchName WHERE MSTID='MSK'")})
        exec(db, sql.c_str());
    exec(db, "COMMIT");
    const double seconds = secondsSince(start);
    sqlite3_close(db);
    return seconds;
}

double deletion(const QString& path, long long& rows, long long& moves) {
    TDataModule1 dm(path);
    CountingProgress progress;
    DeletionTarget target;
    target.measIdx = 1;
    const auto start = Clock::now();
    const DeletionOutcome outcome = deleteStoredData(dm, DeletionLevel::Job, target, progress);
    const double seconds = secondsSince(start);
    const DeletionCounts& r = outcome.removed;
    rows = r.meas + r.exchName + r.recPrd + r.objects + r.ogData + r.incData + r.tkgMnem;
    moves = progress.moves;
    return seconds;
}

double selects(const QString& path, long long& rows) {
    sqlite3* db = openRaw(path);
    const auto start = Clock::now();
    sqlite3_stmt* objects = nullptr;
    const char* objectsSql = "SELECT o.ObjIdx,o.ObjID,o.OgOrInc,t.TkgMnem FROM Objects o "
                             "LEFT JOIN TKGMNEM t ON t.MSTID=? AND t.TkgID=o.ObjID "
                             "WHERE o.MeasIdx=? ORDER BY o.ObjIdx";
    check(sqlite3_prepare_v2(db, objectsSql, -1, &objects, nullptr), db, objectsSql);
    sqlite3_bind_text(objects, 1, "MSK", -1, SQLITE_STATIC);
    sqlite3_bind_int(objects, 2, 1);
    long long firstObject = 0;
    rows = 0;
    while (sqlite3_step(objects) == SQLITE_ROW) {
        if (rows++ == 0)
            firstObject = sqlite3_column_int64(objects, 0);
        (void)sqlite3_column_text(objects, 3);
    }
    sqlite3_finalize(objects);
    sqlite3_stmt* periods = nullptr;
    const char* periodsSql = "SELECT RecPrdIdx,RecDate,StartRecTime,EndRecTime FROM RecPrd "
                             "WHERE MeasIdx=? ORDER BY RecDate,StartRecTime";
    check(sqlite3_prepare_v2(db, periodsSql, -1, &periods, nullptr), db, periodsSql);
    sqlite3_bind_int(periods, 1, 1);
    long long firstPeriod = 0;
    for (int n = 0; sqlite3_step(periods) == SQLITE_ROW; ++n, ++rows) {
        if (n == 0)
            firstPeriod = sqlite3_column_int64(periods, 0);
    }
    sqlite3_finalize(periods);
    sqlite3_stmt* data = nullptr;
    const char* dataSql = "SELECT * FROM OGData WHERE RecPrdIdx=? AND ObjIdx=? ORDER BY StrOutTime";
    check(sqlite3_prepare_v2(db, dataSql, -1, &data, nullptr), db, dataSql);
    sqlite3_bind_int64(data, 1, firstPeriod);
    sqlite3_bind_int64(data, 2, firstObject);
    while (sqlite3_step(data) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(data); ++c)
            (void)sqlite3_column_text(data, c);
        ++rows;
    }
    sqlite3_finalize(data);
    const double seconds = secondsSince(start);
    sqlite3_close(db);
    return seconds;
}

// `drawn`: the window is painted after each step, as the user sees it.
double explorer(const QString& path, QString& status, bool drawn) {
    TDataModule1 dm(path);
    NoPrompts prompts;
    TfrmDBExplorer window(dm, prompts);
    const auto start = Clock::now();
    window.show();
    if (drawn)
        QApplication::processEvents();
    window.DBNavigator1->nbLast->click();
    if (drawn)
        QApplication::processEvents();
    const double seconds = secondsSince(start);
    status = window.cbTKGMnem->itemText(0) + QStringLiteral(", ") +
             QString::number(window.cbTKGMnem->count()) + QStringLiteral(" entries, ") +
             window.lblStatus->text();
    window.close();
    return seconds;
}

// The part of opening the explorer that lists the job's trunk group entries.
double entries(const QString& path) {
    TDataModule1 dm(path);
    const auto start = Clock::now();
    const std::size_t listed =
        jobTrunkGroupEntries(dm, 1, QString(), TrunkGroupEntryOrder::RowsTogether).size();
    const double seconds = secondsSince(start);
    return listed > 0 ? seconds : 0;
}

int argument(int argc, char** argv, int position, int fallback) {
    return argc > position ? std::atoi(argv[position]) : fallback;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path();
    const int trunkGroups = argument(argc, argv, 2, 1000);
    const int days = argument(argc, argv, 3, 7);
    const QString stored = folder + QStringLiteral("/week.sqlite");
    storeWeek(stored, trunkGroups, days);

    // Deletion: each run on a fresh copy of the stored week.
    long long rows = 0, moves = 0;
    const QString copy = folder + QStringLiteral("/copy.sqlite");
    const auto fresh = [&] {
        for (const char* suffix : {"-wal", "-shm"})
            QFile::remove(copy + QLatin1String(suffix));
        copyFile(stored, copy);
    };
    const double bare = bestReported(3, [&] {
        fresh();
        return bareDelete(copy);
    });
    const double ours = bestReported(3, [&] {
        fresh();
        return deletion(copy, rows, moves);
    });
    std::printf("delete job (%lld rows, progress moved %lld times): bare DELETE %.3f s, "
                "deletion %.3f s, ratio %.2f (goal <= 3)\n",
                rows, moves, bare, ours, ours / bare);

    // Explorer: read only, on the stored week.
    long long selected = 0;
    QString status;
    const double raw = bestReported(5, [&] { return selects(stored, selected); });
    const double handlers = bestReported(5, [&] { return explorer(stored, status, false); });
    const double window = bestReported(5, [&] { return explorer(stored, status, true); });
    const double listing = bestReported(5, [&] { return entries(stored); });
    std::printf("open explorer and go to the last row (%lld rows selected; %s): prepared "
                "SELECTs %.4f s, explorer %.4f s (ratio %.2f), drawn %.4f s (ratio %.2f) "
                "(goal <= 2); of it the job's trunk group entries %.4f s (ratio %.2f)\n",
                selected, status.toUtf8().constData(), raw, handlers, handlers / raw, window,
                window / raw, listing, listing / raw);
    return 0;
}
