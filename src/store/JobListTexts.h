#pragma once

#include "store/Catalogue.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace traxel {

// A job as the lists that pick one show it.
struct JobListItem {
    long long seqNbr = 0;
    QString MSTID;
};

// The item texts of a list of jobs (the explorer's, the graph and statistics windows'):
// the job's number, and where another job of the list has the same number under another
// exchange (exchanges number their jobs independently) its exchange id after it,
// "12 (MSK)", so that the two can be told apart.
QStringList jobListTexts(const std::vector<JobListItem>& jobs);
QStringList jobListTexts(const std::vector<StoredJob>& jobs);

} // namespace traxel
