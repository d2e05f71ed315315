// Dimensioning on a large job against the reading it cannot avoid:
//   (a) every trunk group entry and every bothway group of a job of 1000 trunk groups over
//       28 days dimensioned (hour windows, peaks, TCBH, Erlang B);
//   (b) the baseline: one prepared SELECT of the span's StrOutTime, EndOutTime, AVLB and
//       OCC, and of an outgoing row CALLATT, CONG and OFFDATG, with the object key, of both
//       counter tables (each recording period of the span, in key order), into plain arrays
//       (start and end minutes, trunks, erlangs, attempts);
//   (c) for information, the "Расчёт СЛ" workbook made of (a) and written.
//   (d) the peak memory of (a) (C++ heap by a counting allocator) against its working set:
//       the result it returns plus the arrays of (b) for one recording period; and its
//       transient heap (peak less the result) over the first week against the whole span's.
// Goals: a/b <= 2, d <= 2. Each time is the best of the runs (five unless told), the three
// taken in turn.
//
// bench_dimension [trunk groups, default 1000] [days, default 28] [paired groups, default
// 100] [database] [runs, default 5]
// A database file that exists is used as it is (its first job, every recording period);
// see bench_busy_hour.cpp for making a year with traxel-cli.

#include "BenchHeap.h"
#include "BenchSupport.h"
#include "GeneratedJob.h"
#include "statistics/Dimensioning.h"
#include "statistics/DimensioningExport.h"
#include "statistics/StatisticsLists.h"
#include "statistics/WorkbookWriter.h"
#include "store/DataModule.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace traxel;
using namespace traxel::bench;

namespace {

int argument(int argc, char** argv, int position, int fallback) {
    return argc > position ? std::atoi(argv[position]) : fallback;
}

// The baseline's arrays: what the rows hold that dimensioning reads.
struct LoadArrays {
    std::vector<int> objIdx;
    std::vector<int> startMinute;
    std::vector<int> endMinute;
    std::vector<int> trunks;
    std::vector<double> erlangs;
    std::vector<long long> attempts; // CALLATT, CONG, OFFDATG of each outgoing row
};
constexpr int loadArrayBytes = 4 + 4 + 4 + 4 + 8; // per row, and 24 per outgoing row

int minuteOf(const unsigned char* t) {
    return ((t[0] - '0') * 10 + (t[1] - '0')) * 60 + (t[3] - '0') * 10 + (t[4] - '0');
}

double sqlPass(const QString& path, int firstRecPrdIdx, int lastRecPrdIdx, long long& rows,
               long long& largestPeriodRows) {
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db,
          "open");
    const auto start = Clock::now();
    LoadArrays arrays;
    std::vector<long long> periodRows(static_cast<std::size_t>(lastRecPrdIdx - firstRecPrdIdx + 1));
    const struct {
        const char* sql;
        bool outgoing;
    } tables[] = {
        {"SELECT ObjIdx, StrOutTime, AVLB, OCC, EndOutTime, CALLATT, CONG, OFFDATG FROM OGData "
         "WHERE RecPrdIdx = ?1 ORDER BY RecPrdIdx, ObjIdx, StrOutTime",
         true},
        {"SELECT ObjIdx, StrOutTime, AVLB, OCC, EndOutTime FROM INCData WHERE RecPrdIdx = ?1 "
         "ORDER BY RecPrdIdx, ObjIdx, StrOutTime",
         false}};
    for (const auto& [sql, outgoing] : tables) {
        sqlite3_stmt* stmt = nullptr;
        check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), db, sql);
        for (int r = firstRecPrdIdx; r <= lastRecPrdIdx; ++r) {
            sqlite3_bind_int(stmt, 1, r);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const unsigned char* t = sqlite3_column_text(stmt, 1);
                arrays.objIdx.push_back(sqlite3_column_int(stmt, 0));
                arrays.startMinute.push_back(minuteOf(t));
                arrays.endMinute.push_back(minuteOf(sqlite3_column_text(stmt, 4)));
                if (outgoing)
                    for (int c = 5; c < 8; ++c)
                        arrays.attempts.push_back(sqlite3_column_int64(stmt, c));
                arrays.trunks.push_back(sqlite3_column_int(stmt, 2));
                arrays.erlangs.push_back(sqlite3_column_double(stmt, 3));
                ++periodRows[static_cast<std::size_t>(r - firstRecPrdIdx)];
            }
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
    }
    const double seconds = secondsSince(start);
    rows = static_cast<long long>(arrays.objIdx.size());
    largestPeriodRows = *std::max_element(periodRows.begin(), periodRows.end());
    sqlite3_close(db);
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    const int trunkGroups = argument(argc, argv, 1, 1000);
    const int days = argument(argc, argv, 2, 28);
    const int paired = argument(argc, argv, 3, 100);
    const BenchDatabase db(argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString(), trunkGroups,
                           days, paired);
    const int rounds = std::max(1, argument(argc, argv, 5, 5));
    TDataModule1 dm(db.path, OpenMode::ReadOnly);
    const int measIdx = dm.catalogue().jobs().front().measIdx;
    const std::vector<StoredRecordingPeriod> periods = dm.catalogue().recordingPeriods(measIdx);
    ExportRequest request;
    request.measIdx = measIdx;
    request.fromPeriod = 0;
    request.toPeriod = static_cast<int>(periods.size()) - 1;
    const int entries = static_cast<int>(dimensioningEntries(dm, measIdx).size());
    for (int i = 0; i < entries; ++i)
        request.trunkGroups.push_back(i);

    long long rows = 0;
    long long largestPeriodRows = 0;
    std::size_t groups = 0;
    std::size_t bothway = 0;
    const std::vector<double> best = bestInTurn(
        rounds,
        [&] {
            sqlPass(db.path, periods.front().recPrdIdx, periods.back().recPrdIdx, rows,
                    largestPeriodRows);
        },
        [&] {
            const Dimensioning result = dimensionJob(dm, request);
            groups = result.groups.size();
            bothway = result.bothway.size();
        },
        [&] {
            const ExportOutcome outcome = exportDimensioning(dm, request);
            writeWorkbookFile(outcome.workbook, db.outputPath(QStringLiteral("d.xlsx")));
        });
    const double sql = best[0];
    std::printf("baseline SELECT into arrays: %lld rows of %zu recording periods in %.3f s\n", rows,
                periods.size(), sql);
    std::printf("dimensioning %zu entries and %zu bothway groups: %.3f s; ratio %.2f (goal <= 2)\n",
                groups, bothway, best[1], best[1] / sql);
    std::printf("with the workbook made and written: %.3f s; ratio %.2f (for information)\n",
                best[2], best[2] / sql);

    Dimensioning result;
    const HeapUse heap = measureHeap([&] { result = dimensionJob(dm, request); });
    result = {};
    const double periodArrays = static_cast<double>(largestPeriodRows) * loadArrayBytes;
    const double workingSet = static_cast<double>(heap.kept) + periodArrays;
    std::printf("dimensioning memory: result %.1f MB + one period's arrays %.1f MB; peak heap "
                "growth %.1f MB (ratio %.2f, goal <= 2)\n",
                static_cast<double>(heap.kept) / 1e6, periodArrays / 1e6,
                static_cast<double>(heap.peak) / 1e6, static_cast<double>(heap.peak) / workingSet);
    if (request.toPeriod > 6) {
        ExportRequest week = request;
        week.toPeriod = 6;
        const HeapUse weekHeap = measureHeap([&] { result = dimensionJob(dm, week); });
        result = {};
        const double weekTransient = static_cast<double>(weekHeap.peak - weekHeap.kept);
        const double spanTransient = static_cast<double>(heap.peak - heap.kept);
        std::printf("dimensioning transient heap (peak less the result): first week %.2f MB, "
                    "whole span %.2f MB (ratio %.2f)\n",
                    weekTransient / 1e6, spanTransient / 1e6,
                    spanTransient / std::max(weekTransient, 1.0));
    }
    return 0;
}
