#include "intake/SaveSummary.h"

#include "common/TextForms.h"
#include "store/DataModule.h"
#include "store/UnnamedTrunkGroups.h"

#include <QStringList>

namespace traxel {

QString tableCountsText(const SaveCounts& c) {
    return QStringLiteral("Meas %1, ExchName %2, RecPrd %3, Objects %4, OGData %5, INCData %6, "
                          "TKGMNEM %7")
        .arg(c.meas)
        .arg(c.exchName)
        .arg(c.recPrd)
        .arg(c.objects)
        .arg(c.ogData)
        .arg(c.incData)
        .arg(c.tkgMnem);
}

std::vector<std::pair<QString, int>> unnamedTrunkGroups(TDataModule1& dataModule,
                                                        const M_ORJ_List& ORJList) {
    std::vector<std::pair<QString, int>> unnamed;
    QStringList seen;
    for (const M_ORJ& job : ORJList) {
        if (seen.contains(job.MSTID))
            continue;
        seen << job.MSTID;
        if (const int n = countUnnamedTrunkGroups(dataModule.database(), job.MSTID); n > 0)
            unnamed.emplace_back(job.MSTID, n);
    }
    return unnamed;
}

QString saveDetailsText(const SaveCounts& counts,
                        const std::vector<std::pair<QString, int>>& unnamed) {
    QString text = QStringLiteral("Добавлено записей: ") + tableCountsText(counts);
    int total = 0;
    for (const auto& exchange : unnamed)
        total += exchange.second;
    if (total > 0)
        text += QStringLiteral("\n%1 транкгрупп без имени: обновите мнемоники в окне «Разное...»")
                    .arg(total);
    return text;
}

QString repeatedTimesText(const RepeatedTimes& repeated) {
    QStringList times;
    TDateTime shownDate = -1;
    for (const auto& [date, time] : repeated.times) {
        // The date once, before the first time of that day.
        times << (date == shownDate ? longTimeText(time)
                                    : shortDateText(date) + QChar(u' ') + longTimeText(time));
        shownDate = date;
    }
    return QStringLiteral("Не сохранено периодов вывода с повторившимся временем (час, "
                          "повторённый переводом часов): %1: %2")
        .arg(repeated.rows)
        .arg(times.join(QStringLiteral(", ")));
}

} // namespace traxel
