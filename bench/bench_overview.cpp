// The network overview on a large job against what it is made of:
//   (a) the baseline: every trunk group entry and bothway group of a job of 1000 trunk
//       groups over 28 days dimensioned (dimensionJob, as bench_dimension runs it);
//   (b) the overview of the same job: (a) with the rows in their order, counts and figures;
//   (c) for information, the report page: (b), the heat map of every row read and drawn,
//       and the page made;
//   (d) the page's size, and the time headless Chromium takes to open it (to the end of
//       its load event, and to the second frame drawn after it) against a plain HTML table
//       of the same rows and cells made in the same run.
//   (e) the same with a history: the job (traffic growing 20 % a year) and `earlier` jobs of
//       its exchange before it, a week each two months apart; (e1) the baseline: every one
//       of those jobs dimensioned, which the forecast of the overview needs at least; (e2)
//       the overview of the latest job, and its page's size with the history charts.
// Goals: b/a <= 1.2; the page under 5 MB; its opening <= 2 x the plain table's. Each time is
// the best of the runs (three unless told), taken in turn.
//
// bench_overview [trunk groups, default 1000] [days, default 28] [paired groups, default 100]
//                [database] [runs, default 3] [folder for the pages] [earlier jobs, default 2]

#include "BenchSupport.h"
#include "GeneratedJob.h"
#include "common/OutputFile.h"
#include "statistics/Dimensioning.h"
#include "statistics/HeatMap.h"
#include "statistics/NetworkOverview.h"
#include "statistics/OverviewPage.h"
#include "store/DataModule.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace traxel;
using namespace traxel::bench;

namespace {

int argument(int argc, char** argv, int position, int fallback) {
    return argc > position ? std::atoi(argv[position]) : fallback;
}

// The page a plain table of the overview's cells makes: no styles, script or charts.
QByteArray plainTable(const NetworkOverview& overview) {
    QString html =
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
                       "<title>table</title></head><body><table><thead><tr>");
    for (int c = 0; c < overviewColumnCount; ++c)
        html += QStringLiteral("<th>%1</th>").arg(overviewHeading(static_cast<OverviewColumn>(c)));
    html += QStringLiteral("</tr></thead><tbody>\n");
    for (const OverviewRow& row : overview.rows) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < overviewColumnCount; ++c)
            html += QStringLiteral("<td>%1</td>")
                        .arg(overviewCell(overview, row, static_cast<OverviewColumn>(c))
                                 .text.toHtmlEscaped());
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</tbody></table></body></html>\n");
    return html.toUtf8();
}

QByteArray reportPage(TDataModule1& dm, const ExportRequest& request) {
    const NetworkOverview overview = networkOverview(dm, request);
    std::vector<const DimensionedGroup*> groups;
    for (const OverviewRow& row : overview.rows)
        groups.push_back(&overview.group(row));
    const std::vector<HeatMap> maps =
        readHeatMaps(dm, request.measIdx, overview.dimensioning, groups);
    return overviewPage(overview, maps, overviewSubject(dm, request), QStringLiteral("bench"));
}

// The overview of a job with a history against the dimensioning of every job of it.
void historyCase(int trunkGroups, int days, int paired, int earlier, int rounds,
                 const QString& folder) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    {
        const auto start = Clock::now();
        TDataModule1 dm(path);
        for (int k = earlier; k >= 0; --k) {
            ReportGeneratorOptions options;
            options.trunkGroups = trunkGroups;
            options.pairedGroups = paired;
            options.days = k == 0 ? days : 7;
            options.firstSeqNbr = 100 - k;
            options.firstDay = {2026, static_cast<std::uint8_t>(12 - 2 * k), 1};
            options.growthPercent = 20;
            // One seed: each group keeps its traffic from job to job, as a network does.
            storeGeneratedJob(dm, options);
        }
        std::printf("history: the job and %d earlier of a week stored in %.1f s\n", earlier,
                    secondsSince(start));
    }
    TDataModule1 dm(path, OpenMode::ReadOnly);
    std::vector<ExportRequest> every;
    for (const StoredJob& job : dm.catalogue().jobs()) {
        ExportRequest r;
        r.measIdx = job.measIdx;
        r.toPeriod = static_cast<int>(dm.catalogue().recordingPeriods(job.measIdx).size()) - 1;
        r.trunkGroups.resize(dimensioningEntries(dm, job.measIdx).size());
        for (std::size_t i = 0; i < r.trunkGroups.size(); ++i)
            r.trunkGroups[i] = static_cast<int>(i);
        every.push_back(r);
    }
    const auto latest = std::max_element(
        every.begin(), every.end(), [&](const ExportRequest& x, const ExportRequest& y) {
            return dm.catalogue().job(x.measIdx)->date < dm.catalogue().job(y.measIdx)->date;
        });
    std::size_t charted = 0;
    const std::vector<double> best = bestInTurn(
        rounds,
        [&] {
            for (const ExportRequest& r : every)
                (void)dimensionJob(dm, r);
        },
        [&] {
            const NetworkOverview overview = networkOverview(dm, *latest);
            charted = 0;
            for (const OverviewRow& row : overview.rows)
                if (const GroupForecast* f = overview.groupForecast(row); f && f->jobs > 1)
                    ++charted;
        });
    std::printf("history: dimensioning of its %zu jobs (baseline): %.3f s\n", every.size(),
                best[0]);
    std::printf("history: overview of the latest, %zu groups with a history: %.3f s; ratio "
                "%.2f\n",
                charted, best[1], best[1] / best[0]);
    const QByteArray page = reportPage(dm, *latest);
    writeWholeFile(QDir(folder).filePath(QStringLiteral("history.html")), page);
    std::printf("history: page %.2f MB (goal < 5), %lld history charts on it\n",
                static_cast<double>(page.size()) / 1e6,
                static_cast<long long>(page.count("<img class=\"history\"")));
}

} // namespace

int main(int argc, char** argv) {
    const int trunkGroups = argument(argc, argv, 1, 1000);
    const int days = argument(argc, argv, 2, 28);
    const int paired = argument(argc, argv, 3, 100);
    const BenchDatabase db(argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString(), trunkGroups,
                           days, paired);
    const int rounds = std::max(1, argument(argc, argv, 5, 3));
    const QString folder = argc > 6 ? QString::fromLocal8Bit(argv[6]) : db.outputPath(QString());
    QDir().mkpath(folder);
    const int earlier = std::max(0, argument(argc, argv, 7, 2));
    if (earlier > 5) {
        std::printf("at most 5 earlier jobs\n");
        return 2;
    }
    TDataModule1 dm(db.path, OpenMode::ReadOnly);
    const int measIdx = dm.catalogue().jobs().front().measIdx;
    const auto periods = dm.catalogue().recordingPeriods(measIdx);
    ExportRequest request;
    request.measIdx = measIdx;
    request.toPeriod = static_cast<int>(periods.size()) - 1;
    const int entries = static_cast<int>(dimensioningEntries(dm, measIdx).size());
    for (int i = 0; i < entries; ++i)
        request.trunkGroups.push_back(i);

    std::size_t rows = 0;
    QByteArray page;
    const std::vector<double> best = bestInTurn(
        rounds, [&] { (void)dimensionJob(dm, request); },
        [&] { rows = networkOverview(dm, request).rows.size(); },
        [&] { page = reportPage(dm, request); });
    std::printf("dimensioning (baseline): %.3f s\n", best[0]);
    std::printf("overview of %zu rows: %.3f s; ratio %.2f (goal <= 1.2)\n", rows, best[1],
                best[1] / best[0]);
    std::printf("report page with every heat map: %.3f s; ratio %.2f (for information)\n", best[2],
                best[2] / best[0]);

    const QString pagePath = QDir(folder).filePath(QStringLiteral("index.html"));
    const QString tablePath = QDir(folder).filePath(QStringLiteral("table.html"));
    const QByteArray table = plainTable(networkOverview(dm, request));
    writeWholeFile(pagePath, page);
    writeWholeFile(tablePath, table);
    std::printf("page %.2f MB (goal < 5), plain table %.2f MB\n",
                static_cast<double>(page.size()) / 1e6, static_cast<double>(table.size()) / 1e6);
    if (earlier > 0)
        historyCase(trunkGroups, days, paired, earlier, rounds, folder);
    if (!QFile::exists(QStringLiteral("/usr/bin/chromedriver"))) {
        std::printf("no /usr/bin/chromedriver: the opening is not measured\n");
        return 0;
    }
    QProcess browser;
    browser.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(TRAXEL_BENCH_PAGE_SCRIPT), QString::number(std::max(rounds, 5)),
                   tablePath, pagePath});
    if (!browser.waitForFinished(600000) || browser.exitCode() != 0) {
        std::printf("the browser failed: %s\n", browser.readAllStandardError().constData());
        return 1;
    }
    double times[2][2] = {};
    const QStringList lines =
        QString::fromUtf8(browser.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (int k = 0; k < 2 && k < lines.size(); ++k) {
        const QStringList words = lines[k].split(u' ');
        times[k][0] = words.value(2).toDouble();
        times[k][1] = words.value(4).toDouble();
    }
    std::printf("opening in Chromium: plain table load %.0f ms, shown %.0f ms; page load %.0f ms, "
                "shown %.0f ms; ratios %.2f and %.2f (goal <= 2)\n",
                times[0][0], times[0][1], times[1][0], times[1][1],
                times[1][0] / std::max(times[0][0], 1.0), times[1][1] / std::max(times[0][1], 1.0));
    std::printf("pages kept in %s\n", folder.toUtf8().constData());
    return 0;
}
