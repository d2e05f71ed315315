#include "store/JobListTexts.h"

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

QStringList jobListTexts(const std::vector<StoredJob>& jobs) {
    std::vector<JobListItem> items;
    items.reserve(jobs.size());
    for (const StoredJob& job : jobs)
        items.push_back({job.seqNbr, job.MSTID});
    return jobListTexts(items);
}

} // namespace traxel
