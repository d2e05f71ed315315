// The forecast of an exchange against the dimensioning it is made of:
//   (a) the forecast of every trunk group of an exchange with 12 monthly jobs of 300 trunk
//       groups x 7 days (a third outgoing, a third incoming, a third both, traffic growing
//       20 % a year): each job dimensioned over its whole span, the histories merged, the
//       trends fitted, the horizons and the exhaustion dates found;
//   (b) the baseline: those 12 jobs dimensioned alone (every entry, whole span), as
//       traxel-cli dimension does each.
// Goal: a/b <= 1.3. Each time is the best of the runs (five unless told), the two taken in
// turn.
//
// bench_forecast [trunk groups, default 300] [days, default 7] [jobs, default 12] [runs]

#include "BenchSupport.h"
#include "GeneratedJob.h"
#include "statistics/Dimensioning.h"
#include "statistics/Forecast.h"
#include "store/DataModule.h"

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <numeric>

using namespace traxel;
using namespace traxel::bench;

namespace {

int argument(int argc, char** argv, int position, int fallback) {
    return argc > position ? std::atoi(argv[position]) : fallback;
}

} // namespace

int main(int argc, char** argv) {
    const int trunkGroups = argument(argc, argv, 1, 300);
    const int days = argument(argc, argv, 2, 7);
    const int jobCount = argument(argc, argv, 3, 12);
    const int rounds = std::max(1, argument(argc, argv, 4, 5));
    const QString mstid = QStringLiteral("TVR");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traxel.sqlite"));
    {
        const auto start = Clock::now();
        TDataModule1 dm(path);
        for (int j = 0; j < jobCount; ++j) {
            ReportGeneratorOptions options;
            options.trunkGroups = trunkGroups;
            options.days = days;
            options.firstSeqNbr = 1 + j;
            options.MSTID = mstid.toLatin1();
            options.firstDay = {static_cast<std::uint16_t>(2027 + j / 12),
                                static_cast<std::uint8_t>(1 + j % 12), 1};
            options.growthPercent = 20;
            options.seed = static_cast<std::uint32_t>(1 + j);
            storeGeneratedJob(dm, options);
        }
        std::printf("%d jobs of %d trunk groups x %d days stored in %.1f s\n", jobCount,
                    trunkGroups, days, secondsSince(start));
    }

    TDataModule1 dm(path, OpenMode::ReadOnly);
    const std::vector<StoredJob> jobs = exchangeJobs(dm, mstid);
    std::size_t groups = 0;
    std::size_t forecastOk = 0;
    std::size_t dimensioned = 0;
    const std::vector<double> times = bestInTurn(
        rounds,
        [&] {
            const ExchangeForecast forecast = forecastExchange(dm, mstid, jobs, ForecastOptions());
            groups = forecast.groups.size() + forecast.bothway.size();
            forecastOk = 0;
            for (const auto* list : {&forecast.groups, &forecast.bothway})
                for (const GroupForecast& group : *list)
                    forecastOk += group.status == ForecastStatus::Ok ? 1 : 0;
        },
        [&] {
            dimensioned = 0;
            for (const StoredJob& job : jobs) {
                ExportRequest request;
                request.measIdx = job.measIdx;
                request.toPeriod =
                    static_cast<int>(dm.catalogue().recordingPeriods(job.measIdx).size()) - 1;
                request.trunkGroups.resize(dimensioningEntries(dm, job.measIdx).size());
                std::iota(request.trunkGroups.begin(), request.trunkGroups.end(), 0);
                const Dimensioning result = dimensionJob(dm, request);
                dimensioned += result.groups.size() + result.bothway.size();
            }
        });
    std::printf("baseline: %zu jobs dimensioned alone (%zu groups in all) in %.3f s\n", jobs.size(),
                dimensioned, times[1]);
    std::printf("forecast of %zu groups (%zu with a trend): %.3f s; ratio %.2f (goal <= 1.3)\n",
                groups, forecastOk, times[0], times[0] / times[1]);
    return 0;
}
