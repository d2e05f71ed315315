#include "store/CounterRows.h"

#include "store/Columns.h"
#include "store/Database.h"
#include "store/SqlBuilder.h"

#include <QString>
#include <sqlite3.h>

namespace traxel {

namespace {

// "HH:MM:SS" as the date-time module encodes it; any other text reads through the
// module's own parser (and 0 when it fails).
TDateTime storedTime(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const int length = sqlite3_column_bytes(stmt, column);
    if (text && length == 8 && text[2] == ':' && text[5] == ':') {
        auto digits = [&](int at) {
            const int hi = text[at] - '0';
            const int lo = text[at + 1] - '0';
            return (hi < 0 || hi > 9 || lo < 0 || lo > 9) ? -1 : hi * 10 + lo;
        };
        const int h = digits(0), m = digits(3), s = digits(6);
        if (isValidTime(h, m, s))
            return encodeTime(h, m, s);
    }
    if (!text)
        return 0;
    return parseTimeOfDay(QString::fromUtf8(text, length)).value_or(0);
}

// The counter rows of one period (?1) in the order of the primary key.
QString counterRowsSql(bool incoming) {
    QStringList fields{col::ObjIdx, col::StrOutTime, col::EndOutTime, col::AVLB,
                       col::OCC,    col::COCC,       col::SEIZ,       col::ANSW};
    if (!incoming)
        fields << col::THRSW << col::CALLATT << col::CONG << col::OFFDATG;
    for (QString& field : fields)
        field = SqlBuilder::quoted(field);
    return QStringLiteral("SELECT ") + fields.join(QChar(u',')) + QStringLiteral(" FROM ") +
           SqlBuilder::quoted(incoming ? tbl::INCData : tbl::OGData) + QStringLiteral(" WHERE ") +
           SqlBuilder::quoted(col::RecPrdIdx) + QStringLiteral("=?1 ORDER BY ") +
           SqlBuilder::quoted(col::ObjIdx) + QChar(u',') + SqlBuilder::quoted(col::StrOutTime);
}

std::int32_t integer(sqlite3_stmt* stmt, int column) {
    return static_cast<std::int32_t>(sqlite3_column_int64(stmt, column));
}

} // namespace

void forEachCounterRow(Database& database, bool incoming, int recPrdIdx,
                       const std::function<void(const CounterRow&)>& row) {
    sqlite3_stmt* stmt = database.statement(counterRowsSql(incoming));
    struct Reset {
        sqlite3_stmt* stmt;
        ~Reset() {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    } const reset{stmt};
    sqlite3_bind_int64(stmt, 1, recPrdIdx);
    CounterRow r;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            database.raise(rc, QString());
        r.objIdx = integer(stmt, 0);
        r.StrOutTime = storedTime(stmt, 1);
        r.EndOutTime = storedTime(stmt, 2);
        CounterValues& v = r.values;
        v.AVLB = integer(stmt, 3);
        v.OCC = sqlite3_column_double(stmt, 4);
        v.COCC = sqlite3_column_double(stmt, 5);
        v.SEIZ = integer(stmt, 6);
        v.ANSW = integer(stmt, 7);
        if (!incoming) {
            v.THRSW = integer(stmt, 8);
            v.CALLATT = integer(stmt, 9);
            v.CONG = integer(stmt, 10);
            v.OFFDATG = integer(stmt, 11);
        }
        row(r);
    }
}

} // namespace traxel
