// Dimensioning on a large job against the reading it cannot avoid:
//   (a) every trunk group entry and every bothway group of a job of 1000 trunk groups over
//       28 days dimensioned (hour windows, peaks, TCBH, Erlang B);
//   (b) the baseline: one prepared SELECT of the span's StrOutTime, AVLB and OCC, with the
//       object key, of both counter tables (each recording period of the span, in key
//       order), into plain arrays (start minutes, trunks, erlangs);
//   (c) for information, the "Расчёт СЛ" workbook made of (a) and written.
// Goal: a/b <= 2. Each figure is the best of five runs, the three taken in turn.
//
// bench_dimension [trunk groups, default 1000] [days, default 28] [paired groups, default 100]

#include "BenchSupport.h"
#include "GeneratedJob.h"
#include "statistics/Dimensioning.h"
#include "statistics/DimensioningExport.h"
#include "statistics/StatisticsLists.h"
#include "statistics/WorkbookWriter.h"
#include "store/DataModule.h"

#include <QTemporaryDir>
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
    std::vector<int> trunks;
    std::vector<double> erlangs;
};

double sqlPass(const QString& path, int firstRecPrdIdx, int lastRecPrdIdx, long long& rows) {
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db,
          "open");
    const auto start = Clock::now();
    LoadArrays arrays;
    for (const char* sql : {"SELECT ObjIdx, StrOutTime, AVLB, OCC FROM OGData WHERE RecPrdIdx = ? "
                            "ORDER BY RecPrdIdx, ObjIdx, StrOutTime",
                            "SELECT ObjIdx, StrOutTime, AVLB, OCC FROM INCData WHERE RecPrdIdx = ? "
                            "ORDER BY RecPrdIdx, ObjIdx, StrOutTime"}) {
        sqlite3_stmt* stmt = nullptr;
        check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), db, sql);
        for (int r = firstRecPrdIdx; r <= lastRecPrdIdx; ++r) {
            sqlite3_bind_int(stmt, 1, r);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const unsigned char* t = sqlite3_column_text(stmt, 1);
                arrays.objIdx.push_back(sqlite3_column_int(stmt, 0));
                arrays.startMinute.push_back(((t[0] - '0') * 10 + (t[1] - '0')) * 60 +
                                             (t[3] - '0') * 10 + (t[4] - '0'));
                arrays.trunks.push_back(sqlite3_column_int(stmt, 2));
                arrays.erlangs.push_back(sqlite3_column_double(stmt, 3));
            }
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
    }
    const double seconds = secondsSince(start);
    rows = static_cast<long long>(arrays.objIdx.size());
    sqlite3_close(db);
    return seconds;
}

// The best time of each run, the runs taken in turn five times, so that a machine busy
// with other work slows each of them alike.
template <class... Run> std::vector<double> bestInTurn(Run... runs) {
    std::vector<double> best(sizeof...(runs), 1e300);
    for (int round = 0; round < 5; ++round) {
        std::size_t i = 0;
        (
            [&](auto& run) {
                const auto start = Clock::now();
                run();
                best[i] = std::min(best[i], secondsSince(start));
                ++i;
            }(runs),
            ...);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    const int trunkGroups = argument(argc, argv, 1, 1000);
    const int days = argument(argc, argv, 2, 28);
    const int paired = argument(argc, argv, 3, 100);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traxel.sqlite"));
    TDataModule1 dm(path);
    storePairedJob(dm, trunkGroups, days, paired);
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
    std::size_t groups = 0;
    std::size_t bothway = 0;
    const std::vector<double> best = bestInTurn(
        [&] { sqlPass(path, periods.front().recPrdIdx, periods.back().recPrdIdx, rows); },
        [&] {
            const Dimensioning result = dimensionJob(dm, request);
            groups = result.groups.size();
            bothway = result.bothway.size();
        },
        [&] {
            const ExportOutcome outcome = exportDimensioning(dm, request);
            writeWorkbookFile(outcome.workbook, dir.filePath(QStringLiteral("d.xlsx")));
        });
    const double sql = best[0];
    std::printf("baseline SELECT into arrays: %lld rows in %.3f s\n", rows, sql);
    std::printf("dimensioning %zu entries and %zu bothway groups: %.3f s; ratio %.2f (goal <= 2)\n",
                groups, bothway, best[1], best[1] / sql);
    std::printf("with the workbook made and written: %.3f s; ratio %.2f (for information)\n",
                best[2], best[2] / sql);
    return 0;
}
