#pragma once

// The large reports of the benchmarks.

#include "common/DateTime.h"
#include "report/ReportGenerator.h"
#include "report/ReportWriter.h"

#include <QFile>
#include <QString>

namespace traxel::bench {

// One day of traffic repeated over `days` days of one recording period each, written
// record by record so that a month does not have to be held in memory; the first day is
// `firstDay` days after 1 December 2026 (the job's date stays that day).
inline qint64 writeRepeatedDays(const QString& path, int trunkGroups, int days, int firstDay = 0) {
    ReportGeneratorOptions options;
    options.trunkGroups = trunkGroups;
    options.everyGroupBothway = true;
    options.periodMinutes = 15;
    ReportPlan day = generateReport(options).report;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    ReportBlockWriter writer;
    const TDateTime first = encodeDate(2026, 12, 1);
    for (int d = firstDay; d < firstDay + days; ++d) {
        const CalendarDate date = decodeDate(first + d);
        day.jobs[0].periods[0].date = {static_cast<std::uint16_t>(date.year),
                                       static_cast<std::uint8_t>(date.month),
                                       static_cast<std::uint8_t>(date.day)};
        for (const RawRecord& record : reportRecords(day)) {
            writer.add(record);
            file.write(writer.takeFinishedBlocks());
        }
    }
    file.write(writer.finish());
    return file.size();
}

} // namespace traxel::bench
