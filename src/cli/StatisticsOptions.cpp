#include "cli/StatisticsOptions.h"

#include "common/Progress.h"
#include "store/DataModule.h"

#include <QStringList>
#include <cmath>

namespace traxel::cli {

std::optional<std::vector<int>> positionListOption(const QString& text, int count, QString& error) {
    std::vector<int> positions;
    if (text == u"all") {
        for (int i = 0; i < count; ++i)
            positions.push_back(i);
        return positions;
    }
    if (text.trimmed().isEmpty()) {
        error = QStringLiteral("пустой список: укажите all или позиции, например 0,3,5");
        return std::nullopt;
    }
    for (const QString& part : text.split(QChar(u','))) {
        bool ok = false;
        const int position = part.trimmed().toInt(&ok);
        if (!ok || position < 0) {
            error = QStringLiteral("список принимает 'all' или позиции, например 0,3,5, а не '%1'")
                        .arg(text);
            return std::nullopt;
        }
        positions.push_back(position);
    }
    return positions;
}

ExportProgress progressShownBy(Progress& progress) {
    return [&progress](const QString& status, int position, int maximum) {
        progress.setRange(maximum);
        progress.setPosition(position);
        progress.setStatusText(status);
    };
}

std::optional<JobSpanOptions> jobSpanOptions(const CommandLine& line, QString& error) {
    const std::optional<JobChoice> job = parseJobChoice(line.value(QStringLiteral("job")), error);
    const auto from = integerOption(line, QStringLiteral("from"), 0, 0, 1 << 30, error);
    const auto to = integerOption(line, QStringLiteral("to"), 0, 0, 1 << 30, error);
    if (!job || !from || !to)
        return std::nullopt;
    return JobSpanOptions{*job, static_cast<int>(*from), static_cast<int>(*to)};
}

std::optional<double> numberOption(const CommandLine& line, const QString& name, double fallback,
                                   QString& error) {
    if (!line.has(name))
        return fallback;
    bool ok = false;
    const double value = line.value(name).toDouble(&ok);
    if (ok && std::isfinite(value))
        return value;
    error = QStringLiteral("--%1 принимает число, например 0.01, а не '%2'")
                .arg(name, line.value(name));
    return std::nullopt;
}

std::optional<ExportRequest> spanRequest(TDataModule1& dataModule, const JobSpanOptions& span) {
    const std::vector<StoredJob> jobs = dataModule.catalogue().jobs();
    const StoredJob* job = findJob(jobs, span.job);
    if (!job)
        return std::nullopt;
    ExportRequest request;
    request.measIdx = job->measIdx;
    request.fromPeriod = span.from;
    request.toPeriod = span.to;
    return request;
}

int noStoredJobFailure(const QString& command, const CommandLine& line) {
    return failure(command,
                   QStringLiteral("нет сохранённого задания ") + line.value(QStringLiteral("job")));
}

JobLists jobLists(TDataModule1& dataModule, int measIdx) {
    JobLists lists;
    lists.periods = dataModule.catalogue().recordingPeriods(measIdx);
    lists.trunkGroups = statisticsTrunkGroups(dataModule, measIdx);
    lists.bothway = bothwayTrunkGroups(lists.trunkGroups);
    return lists;
}

} // namespace traxel::cli
