#include "cli/JobOption.h"

#include "store/Columns.h"
#include "store/Table.h"

#include <QStringList>

namespace traxel::cli {

std::optional<JobChoice> parseJobChoice(const QString& text, QString& error) {
    const QStringList parts = text.split(QChar(u'@'));
    bool ok = false;
    JobChoice choice;
    choice.seqNbr = parts.front().toInt(&ok);
    if (parts.size() == 2 && ok)
        choice.date = parseStoredDate(parts.back());
    if (parts.size() > 2 || !ok || choice.seqNbr < 0 || (parts.size() == 2 && !choice.date)) {
        error = QStringLiteral("--job takes SEQ or SEQ@YYYY-MM-DD, not '%1'").arg(text);
        return std::nullopt;
    }
    return choice;
}

std::optional<int> findJobKey(Table& meas, const JobChoice& choice) {
    for (meas.first(); !meas.eof(); meas.next())
        if (choice.matches(meas.asInteger(col::SeqNbr), meas.asDateTime(col::Date)))
            return meas.asInteger(col::MeasIdx);
    return std::nullopt;
}

} // namespace traxel::cli
