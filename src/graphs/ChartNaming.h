#pragma once

#include "common/DateTime.h"

#include <QString>
#include <vector>

namespace traxel {

// What a chart shows, for the heading of its printed page and the name of its file.
struct ChartSubject {
    std::vector<long long> jobs; // the SeqNbr of each job shown
    QString exchangeName;        // empty when the exchange has no name
    QString MSTID;
    bool hasDays = false;
    TDateTime firstDay = 0;
    TDateTime lastDay = 0;
};

// The page's heading: "Задание SEQ 100, АТС MSK, 01.12.2026 – 03.12.2026" ("Задания SEQ 1, 2"
// for several jobs, "MSTID 7" for an exchange without a name, one date for one day).
QString chartHeading(const ChartSubject& subject);

// The name proposed for a chart file: "Traxel-" + what is shown (the chart's title) + the
// jobs + the first and last day, e.g. "Traxel-100(OG)-100-20261201-20261203.pdf". Characters
// that are not letters, digits, brackets, points or dashes become "_".
QString chartFileName(const ChartSubject& subject, const QString& shown, const QString& extension);

} // namespace traxel
