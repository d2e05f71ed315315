#include "store/CounterRows.h"

#include "store/Database.h"
#include "store/FieldValue.h"
#include "store/Schema.h"

#include <sqlite3.h>

namespace traxel {

namespace {

// Fields as the table objects read them, for the values the quick paths below leave.
const FieldDef& fieldOf(const char* table, const char* name) {
    const TableDef* def = findTableDef(QString::fromLatin1(table));
    return def->fields[static_cast<std::size_t>(def->fieldPosition(QString::fromLatin1(name)))];
}

std::int32_t integerAt(sqlite3_stmt* stmt, int column, const FieldDef& field) {
    if (sqlite3_column_type(stmt, column) == SQLITE_INTEGER)
        return static_cast<std::int32_t>(sqlite3_column_int64(stmt, column));
    return static_cast<std::int32_t>(integerOf(field, StoredValue::fromColumn(stmt, column)));
}

double floatAt(sqlite3_stmt* stmt, int column, const FieldDef& field) {
    if (sqlite3_column_type(stmt, column) == SQLITE_FLOAT)
        return sqlite3_column_double(stmt, column);
    return floatOf(field, StoredValue::fromColumn(stmt, column));
}

// A stored time "HH:MM:SS" made of the same hours, minutes and seconds as the date-time
// module makes them, without building a QString; any other value as the tables read it.
TDateTime timeAt(sqlite3_stmt* stmt, int column, const FieldDef& field) {
    if (sqlite3_column_type(stmt, column) == SQLITE_TEXT &&
        sqlite3_column_bytes(stmt, column) == storedTimeLength) {
        const auto* t = sqlite3_column_text(stmt, column);
        const auto digits = [t](int at) {
            const bool ok = t[at] >= '0' && t[at] <= '9' && t[at + 1] >= '0' && t[at + 1] <= '9';
            return ok ? (t[at] - '0') * 10 + (t[at + 1] - '0') : -1;
        };
        const int h = digits(0), m = digits(3), sec = digits(6);
        if (t[2] == ':' && t[5] == ':' && h >= 0 && m >= 0 && sec >= 0 && isValidTime(h, m, sec))
            return encodeTime(h, m, sec);
    }
    return floatOf(field, StoredValue::fromColumn(stmt, column));
}

struct Fields {
    const char* table;
    const FieldDef& StrOutTime;
    const FieldDef& EndOutTime;
    const FieldDef& AVLB;
    const FieldDef& OCC;
    const FieldDef& COCC;
    const FieldDef& SEIZ;
    const FieldDef& ANSW;

    explicit Fields(const char* name)
        : table(name), StrOutTime(fieldOf(name, "StrOutTime")),
          EndOutTime(fieldOf(name, "EndOutTime")), AVLB(fieldOf(name, "AVLB")),
          OCC(fieldOf(name, "OCC")), COCC(fieldOf(name, "COCC")), SEIZ(fieldOf(name, "SEIZ")),
          ANSW(fieldOf(name, "ANSW")) {}
};

const Fields& outgoingFields() {
    static const Fields fields("OGData");
    return fields;
}

const Fields& incomingFields() {
    static const Fields fields("INCData");
    return fields;
}

struct OutgoingOnly {
    const FieldDef& THRSW = fieldOf("OGData", "THRSW");
    const FieldDef& CALLATT = fieldOf("OGData", "CALLATT");
    const FieldDef& CONG = fieldOf("OGData", "CONG");
    const FieldDef& OFFDATG = fieldOf("OGData", "OFFDATG");
};

const OutgoingOnly& outgoingOnly() {
    static const OutgoingOnly fields;
    return fields;
}

// Resets the statement when it goes out of scope, so that no read stays open.
struct ResetOnExit {
    sqlite3_stmt* stmt;
    ~ResetOnExit() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

} // namespace

CounterRowReader::CounterRowReader(Database& database, bool incoming)
    : database_(database), incoming_(incoming) {}

void CounterRowReader::readAnalysed(int recPrdIdx, bool conversation,
                                    std::vector<AnalysedValue>& values, std::vector<int>& objIdxs) {
    static const QString sql[2][2] = {
        {QStringLiteral("SELECT ObjIdx, rowid, OCC FROM OGData WHERE RecPrdIdx = ?1 "
                        "ORDER BY ObjIdx, StrOutTime"),
         QStringLiteral("SELECT ObjIdx, rowid, COCC FROM OGData WHERE RecPrdIdx = ?1 "
                        "ORDER BY ObjIdx, StrOutTime")},
        {QStringLiteral("SELECT ObjIdx, rowid, OCC FROM INCData WHERE RecPrdIdx = ?1 "
                        "ORDER BY ObjIdx, StrOutTime"),
         QStringLiteral("SELECT ObjIdx, rowid, COCC FROM INCData WHERE RecPrdIdx = ?1 "
                        "ORDER BY ObjIdx, StrOutTime")}};
    sqlite3_stmt* stmt = database_.statement(sql[incoming_ ? 1 : 0][conversation ? 1 : 0]);
    const ResetOnExit reset{stmt};
    sqlite3_bind_int64(stmt, 1, recPrdIdx);
    const Fields& f = incoming_ ? incomingFields() : outgoingFields();
    const FieldDef& analysed = conversation ? f.COCC : f.OCC;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        objIdxs.push_back(static_cast<int>(sqlite3_column_int64(stmt, 0)));
        values.push_back({sqlite3_column_int64(stmt, 1), floatAt(stmt, 2, analysed)});
    }
    if (rc != SQLITE_DONE)
        database_.raise(rc, QString::fromLatin1(f.table));
}

CounterRow CounterRowReader::readRow(std::int64_t rowid) {
    static const QString outgoingSql =
        QStringLiteral("SELECT StrOutTime, EndOutTime, AVLB, OCC, COCC, SEIZ, ANSW, THRSW, "
                       "CALLATT, CONG, OFFDATG FROM OGData WHERE rowid = ?1");
    static const QString incomingSql = QStringLiteral(
        "SELECT StrOutTime, EndOutTime, AVLB, OCC, COCC, SEIZ, ANSW FROM INCData WHERE rowid = ?1");
    sqlite3_stmt* stmt = database_.statement(incoming_ ? incomingSql : outgoingSql);
    const ResetOnExit reset{stmt};
    sqlite3_bind_int64(stmt, 1, rowid);
    const Fields& f = incoming_ ? incomingFields() : outgoingFields();
    CounterRow row;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        row.StrOutTime = timeAt(stmt, 0, f.StrOutTime);
        row.EndOutTime = timeAt(stmt, 1, f.EndOutTime);
        row.AVLB = integerAt(stmt, 2, f.AVLB);
        row.OCC = floatAt(stmt, 3, f.OCC);
        row.COCC = floatAt(stmt, 4, f.COCC);
        row.SEIZ = integerAt(stmt, 5, f.SEIZ);
        row.ANSW = integerAt(stmt, 6, f.ANSW);
        if (!incoming_) {
            const OutgoingOnly& o = outgoingOnly();
            row.THRSW = integerAt(stmt, 7, o.THRSW);
            row.CALLATT = integerAt(stmt, 8, o.CALLATT);
            row.CONG = integerAt(stmt, 9, o.CONG);
            row.OFFDATG = integerAt(stmt, 10, o.OFFDATG);
        }
    } else if (rc != SQLITE_DONE) {
        database_.raise(rc, QString::fromLatin1(f.table));
    }
    return row;
}

ReadSnapshot::ReadSnapshot(Database& database)
    : database_(database), began_(!database.inTransaction()) {
    if (began_)
        database_.execute("BEGIN");
}

ReadSnapshot::~ReadSnapshot() {
    // A read transaction has nothing to keep: ending it cannot lose anything.
    if (began_ && database_.inTransaction())
        sqlite3_exec(database_.handle(), "COMMIT", nullptr, nullptr, nullptr);
}

} // namespace traxel
