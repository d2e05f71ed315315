// The busy-hour exports on a large job against the work they cannot avoid:
//   (a) busy hour per day, every trunk group and every parameter: the export and the
//       writing of its file;
//   (b) the baseline: one prepared SELECT of the period and object keys, the start time
//       and the analysed column over the same rows (each recording period of the span,
//       ordered by key, outgoing and incoming tables), plus libxlsxwriter writing the
//       export's cells bare (values only, no formats);
//   (c) the bothway export of every entry of the bothway list and its file, against the
//       same baseline over both tables with its own cells;
//   (d) the peak memory of the bothway export (C++ heap by a counting allocator, and the
//       growth of the resident set) against the bytes of the counters it loads (4 per
//       counter, 8 per float or time value).
// Goals: a/b <= 2, c/b <= 2, d <= 2.
//
// bench_busy_hour [trunk groups, default 1000] [days, default 28] [paired groups, default 100]

#include "BenchSupport.h"
#include "GeneratedJob.h"
#include "common/Progress.h"
#include "report/ReportGenerator.h"
#include "statistics/BothwayExport.h"
#include "statistics/BusyHour.h"
#include "statistics/BusyHourExport.h"
#include "statistics/StatisticsLists.h"
#include "statistics/WorkbookWriter.h"
#include "store/DataModule.h"

#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <new>
#include <string>
#include <xlsxwriter.h>

// A counting allocator for the C++ heap: live bytes and their peak.
namespace {
std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

void* counted(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    const long long now = liveBytes += static_cast<long long>(malloc_usable_size(p));
    long long peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void uncounted(void* p) noexcept {
    if (!p)
        return;
    liveBytes -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
} // namespace

void* operator new(std::size_t size) {
    return counted(size);
}
void* operator new[](std::size_t size) {
    return counted(size);
}
void operator delete(void* p) noexcept {
    uncounted(p);
}
void operator delete[](void* p) noexcept {
    uncounted(p);
}
void operator delete(void* p, std::size_t) noexcept {
    uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    uncounted(p);
}

using namespace traxel;
using namespace traxel::bench;

namespace {

int argument(int argc, char** argv, int position, int fallback) {
    return argc > position ? std::atoi(argv[position]) : fallback;
}

// The job of a generated report stored in a new database, as traxel-cli gen and import
// make it.
// One pass over the span's counter keys, start times and analysed column.
double sqlPass(const QString& path, int firstRecPrdIdx, int lastRecPrdIdx, long long& rows) {
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db,
          "open");
    const auto start = Clock::now();
    double sum = 0;
    rows = 0;
    for (const char* sql :
         {"SELECT RecPrdIdx, ObjIdx, StrOutTime, OCC FROM OGData WHERE RecPrdIdx = ? "
          "ORDER BY RecPrdIdx, ObjIdx, StrOutTime",
          "SELECT RecPrdIdx, ObjIdx, StrOutTime, OCC FROM INCData WHERE RecPrdIdx = ? "
          "ORDER BY RecPrdIdx, ObjIdx, StrOutTime"}) {
        sqlite3_stmt* stmt = nullptr;
        check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), db, sql);
        for (int r = firstRecPrdIdx; r <= lastRecPrdIdx; ++r) {
            sqlite3_bind_int(stmt, 1, r);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                sum += sqlite3_column_int(stmt, 1) + sqlite3_column_double(stmt, 3) +
                       sqlite3_column_bytes(stmt, 2);
                ++rows;
            }
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
    }
    const double seconds = secondsSince(start);
    sqlite3_close(db);
    if (sum < 0)
        std::printf("%f\n", sum);
    return seconds;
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

ExportRequest everything(int measIdx, int days, int trunkGroups, int parameters) {
    ExportRequest request;
    request.measIdx = measIdx;
    request.fromPeriod = 0;
    request.toPeriod = days - 1;
    for (int i = 0; i < trunkGroups; ++i)
        request.trunkGroups.push_back(i);
    for (int p = 0; p < parameters; ++p)
        request.parameters.push_back(p);
    request.caption = QStringLiteral("Период наибольшей нагрузки");
    return request;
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
    malloc_trim(0);
    const std::vector<StoredJob> jobs = dm.catalogue().jobs();
    const int measIdx = jobs.front().measIdx;
    const std::vector<StoredRecordingPeriod> periods = dm.catalogue().recordingPeriods(measIdx);
    const std::vector<TrunkGroupEntry> entries = statisticsTrunkGroups(dm, measIdx);
    const MTkgList bothway = bothwayTrunkGroups(entries);
    long long rows = 0;
    const double sql = sqlPass(path, periods.front().recPrdIdx, periods.back().recPrdIdx, rows);
    std::printf("baseline SQL pass: %lld rows in %.3f s\n", rows, sql);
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
                    secondsSince(start), secondsSince(start) / sql);
    }

    // (a) busy hour per day
    {
        const auto start = Clock::now();
        const ExportOutcome outcome = exportBusyHourEveryDay(
            dm, everything(measIdx, days, static_cast<int>(entries.size()), 15));
        const double made = secondsSince(start);
        const auto writing = Clock::now();
        writeWorkbookFile(outcome.workbook, dir.filePath(QStringLiteral("day.xlsx")));
        const double written = secondsSince(writing);
        const double bare = bareWrite(outcome.workbook, dir.filePath(QStringLiteral("bare.xlsx")));
        std::printf("busy hour per day: %d sheets, export %.3f s + file %.3f s; baseline SQL "
                    "%.3f s + bare cells %.3f s; ratio %.2f\n",
                    outcome.workbook.sheetCount(), made, written, sql, bare,
                    (made + written) / (sql + bare));
    }
    malloc_trim(0);

    // (c) and (d) bothway
    {
        // The loaded counters: every row of the job (the span is the whole job).
        long long counterBytes = 0;
        {
            sqlite3* db = nullptr;
            sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db,
                               "SELECT (SELECT count(*) FROM OGData), (SELECT count(*) FROM "
                               "INCData)",
                               -1, &stmt, nullptr);
            sqlite3_step(stmt);
            // outgoing: 2 times and 2 floats (8 each), 7 counters (4 each); incoming: 3
            counterBytes = sqlite3_column_int64(stmt, 0) * (4 * 8 + 7 * 4) +
                           sqlite3_column_int64(stmt, 1) * (4 * 8 + 3 * 4);
            sqlite3_finalize(stmt);
            sqlite3_close(db);
        }
        const long long heapBefore = liveBytes.load();
        peakBytes = heapBefore;
        resetPeakRss();
        const long rssBefore = procStatusKb("VmRSS");
        const auto start = Clock::now();
        const ExportOutcome outcome = exportBothwayBusyHour(
            dm, everything(measIdx, days, static_cast<int>(bothway.size()), 16), bothway);
        const double made = secondsSince(start);
        const long rssPeak = procStatusKb("VmHWM");
        const long long heapPeak = peakBytes.load() - heapBefore;
        const auto writing = Clock::now();
        writeWorkbookFile(outcome.workbook, dir.filePath(QStringLiteral("bothway.xlsx")));
        const double written = secondsSince(writing);
        const double bare =
            bareWrite(outcome.workbook, dir.filePath(QStringLiteral("bare-bothway.xlsx")));
        std::printf("bothway: %zu entries, export %.3f s + file %.3f s; baseline SQL %.3f s + "
                    "bare cells %.3f s; ratio %.2f\n",
                    bothway.size(), made, written, sql, bare, (made + written) / (sql + bare));
        std::printf("bothway memory: loaded counters %.1f MB; peak heap growth %.2f MB (ratio "
                    "%.3f, the workbook model included); peak resident growth %.1f MB (ratio "
                    "%.3f)\n",
                    static_cast<double>(counterBytes) / 1e6, static_cast<double>(heapPeak) / 1e6,
                    static_cast<double>(heapPeak) / static_cast<double>(counterBytes),
                    static_cast<double>(rssPeak - rssBefore) / 1e3,
                    static_cast<double>(rssPeak - rssBefore) * 1e3 /
                        static_cast<double>(counterBytes));
    }
    return 0;
}
