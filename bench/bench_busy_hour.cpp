// The busy-hour exports on a large job against the work they cannot avoid:
//   (a) busy hour per day, every trunk group and every parameter: the export and the
//       writing of its file;
//   (b) the baseline: one prepared SELECT of the period and object keys, the start time
//       and the analysed column over the same rows (each recording period of the span,
//       ordered by key, outgoing and incoming tables), plus libxlsxwriter writing the
//       export's cells bare (values only, no formats);
//   (c) busy hour over the whole period, and (d) the bothway export of every entry of the
//       bothway list, each with its file, against the same baseline with its own cells;
//   (e) the peak memory of each export (C++ heap by a counting allocator, and the growth
//       of the resident set) against its working set: the workbook model it returns plus
//       the arrays one recording period's analysed rows fill (8 bytes of row id, 8 of
//       value and 4 of object per row, both tables); and the same export over the first
//       week alone, whose transient heap (peak less the model) the whole span's must not
//       exceed by much if memory follows the working set and not the span.
// Goals: a/b <= 2, c/b <= 2, d/b <= 2, e <= 1.5.
//
// bench_busy_hour [trunk groups, default 1000] [days, default 28] [paired groups, default
// 100] [database]
// A database file that exists is used as it is (its first job, every recording period):
// a year is made once with
//   traxel-cli gen --out /tmp/year-stats --tkgs 1000 --days 365 --paired 100
//   traxel-cli import --db /tmp/year-stats/traxel.sqlite /tmp/year-stats/report.mea
// and measured with bench_busy_hour 0 0 0 /tmp/year-stats/traxel.sqlite.

#include "BenchHeap.h"
#include "BenchSupport.h"
#include "GeneratedJob.h"
#include "statistics/BothwayExport.h"
#include "statistics/BusyHour.h"
#include "statistics/BusyHourExport.h"
#include "statistics/StatisticsLists.h"
#include "statistics/WorkbookWriter.h"
#include "store/DataModule.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <string>
#include <xlsxwriter.h>

using namespace traxel;
using namespace traxel::bench;

namespace {

int argument(int argc, char** argv, int position, int fallback) {
    return argc > position ? std::atoi(argv[position]) : fallback;
}

// What one pass over the span's counter keys, start times and analysed column reads.
struct SqlPass {
    double seconds = 0;
    long long rows = 0;
    long long largestPeriodRows = 0; // of both tables
};

SqlPass sqlPass(const QString& path, int firstRecPrdIdx, int lastRecPrdIdx) {
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db,
          "open");
    SqlPass pass;
    std::vector<long long> periodRows(static_cast<std::size_t>(lastRecPrdIdx - firstRecPrdIdx + 1));
    const auto start = Clock::now();
    double sum = 0;
    for (const char* sql :
         {"SELECT RecPrdIdx, ObjIdx, StrOutTime, OCC FROM OGData WHERE RecPrdIdx = ?1 "
          "ORDER BY RecPrdIdx, ObjIdx, StrOutTime",
          "SELECT RecPrdIdx, ObjIdx, StrOutTime, OCC FROM INCData WHERE RecPrdIdx = ?1 "
          "ORDER BY RecPrdIdx, ObjIdx, StrOutTime"}) {
        sqlite3_stmt* stmt = nullptr;
        check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), db, sql);
        for (int r = firstRecPrdIdx; r <= lastRecPrdIdx; ++r) {
            sqlite3_bind_int(stmt, 1, r);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                sum += sqlite3_column_int(stmt, 1) + sqlite3_column_double(stmt, 3) +
                       sqlite3_column_bytes(stmt, 2);
                ++periodRows[static_cast<std::size_t>(r - firstRecPrdIdx)];
            }
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
    }
    pass.seconds = secondsSince(start);
    sqlite3_close(db);
    for (const long long rows : periodRows) {
        pass.rows += rows;
        pass.largestPeriodRows = std::max(pass.largestPeriodRows, rows);
    }
    if (sum < 0)
        std::printf("%f\n", sum);
    return pass;
}

// libxlsxwriter writing the workbook's cells bare: values only, no formats. The cells are
// taken out of the model before the clock starts.
double bareWrite(const Workbook& book, const QString& path) {
    struct BareCell {
        lxw_row_t row;
        lxw_col_t column;
        double number;
        std::string text; // empty for a number
    };
    std::vector<std::vector<BareCell>> sheets;
    for (int s = 1; s <= book.sheetCount(); ++s) {
        const Worksheet& sheet = book.sheet(s);
        std::vector<BareCell>& cells = sheets.emplace_back();
        const int lastRow = sheet.lastRow();
        const int lastColumn = sheet.lastColumn();
        for (int r = 1; r <= lastRow; ++r)
            for (int c = 1; c <= lastColumn; ++c) {
                const CellValue value = sheet.cell(r, c);
                const auto row = static_cast<lxw_row_t>(r - 1);
                const auto column = static_cast<lxw_col_t>(c - 1);
                if (value.kind == CellValue::Kind::Number)
                    cells.push_back({row, column, value.number, {}});
                else if (value.kind == CellValue::Kind::Text)
                    cells.push_back({row, column, 0, value.text.toStdString()});
            }
    }
    const QByteArray name = path.toUtf8();
    const auto start = Clock::now();
    lxw_workbook* file = workbook_new(name.constData());
    for (const std::vector<BareCell>& cells : sheets) {
        lxw_worksheet* out = workbook_add_worksheet(file, nullptr);
        for (const BareCell& cell : cells)
            if (cell.text.empty())
                worksheet_write_number(out, cell.row, cell.column, cell.number, nullptr);
            else
                worksheet_write_string(out, cell.row, cell.column, cell.text.c_str(), nullptr);
    }
    workbook_close(file);
    return secondsSince(start);
}

using Export = std::function<ExportOutcome(int lastPeriod)>;

// One export over the span: its time, its file's, the baseline's, and its memory against
// its working set; then its transient heap over the first week against the whole span's.
void measure(const char* name, const Export& run, const BenchDatabase& db, const SqlPass& sql,
             int lastPeriod) {
    malloc_trim(0);
    resetPeakRss();
    const long rssBefore = procStatusKb("VmRSS");
    ExportOutcome outcome;
    double made = 0;
    const HeapUse heap = measureHeap([&] {
        const auto start = Clock::now();
        outcome = run(lastPeriod);
        made = secondsSince(start);
    });
    const long rssGrowth = procStatusKb("VmHWM") - rssBefore;
    const auto writing = Clock::now();
    writeWorkbookFile(outcome.workbook, db.outputPath(QStringLiteral("export.xlsx")));
    const double written = secondsSince(writing);
    const double bare = bareWrite(outcome.workbook, db.outputPath(QStringLiteral("bare.xlsx")));
    std::printf("%s: %d sheets, export %.3f s + file %.3f s; baseline SQL %.3f s + bare cells "
                "%.3f s; ratio %.2f (goal <= 2)\n",
                name, outcome.workbook.sheetCount(), made, written, sql.seconds, bare,
                (made + written) / (sql.seconds + bare));
    outcome = ExportOutcome();
    const double periodArrays = static_cast<double>(sql.largestPeriodRows) * (8 + 8 + 4);
    const double workingSet = static_cast<double>(heap.kept) + periodArrays;
    std::printf("%s memory: workbook model %.1f MB + one period's arrays %.1f MB; peak heap "
                "growth %.1f MB (ratio %.2f, goal <= 1.5); peak resident growth %.1f MB (ratio "
                "%.2f)\n",
                name, static_cast<double>(heap.kept) / 1e6, periodArrays / 1e6,
                static_cast<double>(heap.peak) / 1e6, static_cast<double>(heap.peak) / workingSet,
                static_cast<double>(rssGrowth) / 1e3,
                static_cast<double>(rssGrowth) * 1e3 / workingSet);
    const int weekPeriod = std::min(lastPeriod, 6);
    if (weekPeriod == lastPeriod)
        return;
    const HeapUse week = measureHeap([&] { outcome = run(weekPeriod); });
    outcome = ExportOutcome();
    const double weekTransient = static_cast<double>(week.peak - week.kept);
    const double spanTransient = static_cast<double>(heap.peak - heap.kept);
    std::printf("%s transient heap (peak less the model): first week %.2f MB, whole span %.2f "
                "MB (ratio %.2f)\n",
                name, weekTransient / 1e6, spanTransient / 1e6,
                spanTransient / std::max(weekTransient, 1.0));
}

} // namespace

int main(int argc, char** argv) {
    const int trunkGroups = argument(argc, argv, 1, 1000);
    const int days = argument(argc, argv, 2, 28);
    const int paired = argument(argc, argv, 3, 100);
    const BenchDatabase db(argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString(), trunkGroups,
                           days, paired);
    TDataModule1 dm(db.path, OpenMode::ReadOnly);
    malloc_trim(0);
    const std::vector<StoredJob> jobs = dm.catalogue().jobs();
    const int measIdx = jobs.front().measIdx;
    const std::vector<StoredRecordingPeriod> periods = dm.catalogue().recordingPeriods(measIdx);
    const int lastPeriod = static_cast<int>(periods.size()) - 1;
    const std::vector<TrunkGroupEntry> entries = statisticsTrunkGroups(dm, measIdx);
    const int entryCount = static_cast<int>(entries.size());
    const MTkgList bothway = bothwayTrunkGroups(entries);
    std::printf("%d trunk group entries, %zu bothway, %d recording periods\n", entryCount,
                bothway.size(), lastPeriod + 1);
    const SqlPass sql = sqlPass(db.path, periods.front().recPrdIdx, periods.back().recPrdIdx);
    std::printf("baseline SQL pass: %lld rows in %.3f s\n", sql.rows, sql.seconds);
    {
        // What the searches' reading alone costs: the analysed values of the span.
        const auto start = Clock::now();
        CounterRowReader outgoing(dm.database(), false);
        CounterRowReader incoming(dm.database(), true);
        const ReadSnapshot snapshot(dm.database());
        PeriodValues values;
        for (const StoredRecordingPeriod& period : periods) {
            values.read(outgoing, period.recPrdIdx, AnalysedParameter::Occupancy);
            values.read(incoming, period.recPrdIdx, AnalysedParameter::Occupancy);
        }
        std::printf("reading the analysed values of the span: %.3f s (%.2f of the SQL pass)\n",
                    secondsSince(start), secondsSince(start) / sql.seconds);
    }
    measure(
        "busy hour per day",
        [&](int last) {
            return exportBusyHourEveryDay(dm, everything(measIdx, last, entryCount, 15));
        },
        db, sql, lastPeriod);
    measure(
        "busy hour over the period",
        [&](int last) {
            return exportBusyHourWholePeriod(dm, everything(measIdx, last, entryCount, 15));
        },
        db, sql, lastPeriod);
    const int bothwayCount = static_cast<int>(bothway.size());
    measure(
        "bothway",
        [&](int last) {
            return exportBothwayBusyHour(dm, everything(measIdx, last, bothwayCount, 16), bothway);
        },
        db, sql, lastPeriod);
    return 0;
}
