#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace traxel {

class Table;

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
// The same for the rows of Meas in its order and under its filter; the table is left on
// its first row.
QStringList jobListTexts(Table& meas);

} // namespace traxel
