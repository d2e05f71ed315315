#include "graphs/ChartNaming.h"

#include "common/TextForms.h"

#include <QStringList>

namespace traxel {

namespace {

QStringList jobNumbers(const ChartSubject& subject) {
    QStringList numbers;
    for (const long long seqNbr : subject.jobs)
        numbers << QString::number(seqNbr);
    return numbers;
}

QString compactDate(TDateTime day) {
    const CalendarDate d = decodeDate(day);
    return QStringLiteral("%1%2%3")
        .arg(d.year, 4, 10, QChar(u'0'))
        .arg(d.month, 2, 10, QChar(u'0'))
        .arg(d.day, 2, 10, QChar(u'0'));
}

bool sameDay(TDateTime a, TDateTime b) {
    return decodeDate(a) == decodeDate(b);
}

// A part of a file name: nothing that a file system or a shell reads as more than a letter.
QString namePart(const QString& text) {
    QString part;
    for (const QChar c : text.trimmed()) {
        const bool kept = c.isLetterOrNumber() || c == u'(' || c == u')' || c == u'.' || c == u'-';
        if (kept)
            part += c;
        else if (!part.endsWith(QChar(u'_')))
            part += QChar(u'_');
    }
    while (part.startsWith(QChar(u'.')) || part.startsWith(QChar(u'_')))
        part.remove(0, 1);
    while (part.endsWith(QChar(u'_')))
        part.chop(1);
    return part;
}

} // namespace

QString chartHeading(const ChartSubject& s) {
    QStringList parts;
    if (!s.jobs.empty())
        parts << (s.jobs.size() == 1 ? QStringLiteral("Задание SEQ ")
                                     : QStringLiteral("Задания SEQ ")) +
                     jobNumbers(s).join(QStringLiteral(", "));
    if (!s.exchangeName.trimmed().isEmpty())
        parts << QStringLiteral("АТС ") + s.exchangeName.trimmed();
    else if (!s.MSTID.trimmed().isEmpty())
        parts << QStringLiteral("MSTID ") + s.MSTID.trimmed();
    if (s.hasDays)
        parts << (sameDay(s.firstDay, s.lastDay)
                      ? shortDateText(s.firstDay)
                      : shortDateText(s.firstDay) + QStringLiteral(" – ") +
                            shortDateText(s.lastDay));
    return parts.join(QStringLiteral(", "));
}

QString chartFileName(const ChartSubject& s, const QString& shown, const QString& extension) {
    QStringList parts{QStringLiteral("Traxel")};
    const QString what = namePart(shown);
    if (!what.isEmpty())
        parts << what;
    if (!s.jobs.empty())
        parts << jobNumbers(s).join(QChar(u'+'));
    if (s.hasDays) {
        parts << compactDate(s.firstDay);
        if (!sameDay(s.firstDay, s.lastDay))
            parts << compactDate(s.lastDay);
    }
    return parts.join(QChar(u'-')) + QChar(u'.') + extension;
}

} // namespace traxel
