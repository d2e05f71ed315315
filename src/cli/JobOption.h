#pragma once

#include "common/DateTime.h"

#include <QString>
#include <optional>

namespace traxel {
class Table;
}

namespace traxel::cli {

// `--job SEQ[@YYYY-MM-DD]`: the first job with that number in table order, or the one of
// that date.
struct JobChoice {
    int seqNbr = 0;
    std::optional<TDateTime> date;

    bool matches(int jobSeqNbr, TDateTime jobDate) const {
        return jobSeqNbr == seqNbr && (!date || jobDate == *date);
    }
};

// Nothing and `error` set for a text of another form.
std::optional<JobChoice> parseJobChoice(const QString& text, QString& error);

// The MeasIdx of the chosen job in the open Meas table, which is left on that row;
// nothing when no job matches.
std::optional<int> findJobKey(Table& meas, const JobChoice& choice);

} // namespace traxel::cli
