#pragma once

#include <QString>
#include <vector>

namespace traxel {

class TDataModule1;

// One trunk group of a job as the windows list it: an Objects row with a direction.
// Saving keeps one Objects row for a trunk group that has outgoing and incoming data in
// the same job, so such a row gives two entries, one per direction, with the same key,
// id and name; every other row gives one entry of its own direction (OgOrInc).
struct TrunkGroupEntry {
    int objIdx = 0;           // the Objects row (ObjIdx)
    int objId = 0;            // the trunk group id (ObjID)
    QString name;             // TKGMnem of the job's exchange; empty when unnamed
    int trunksCfgd = 0;       // TrunksCfgd of the same names row, 0 when none
    bool incoming = false;    // this entry's direction: false outgoing, true incoming
    bool rowIncoming = false; // OgOrInc of the row
    int rowPosition = 0;      // 0-based position of the row in the order it was read

    // True for the entry a row gives for the direction other than its own.
    bool otherDirection() const { return incoming != rowIncoming; }
    friend bool operator==(const TrunkGroupEntry&, const TrunkGroupEntry&) = default;
};

// "(OG)" or "(INC)": a direction as the trunk group lists mark it.
QString directionMark(bool incoming);

// What a list shows for an unnamed trunk group: its id, or nothing before the mark.
enum class UnnamedLabel { Id, Blank };
// An entry's text in a list: the name (an unnamed one as `unnamed` says), `separator`, and
// the direction mark.
QString trunkGroupLabel(const TrunkGroupEntry& entry, UnnamedLabel unnamed,
                        const QString& separator = QString());

// The entry's text in the graph window's lists: the name, or the id when unnamed,
// followed by "(OG)" or "(INC)".
QString chartEntryText(const TrunkGroupEntry& entry);

enum class TrunkGroupEntryOrder {
    // Outgoing entries first, then incoming ones, each in the order the rows were read
    // (the graph window's parameter and trunk group lists).
    DirectionsApart,
    // In the order the rows were read, a row's two entries together, outgoing first (the
    // explorer and the statistics window's lists with "(OG)"/"(INC)").
    RowsTogether,
};

// The job's trunk group entries: the Objects rows of job `measIdx` in the order of the
// index `objectsIndexName` (empty: the primary order), with the names of the job's
// exchange, read by key; no table object is opened, filtered or moved. A job without rows
// gives an empty list. Errors of the store propagate. Each window makes its own texts of
// them.
std::vector<TrunkGroupEntry> jobTrunkGroupEntries(TDataModule1& dataModule, int measIdx,
                                                  const QString& objectsIndexName,
                                                  TrunkGroupEntryOrder order);

} // namespace traxel
