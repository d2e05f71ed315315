#include "cli/JobOption.h"

#include <QStringList>

namespace traxel::cli {

std::optional<JobChoice> parseJobChoice(const QString& text, QString& error) {
    JobChoice choice;
    QString numberAndDate = text;
    const qsizetype slash = text.indexOf(QChar(u'/'));
    bool ok = true;
    if (slash >= 0) {
        choice.MSTID = text.mid(slash + 1);
        numberAndDate = text.left(slash);
        ok = !choice.MSTID->isEmpty();
    }
    const QStringList parts = numberAndDate.split(QChar(u'@'));
    bool number = false;
    choice.seqNbr = parts.front().toLongLong(&number);
    if (parts.size() == 2 && number)
        choice.date = parseStoredDate(parts.back());
    if (!ok || !number || parts.size() > 2 || choice.seqNbr < 0 ||
        (parts.size() == 2 && !choice.date)) {
        error = QStringLiteral("--job принимает НОМЕР, НОМЕР@ГГГГ-ММ-ДД, НОМЕР/MSTID или "
                               "НОМЕР@ГГГГ-ММ-ДД/MSTID, а не '%1'")
                    .arg(text);
        return std::nullopt;
    }
    return choice;
}

const StoredJob* findJob(const std::vector<StoredJob>& jobs, const JobChoice& choice) {
    for (const StoredJob& job : jobs)
        if (choice.matches(job.seqNbr, job.date, job.MSTID))
            return &job;
    return nullptr;
}

} // namespace traxel::cli
