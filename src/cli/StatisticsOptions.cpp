#include "cli/StatisticsOptions.h"

#include "common/Progress.h"

#include <QStringList>

namespace traxel::cli {

const StatisticsJob* findJob(const std::vector<StatisticsJob>& jobs, const JobChoice& choice) {
    for (const StatisticsJob& job : jobs)
        if (choice.matches(job.seqNbr, job.date, job.MSTID))
            return &job;
    return nullptr;
}

std::optional<std::vector<int>> positionListOption(const QString& text, int count, QString& error) {
    std::vector<int> positions;
    if (text == u"all") {
        for (int i = 0; i < count; ++i)
            positions.push_back(i);
        return positions;
    }
    if (text.isEmpty())
        return positions;
    for (const QString& part : text.split(QChar(u','))) {
        bool ok = false;
        const int position = part.trimmed().toInt(&ok);
        if (!ok || position < 0) {
            error =
                QStringLiteral("a list takes 'all' or positions such as 0,3,5, not '%1'").arg(text);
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

JobLists jobLists(TDataModule1& dataModule, int measIdx) {
    JobLists lists;
    lists.periods = jobRecordingPeriods(dataModule, measIdx);
    lists.trunkGroups = statisticsTrunkGroups(dataModule, measIdx);
    lists.bothway = bothwayTrunkGroups(lists.trunkGroups);
    return lists;
}

} // namespace traxel::cli
