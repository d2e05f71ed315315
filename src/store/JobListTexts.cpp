#include "store/JobListTexts.h"

#include "store/Columns.h"
#include "store/Table.h"

namespace traxel {

QStringList jobListTexts(const std::vector<JobListItem>& jobs) {
    QStringList texts;
    for (const JobListItem& job : jobs) {
        QString text = QString::number(job.seqNbr);
        for (const JobListItem& other : jobs)
            if (other.seqNbr == job.seqNbr && other.MSTID != job.MSTID) {
                text += QStringLiteral(" (") + job.MSTID + QStringLiteral(")");
                break;
            }
        texts << text;
    }
    return texts;
}

QStringList jobListTexts(Table& meas) {
    std::vector<JobListItem> jobs;
    for (meas.first(); !meas.eof(); meas.next())
        jobs.push_back({meas.asInteger(col::SeqNbr), meas.asString(col::MSTID)});
    meas.first();
    return jobListTexts(jobs);
}

} // namespace traxel
