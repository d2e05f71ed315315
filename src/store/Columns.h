#pragma once

#include <QString>
#include <QStringList>

// The names of the seven tables, their fields and indexes, spelled once. The schema is
// built from them, and callers are to name tables, fields and indexes through them (a
// few still spell a name out: they read the same, only slower).
//
// Each name is one object for the whole program: the table layer remembers the field a
// name was last asked for by its text's address, so that naming a field by the same
// constant row after row costs a comparison of the texts, not a hash.

namespace traxel {

namespace tbl {
inline const QString Meas = QStringLiteral("Meas");
inline const QString RecPrd = QStringLiteral("RecPrd");
inline const QString Objects = QStringLiteral("Objects");
inline const QString OGData = QStringLiteral("OGData");
inline const QString INCData = QStringLiteral("INCData");
inline const QString TKGMNEM = QStringLiteral("TKGMNEM");
inline const QString ExchName = QStringLiteral("ExchName");
// Not one of the seven: the marks of the Objects rows with counters of both directions,
// which the schema keeps beside them.
inline const QString BothDirections = QStringLiteral("BothDirections");
} // namespace tbl

namespace col {
// Meas
inline const QString MeasIdx = QStringLiteral("MeasIdx");
inline const QString SeqNbr = QStringLiteral("SeqNbr");
inline const QString Date = QStringLiteral("Date");
inline const QString StrDate = QStringLiteral("StrDate");
inline const QString StrTime = QStringLiteral("StrTime");
inline const QString EndDate = QStringLiteral("EndDate");
inline const QString EndTime = QStringLiteral("EndTime");
inline const QString MSTID = QStringLiteral("MSTID"); // also TKGMNEM and ExchName
// RecPrd
inline const QString RecPrdIdx = QStringLiteral("RecPrdIdx"); // also OGData and INCData
inline const QString RecDate = QStringLiteral("RecDate");
inline const QString StartRecTime = QStringLiteral("StartRecTime");
inline const QString EndRecTime = QStringLiteral("EndRecTime");
// Objects
inline const QString ObjIdx = QStringLiteral("ObjIdx"); // also OGData and INCData
inline const QString ObjID = QStringLiteral("ObjID");
inline const QString OgOrInc = QStringLiteral("OgOrInc");
inline const QString TKGMnem = QStringLiteral("TKGMnem");       // lookup of TkgMnem
inline const QString TrunksCfgd = QStringLiteral("TrunksCfgd"); // lookup; stored in TKGMNEM
// OGData and INCData
inline const QString StrOutTime = QStringLiteral("StrOutTime");
inline const QString EndOutTime = QStringLiteral("EndOutTime");
inline const QString AVLB = QStringLiteral("AVLB");
inline const QString OCC = QStringLiteral("OCC");
inline const QString COCC = QStringLiteral("COCC");
inline const QString SEIZ = QStringLiteral("SEIZ");
inline const QString ANSW = QStringLiteral("ANSW");
// OGData only
inline const QString THRSW = QStringLiteral("THRSW");
inline const QString CALLATT = QStringLiteral("CALLATT");
inline const QString CONG = QStringLiteral("CONG");
inline const QString OFFDATG = QStringLiteral("OFFDATG");
// TKGMNEM
inline const QString TkgID = QStringLiteral("TkgID");
inline const QString TkgMnem = QStringLiteral("TkgMnem");
// ExchName
inline const QString ExchName = QStringLiteral("ExchName");
} // namespace col

// Secondary indexes, by the names the windows select them by.
namespace idx {
inline const QString Date = QStringLiteral("Date");         // RecPrd: RecDate, StartRecTime
inline const QString MeasIdx = QStringLiteral("MeasIdx");   // Objects: the rows of a job
inline const QString TkgID = QStringLiteral("TkgID");       // TKGMNEM: names by id alone
inline const QString ObjectId = QStringLiteral("ObjectId"); // Objects: job, then trunk group id
inline const QStringList ObjectIdFields{col::MeasIdx, col::ObjID};
} // namespace idx

// Natural keys by which a stored row is recognised; each is a unique index of the schema.
namespace key {
// A job is its exchange's: exchanges number their jobs independently.
inline const QStringList Meas{col::SeqNbr, col::Date, col::MSTID};
inline const QStringList ExchName{col::MSTID};
inline const QStringList RecPrd{col::MeasIdx, col::RecDate, col::StartRecTime};
inline const QStringList Objects{col::MeasIdx, col::ObjID};
inline const QStringList Data{col::RecPrdIdx, col::ObjIdx, col::StrOutTime}; // OGData, INCData
inline const QStringList TKGMNEM{col::MSTID, col::TkgID};
} // namespace key

} // namespace traxel
