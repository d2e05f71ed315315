#pragma once

#include <QString>

namespace traxel::field {

// Field names the maintenance code reads and writes, spelled once.
inline const QString MeasIdx = QStringLiteral("MeasIdx");
inline const QString SeqNbr = QStringLiteral("SeqNbr");
inline const QString Date = QStringLiteral("Date");
inline const QString MSTID = QStringLiteral("MSTID");
inline const QString ExchName = QStringLiteral("ExchName");
inline const QString RecPrdIdx = QStringLiteral("RecPrdIdx");
inline const QString RecDate = QStringLiteral("RecDate");
inline const QString StartRecTime = QStringLiteral("StartRecTime");
inline const QString EndRecTime = QStringLiteral("EndRecTime");
inline const QString ObjIdx = QStringLiteral("ObjIdx");
inline const QString StrOutTime = QStringLiteral("StrOutTime");
inline const QString EndOutTime = QStringLiteral("EndOutTime");
inline const QString TkgID = QStringLiteral("TkgID");
inline const QString TkgMnem = QStringLiteral("TkgMnem");
inline const QString TrunksCfgd = QStringLiteral("TrunksCfgd");

} // namespace traxel::field

namespace traxel::filterText {

// The filter texts of the fixed forms.
inline QString measIdx(int measIdx) {
    return QStringLiteral("MeasIdx=") + QString::number(measIdx);
}
inline QString mstid(const QString& id) {
    return QStringLiteral("MSTID='") + id + QStringLiteral("'");
}
inline QString recPrdIdx(int recPrdIdx) {
    return QStringLiteral("RecPrdIdx=") + QString::number(recPrdIdx);
}
inline QString recPrdIdxObjIdx(int recPrdIdx, int objIdx) {
    return QStringLiteral("(RecPrdIdx=") + QString::number(recPrdIdx) +
           QStringLiteral(") and (ObjIdx=") + QString::number(objIdx) + QStringLiteral(")");
}
QString recPrdIdxStrOutTime(int recPrdIdx, double strOutTime);

} // namespace traxel::filterText
