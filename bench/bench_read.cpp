// Reading a large report: a plain sequential read of the file is the baseline; the
// reader with the decoder should cost at most 4 times as much, hold at most 3 times the
// file's size in memory, and cost the same per byte for a week as for four weeks.
// Then the memory by size, 250 trunk groups x 28 days (and, with --year, 300 x 365): the
// whole report decoded (as the graph window's file mode holds it) against the file's
// size, and the report decoded a recording period at a time (as import and dump read it)
// against the largest period's share of the file; goal: growth <= 1.5 x that share plus
// a fixed amount, whatever the days or groups. The time of the reading by period
// against the whole decoding.
//
//   bench_read [trunk-groups] [--year]  (default 1000; 96 output periods a day, 7 and 28 days)

#include "BenchReport.h"
#include "BenchSupport.h"
#include "common/DateTime.h"
#include "common/Progress.h"
#include "report/ReportGenerator.h"
#include "report/ReportReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

using namespace traxel;
using namespace traxel::bench;

namespace {

long long touched = 0;

double plainRead(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    std::vector<char> all(static_cast<std::size_t>(file.size()));
    const auto start = Clock::now();
    qint64 at = 0;
    while (at < file.size()) {
        const qint64 n = file.read(all.data() + at, std::min<qint64>(1 << 20, file.size() - at));
        if (n <= 0)
            break;
        at += n;
    }
    const double s = secondsSince(start);
    for (std::size_t i = 0; i < all.size(); i += reportBlockSize)
        touched += all[i]; // so that the read cannot be left out
    return s;
}

std::size_t valueBlocks(const M_ORJ_List& model) {
    std::size_t n = 0;
    for (const M_ORJ& job : model)
        for (const M_Record_Period& period : job.RecPeriods)
            n += period.valueBlockCount();
    return n;
}

double decodedRead(const QString& path, std::size_t* blocks = nullptr) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    RecordBuffer buffer(reportBlockSize);
    M_ORJ_List model;
    SilentProgress progress;
    const auto start = Clock::now();
    ReadReportFile(file, buffer, model, progress);
    const double s = secondsSince(start);
    if (blocks)
        *blocks = valueBlocks(model);
    return s;
}

// The report decoded a recording period at a time, each period handed over and released.
double periodRead(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    RecordBuffer buffer(reportBlockSize);
    M_ORJ_List model;
    SilentProgress progress;
    const auto start = Clock::now();
    ReportPeriodReader reader(file, buffer);
    reader.survey(model, progress);
    std::size_t blocks = 0;
    reader.decode(
        [&](const M_ORJ&, const M_Record_Period& period) { blocks += period.valueBlockCount(); });
    const double s = secondsSince(start);
    touched += static_cast<long long>(blocks);
    return s;
}

// Run in a child process: how far the resident size grows while the file is read.
int childMeasure(const QString& path, bool byPeriod) {
    const long before = procStatusKb("VmRSS");
    if (byPeriod)
        periodRead(path);
    else
        decodedRead(path);
    const long peak = procStatusKb("VmHWM");
    std::printf("%ld\n", (peak - before) * 1024);
    return 0;
}

double measuredGrowth(const QString& path, bool byPeriod) {
    QProcess child;
    child.start(
        QCoreApplication::applicationFilePath(),
        {byPeriod ? QStringLiteral("--child-period") : QStringLiteral("--child-measure"), path});
    child.waitForFinished(-1);
    return child.readAllStandardOutput().trimmed().toDouble();
}

// The memory of both ways of reading a report of `trunkGroups` x `days` (a recording
// period a day).
void memoryBySize(const QTemporaryDir& dir, int trunkGroups, int days) {
    const QString path = dir.filePath(QStringLiteral("size-%1-%2.mea").arg(trunkGroups).arg(days));
    const qint64 bytes = bench::writeRepeatedDays(path, trunkGroups, days);
    const double file = static_cast<double>(bytes);
    const double period = file / days;
    const double whole = measuredGrowth(path, false);
    const double byPeriod = measuredGrowth(path, true);
    plainRead(path);
    const double wholeTime = bestReported(3, [&] { return decodedRead(path); });
    const double periodTime = bestReported(3, [&] { return periodRead(path); });
    std::printf("%d groups x %d days: file %.1f MB, a period's share %.2f MB\n", trunkGroups, days,
                file / 1e6, period / 1e6);
    std::printf("  whole report: growth %.1f MB = %.2f x file (file mode goal <= 1.3)\n",
                whole / 1e6, whole / file);
    std::printf("  by period: growth %.1f MB = %.2f x a period's share, %.1f MB beyond 1.5 x "
                "the share (goal: a fixed amount)\n",
                byPeriod / 1e6, byPeriod / period, (byPeriod - 1.5 * period) / 1e6);
    std::printf("  time by period / whole: %.2f (%.3f s / %.3f s)\n", periodTime / wholeTime,
                periodTime, wholeTime);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && (args[1] == u"--child-measure" || args[1] == u"--child-period"))
        return childMeasure(args[2], args[1] == u"--child-period");
    const bool year = args.contains(QStringLiteral("--year"));
    const int trunkGroups = args.size() > 1 && args[1] != u"--year" ? args[1].toInt() : 1000;

    QTemporaryDir dir;
    const QString week = dir.filePath(QStringLiteral("week.mea"));
    const QString month = dir.filePath(QStringLiteral("month.mea"));
    const qint64 weekBytes = bench::writeRepeatedDays(week, trunkGroups, 7);
    const qint64 monthBytes = bench::writeRepeatedDays(month, trunkGroups, 28);
    std::printf("report: %d trunk groups in both directions, 96 output periods a day\n",
                trunkGroups);
    std::printf("  7 days: %.1f MB, 28 days: %.1f MB\n", static_cast<double>(weekBytes) / 1e6,
                static_cast<double>(monthBytes) / 1e6);

    plainRead(week); // warm the page cache
    decodedRead(week);
    const double plain = bestReported(5, [&] { return plainRead(week); });
    std::size_t blocks = 0;
    const double decoded = bestReported(3, [&] { return decodedRead(week, &blocks); });
    std::printf("(a) plain read:   %.3f s\n(b) reader+decoder: %.3f s (%zu value blocks)\n", plain,
                decoded, blocks);
    std::printf("ratio b/a: %.2f (goal <= 4)\n", decoded / plain);

    const double growth = measuredGrowth(week, false);
    std::printf("peak memory growth of (b): %.1f MB = %.2f x file size (goal <= 3)\n", growth / 1e6,
                growth / static_cast<double>(weekBytes));

    plainRead(month);
    const double monthDecoded = bestReported(2, [&] { return decodedRead(month); });
    const double perByteWeek = decoded / static_cast<double>(weekBytes);
    const double perByteMonth = monthDecoded / static_cast<double>(monthBytes);
    std::printf("(b) 28 days: %.3f s; per-byte cost 28 days / 7 days: %.2f (goal ~1)\n",
                monthDecoded, perByteMonth / perByteWeek);

    memoryBySize(dir, 250, 28);
    if (year)
        memoryBySize(dir, 300, 365);
    std::printf("(checksum of the plain reads: %lld)\n", touched);
    return 0;
}
