#pragma once

#include "common/DateTime.h"
#include "store/Catalogue.h"
#include "store/TrunkGroupEntries.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace traxel {

class TDataModule1;

// What the statistics window lists and the exports take by position; traxel-cli lists
// the same.

// The jobs, recording periods and exchange names come from the catalogue
// (TDataModule1::catalogue()).

// The period lists' texts: the date, two blanks, the start (cbDateFrom) or end (cbDateTo).
QString periodFromText(const StoredRecordingPeriod& period);
QString periodToText(const StoredRecordingPeriod& period);

// The job's trunk group entries as the statistics lists hold them: Objects in the order
// of "ObjectId", a row stored for both directions giving its two entries together.
std::vector<TrunkGroupEntry> statisticsTrunkGroups(TDataModule1& dataModule, int measIdx);
// The name followed by "(OG)" or "(INC)", no blank between ("(OG)" alone when unnamed).
QString trunkGroupText(const TrunkGroupEntry& entry);

// One entry of the bothway list (`BwTkgList`): the trunk group's outgoing and incoming
// objects (0: none). A row stored for both directions is one entry whose two ids are both
// its own.
struct MTkg {
    int OgObjID = 0;
    int IncObjID = 0;
    int TrunksCfgd = 0;
    QString TkgName;   // the name followed by "(OG)", "(INC)" or "(BW)"
    int ogObjIdx = 0;  // the Objects row of the outgoing object, 0 when none
    int incObjIdx = 0; // the Objects row of the incoming object, 0 when none
    QString name;      // the name alone
    friend bool operator==(const MTkg&, const MTkg&) = default;
};
using MTkgList = std::vector<MTkg>;

// Pairs the entries into bothway groups: an object joins the earliest entry of the same
// non-empty name that has no object of its direction yet, otherwise it starts an entry
// of its own; an entry keeps the place of its first object. An unnamed object never
// pairs; a row stored for both directions never pairs with another.
MTkgList bothwayTrunkGroups(const std::vector<TrunkGroupEntry>& entries);

} // namespace traxel

namespace traxel {

// The fixed parameter lists of the three tabs; the exports take their items by position.
const QStringList& tableParameterNames(); // 11 items of "БД -> Таблица"
// The items of tableParameterNames() by position; an incoming trunk group has the first
// seven alone.
enum class TableParameter {
    TrunksConfigured,
    TrunksAvailable,
    Traffic,
    ConversationTraffic,
    Seizures,
    Answers,
    AnswerPercent,
    ThroughSwitched,
    CallAttempts,
    Congestion,
    Overflow,
};
const QStringList& busyHourParameterNames(); // 15 items of "Определение ЧНН"
const QStringList& bothwayParameterNames();  // the 15 and "Kвх+Kисх" of "ЧНН для BW TKG"

} // namespace traxel
