#include "statistics/StatisticsLists.h"

#include "common/TextForms.h"
#include "store/Columns.h"
#include "store/DataModule.h"

#include <QStringList>
#include <QVariantList>
#include <map>

namespace traxel {

QString periodFromText(const StoredRecordingPeriod& period) {
    return shortDateText(period.recDate) + QStringLiteral("  ") + longTimeText(period.startRecTime);
}

QString periodToText(const StoredRecordingPeriod& period) {
    return shortDateText(period.recDate) + QStringLiteral("  ") + longTimeText(period.endRecTime);
}

std::vector<TrunkGroupEntry> statisticsTrunkGroups(TDataModule1& dataModule, int measIdx) {
    return jobTrunkGroupEntries(dataModule, measIdx, idx::ObjectId,
                                TrunkGroupEntryOrder::RowsTogether);
}

QString trunkGroupText(const TrunkGroupEntry& entry) {
    return trunkGroupLabel(entry, UnnamedLabel::Blank);
}

MTkgList bothwayTrunkGroups(const std::vector<TrunkGroupEntry>& entries) {
    std::map<int, int> entriesOfRow; // row position -> its entries
    for (const TrunkGroupEntry& entry : entries)
        ++entriesOfRow[entry.rowPosition];

    MTkgList list;
    for (const TrunkGroupEntry& entry : entries) {
        if (entriesOfRow[entry.rowPosition] > 1) {
            // A row stored for both directions: one entry of its own, given by its first entry.
            if (entry.otherDirection())
                continue;
            list.push_back({entry.objId, entry.objId, entry.trunksCfgd, QString(), entry.objIdx,
                            entry.objIdx, entry.name});
            continue;
        }
        MTkg* partner = nullptr;
        if (!entry.name.isEmpty())
            for (MTkg& candidate : list)
                if (candidate.name == entry.name &&
                    (entry.incoming ? candidate.incObjIdx : candidate.ogObjIdx) == 0) {
                    partner = &candidate;
                    break;
                }
        if (!partner) {
            list.push_back({0, 0, entry.trunksCfgd, QString(), 0, 0, entry.name});
            partner = &list.back();
        }
        if (entry.incoming) {
            partner->IncObjID = entry.objId;
            partner->incObjIdx = entry.objIdx;
        } else {
            partner->OgObjID = entry.objId;
            partner->ogObjIdx = entry.objIdx;
        }
    }
    for (MTkg& tkg : list)
        tkg.TkgName = tkg.name + (tkg.ogObjIdx != 0 && tkg.incObjIdx != 0
                                      ? QStringLiteral("(BW)")
                                      : directionMark(tkg.incObjIdx != 0));
    return list;
}

} // namespace traxel

namespace traxel {

const QStringList& tableParameterNames() {
    static const QStringList names{QStringLiteral("Сконф-но СЛ"),
                                   QStringLiteral("Доступно СЛ"),
                                   QStringLiteral("Занятость"),
                                   QStringLiteral("Разговорная занятость"),
                                   QStringLiteral("Занятий"),
                                   QStringLiteral("Ответов"),
                                   QStringLiteral("% Ответов"),
                                   QStringLiteral("Проключений"),
                                   QStringLiteral("Попыток"),
                                   QStringLiteral("Отказов"),
                                   QStringLiteral("Альтернатив. маршр.")};
    return names;
}

const QStringList& busyHourParameterNames() {
    static const QStringList names{QStringLiteral("Сконф-но СЛ"),
                                   QStringLiteral("Доступно СЛ"),
                                   QStringLiteral("ЧНН"),
                                   QStringLiteral("День недели"),
                                   QStringLiteral("Дата"),
                                   QStringLiteral("Занятость"),
                                   QStringLiteral("Разг. занятость"),
                                   QStringLiteral("Коэф. исп. кан."),
                                   QStringLiteral("Попыток"),
                                   QStringLiteral("Занятий"),
                                   QStringLiteral("Ответов"),
                                   QStringLiteral("% потерь"),
                                   QStringLiteral("Проключений"),
                                   QStringLiteral("Отказов"),
                                   QStringLiteral("Альт. маршр.")};
    return names;
}

const QStringList& bothwayParameterNames() {
    // Latin K twice, as the list has always shown it.
    static const QStringList names =
        busyHourParameterNames() + QStringList{QStringLiteral("Kвх+Kисх")};
    return names;
}

} // namespace traxel
