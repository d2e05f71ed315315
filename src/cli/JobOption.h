#pragma once

#include "common/DateTime.h"
#include "store/Catalogue.h"

#include <QString>
#include <optional>
#include <vector>

namespace traxel::cli {

// `--job SEQ[@YYYY-MM-DD][/MSTID]`: the first job with that number in table order, or the
// one of that date, of that exchange. Exchanges number their jobs independently, so the
// exchange tells apart two jobs of one number and date.
struct JobChoice {
    long long seqNbr = 0;
    std::optional<TDateTime> date;
    std::optional<QString> MSTID;

    bool matches(long long jobSeqNbr, TDateTime jobDate, const QString& jobMSTID) const {
        return jobSeqNbr == seqNbr && (!date || jobDate == *date) && (!MSTID || jobMSTID == *MSTID);
    }
};

// Nothing and `error` set for a text of another form.
std::optional<JobChoice> parseJobChoice(const QString& text, QString& error);

// The chosen job among `jobs` (the catalogue's, in their order); null when none matches.
const StoredJob* findJob(const std::vector<StoredJob>& jobs, const JobChoice& choice);

} // namespace traxel::cli
