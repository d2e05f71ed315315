// Saving a week of a large exchange: 1000 trunk groups with outgoing and incoming data,
// 96 output periods a day, 7 days (a report of about 40 MB). `bench_save DAYS` changes
// the number of days.
//
// Baseline (a): the same rows inserted into empty tables of the same schema through the
// raw SQLite API in one transaction, with no lookups, the schema's triggers idle as the
// save keeps them. Then (b) the first save of the report and (c) a second save that finds
// every row. Baseline (d): the rows (b) stored, inserted again into a new file of the same
// schema and engine settings by Python's sqlite3 executemany, one transaction
// (bench/executemany_baseline.py, run with the python3 on the PATH). Prints b/a, c/b, b/d
// and the memory the save needs beyond the model.

#include "BenchSupport.h"
#include "common/DateTime.h"
#include "common/Progress.h"
#include "intake/SaveReport.h"
#include "report/Model.h"
#include "report/ReportGenerator.h"
#include "report/ReportReader.h"
#include "report/ReportWriter.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/sqlite/SqliteEngine.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <unordered_map>

using namespace traxel;

namespace {

constexpr int trunkGroups = 1000;
constexpr int outputPeriodsPerDay = 96;
constexpr int defaultDays = 7;

GeneratedReport weekOfLargeExchange(int days) {
    ReportGeneratorOptions options;
    options.trunkGroups = trunkGroups;
    options.days = days;
    options.periodMinutes = 24 * 60 / outputPeriodsPerDay;
    options.everyGroupBothway = true;
    return generateReport(options);
}

using traxel::bench::procStatusKb;
using traxel::bench::resetPeakRss;

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        check(sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr), db, sql);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int i, std::int32_t v) { return bind(i, static_cast<long long>(v)); }
    Statement& bind(int i, long long v) {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    Statement& bind(int i, double v) {
        sqlite3_bind_double(stmt_, i, v);
        return *this;
    }
    Statement& bind(int i, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(stmt_, i, utf8.constData(), static_cast<int>(utf8.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    long long run() {
        check(sqlite3_step(stmt_), db_, "insert");
        sqlite3_reset(stmt_);
        return sqlite3_last_insert_rowid(db_);
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// The rows a first save appends, inserted straight through the raw API.
void bareBulkInsert(sqlite3* db, const M_ORJ_List& model, const M_Tkg_Mnem_List& names) {
    check(sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr), db, "triggers");
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
    Statement meas(db, "INSERT INTO Meas (SeqNbr, Date, MSTID) VALUES (?, ?, ?)");
    Statement exch(db, "INSERT INTO ExchName (MSTID, ExchName) VALUES (?, ?)");
    Statement recPrd(db, "INSERT INTO RecPrd (MeasIdx, RecDate, StartRecTime, EndRecTime) "
                         "VALUES (?, ?, ?, ?)");
    Statement objects(db, "INSERT INTO Objects (MeasIdx, ObjID, OgOrInc) VALUES (?, ?, ?)");
    Statement og(db, "INSERT INTO OGData (RecPrdIdx, ObjIdx, StrOutTime, EndOutTime, AVLB, OCC, "
                     "COCC, SEIZ, ANSW, THRSW, CALLATT, CONG, OFFDATG) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Statement inc(db, "INSERT INTO INCData (RecPrdIdx, ObjIdx, StrOutTime, EndOutTime, AVLB, OCC, "
                      "COCC, SEIZ, ANSW) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Statement tkg(db, "INSERT INTO TKGMNEM (MSTID, TkgID, TkgMnem) VALUES (?, ?, ?)");
    for (const M_ORJ& job : model) {
        const long long measIdx =
            meas.bind(1, job.SeqNbr).bind(2, toStoredDate(job.Date)).bind(3, job.MSTID).run();
        exch.bind(1, job.MSTID).bind(2, job.MSTID).run();
        std::unordered_map<std::int32_t, long long> objIdx;
        for (const M_Record_Period& period : job.RecPeriods) {
            const long long recPrdIdx = recPrd.bind(1, measIdx)
                                            .bind(2, toStoredDate(period.RecDate))
                                            .bind(3, toStoredTime(period.StartRecTime))
                                            .bind(4, toStoredTime(period.EndRecTime))
                                            .run();
            const auto objectRow = [&](std::int32_t id, bool incoming) {
                auto [it, added] = objIdx.try_emplace(id, 0);
                if (added)
                    it->second =
                        objects.bind(1, measIdx).bind(2, id).bind(3, incoming ? 1LL : 0LL).run();
                return it->second;
            };
            // The nine columns both directions share.
            const auto bindCommon = [&](Statement& row, long long obj,
                                        const auto& b) -> Statement& {
                return row.bind(1, recPrdIdx)
                    .bind(2, obj)
                    .bind(3, toStoredTime(b.StrOutTime))
                    .bind(4, toStoredTime(b.EndOutTime))
                    .bind(5, b.AVLB)
                    .bind(6, static_cast<double>(b.OCC))
                    .bind(7, static_cast<double>(b.COCC))
                    .bind(8, b.SEIZ)
                    .bind(9, b.ANSW);
            };
            for (const auto& object : period.OGObjects) {
                const long long obj = objectRow(object.ObjID, false);
                for (const M_OG_Value_Block& b : object.ValueBlocks)
                    bindCommon(og, obj, b)
                        .bind(10, b.THRSW)
                        .bind(11, b.CALLATT)
                        .bind(12, b.CONG)
                        .bind(13, b.OFFDATG)
                        .run();
            }
            for (const auto& object : period.INCObjects) {
                const long long obj = objectRow(object.ObjID, true);
                for (const M_INC_Value_Block& b : object.ValueBlocks)
                    bindCommon(inc, obj, b).run();
            }
        }
        for (const M_Tkg_Mnem& name : names)
            tkg.bind(1, job.MSTID).bind(2, name.TkgID).bind(3, name.TkgMnem).run();
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
}

// Seconds of Python's executemany of the rows of `saved` into a new file `target`; a
// negative number when the script could not run.
double pythonExecutemany(const QString& saved, const QString& target) {
    const std::string command = std::string("python3 '") + TRAXEL_BENCH_DIR +
                                "/executemany_baseline.py' '" + saved.toStdString() + "' '" +
                                target.toStdString() + "'";
    FILE* output = popen(command.c_str(), "r");
    if (output == nullptr)
        return -1;
    double seconds = -1;
    if (std::fscanf(output, "executemany %lf", &seconds) != 1)
        seconds = -1;
    return pclose(output) == 0 ? seconds : -1;
}

} // namespace

// An optional argument sets the number of days, to see which memory grows with the report.
int main(int argc, char** argv) {
    const int days = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultDays;
    QTemporaryDir dir;
    const QString reportPath = dir.filePath(QStringLiteral("week.mea"));
    M_Tkg_Mnem_List names;
    {
        const GeneratedReport generated = weekOfLargeExchange(days);
        for (const MnemonicEntry& entry : generated.names)
            names.push_back({entry.id, entry.name});
        const QByteArray bytes = buildReport(generated.report);
        QFile file(reportPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(reportPath));
            return 1;
        }
        std::printf("report: %.1f MB\n", static_cast<double>(bytes.size()) / 1e6);
    }
    malloc_trim(0);

    const long rssBeforeModel = procStatusKb("VmRSS");
    M_ORJ_List model;
    {
        QFile file(reportPath);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        RecordBuffer buffer(reportBlockSize);
        SilentProgress progress;
        ReadReportFile(file, buffer, model, progress);
    }
    malloc_trim(0);
    const long rssModel = procStatusKb("VmRSS");
    std::size_t blocks = 0;
    for (const M_ORJ& job : model)
        for (const M_Record_Period& period : job.RecPeriods)
            blocks += period.valueBlockCount();
    std::printf("model: %zu counter rows, %.1f MB resident\n", blocks,
                static_cast<double>(rssModel - rssBeforeModel) / 1024);

    // (a) the bare bulk insert
    double bare = 0;
    {
        const QString path = dir.filePath(QStringLiteral("bare.sqlite"));
        { TDataModule1 create(path); }
        Database database(path);
        const auto start = std::chrono::steady_clock::now();
        bareBulkInsert(sqliteHandle(database), model, names);
        bare = seconds(start);
    }
    malloc_trim(0);

    // (b) and (c): the save, twice
    const QString path = dir.filePath(QStringLiteral("saved.sqlite"));
    TDataModule1 dm(path);
    SilentProgress progress;
    const long rssBeforeSave = procStatusKb("VmRSS");
    const long anonBefore = procStatusKb("RssAnon");
    const long fileBefore = procStatusKb("RssFile");
    sqlite3_int64 engineNow = 0, enginePeak = 0;
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &engineNow, &enginePeak, 1);
    const long engineBeforeKb = static_cast<long>(engineNow / 1024);
    resetPeakRss();
    auto start = std::chrono::steady_clock::now();
    const SaveCounts first = SaveReportToDatabase(dm, model, names, progress);
    const double firstSave = seconds(start);
    const long peakFirst = procStatusKb("VmHWM");
    start = std::chrono::steady_clock::now();
    const SaveCounts second = SaveReportToDatabase(dm, model, names, progress);
    const double secondSave = seconds(start);
    const long peakSecond = procStatusKb("VmHWM");
    const long anonAfter = procStatusKb("RssAnon");
    const long fileAfter = procStatusKb("RssFile");
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &engineNow, &enginePeak, 0);
    const long enginePeakKb = static_cast<long>(enginePeak / 1024);

    std::printf("rows added: first save OGData %d INCData %d Objects %d, second save %d\n",
                first.ogData, first.incData, first.objects,
                second.ogData + second.incData + second.objects + second.recPrd);
    std::printf("(a) bare bulk insert  %.3f s\n", bare);
    std::printf("(b) first save        %.3f s\n", firstSave);
    std::printf("(c) second save       %.3f s\n", secondSave);
    const double python = pythonExecutemany(path, dir.filePath(QStringLiteral("python.sqlite")));
    if (python > 0)
        std::printf("(d) Python executemany %.3f s\n", python);
    else
        std::printf("(d) Python executemany: bench/executemany_baseline.py did not run\n");
    std::printf("b/a = %.2f (goal <= 1.3)\n", firstSave / bare);
    std::printf("c/b = %.2f (goal <= 0.1)\n", secondSave / firstSave);
    if (python > 0)
        std::printf("b/d = %.2f (goal <= 1.0)\n", firstSave / python);
    const auto mb = [](long kb) { return static_cast<double>(kb) / 1024; };
    const double modelMb = mb(rssModel - rssBeforeModel);
    // The engine's page cache is bounded by its configured size whatever the report holds;
    // mapped pages of the database file are the kernel's page cache, dropped at need.
    const double engineMb = mb(enginePeakKb - engineBeforeKb);
    const double restMb = mb(anonAfter - anonBefore) - engineMb;
    std::printf("memory: model %.1f MB; peak resident during the saves %.1f MB above it:\n"
                "  heap of the database engine (page cache) %.1f MB\n"
                "  mapped pages of the database file %.1f MB\n"
                "  the rest %.1f MB (%.3f of the model)\n",
                modelMb, mb(std::max(peakFirst, peakSecond) - rssBeforeSave), engineMb,
                mb(fileAfter - fileBefore), restMb, restMb / modelMb);
    return 0;
}
