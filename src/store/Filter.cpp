#include "store/Filter.h"

#include "common/DateTime.h"
#include "common/Errors.h"
#include "store/Schema.h"

#include <optional>
#include <sqlite3.h>

namespace traxel {

namespace {

std::optional<long long> parseNumber(QStringView text) {
    if (text.isEmpty() || text.size() > 20)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool sign = i == 0 && text[i] == u'-' && text.size() > 1;
        if (!sign && !text[i].isDigit())
            return std::nullopt;
    }
    bool ok = false;
    const long long value = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// "<prefix><number><suffix>" with nothing else around.
std::optional<long long> numberBetween(QStringView text, QStringView prefix, QStringView suffix) {
    if (!text.startsWith(prefix) || !text.endsWith(suffix) ||
        text.size() < prefix.size() + suffix.size())
        return std::nullopt;
    return parseNumber(text.mid(prefix.size(), text.size() - prefix.size() - suffix.size()));
}

[[noreturn]] void unknownFilter(const QString& filterText, const TableDef& table) {
    throw EDatabaseError(QStringLiteral("Неизвестный вид фильтра таблицы ") + table.name +
                         QStringLiteral(": ") + filterText);
}

void requireFields(const Filter& filter, const QString& filterText, const TableDef& table) {
    for (const QString& field : filter.fixedFields()) {
        if (table.fieldPosition(field) < 0)
            throw EDatabaseError(QStringLiteral("Фильтр ") + filterText +
                                 QStringLiteral(" называет поле ") + field +
                                 QStringLiteral(", которого нет в таблице ") + table.name);
    }
}

} // namespace

Filter parseFilter(const QString& filterText, const TableDef& table) {
    Filter filter;
    const QStringView text(filterText);
    if (text.isEmpty())
        return filter;

    if (const auto n = numberBetween(text, u"MeasIdx=", u"")) {
        filter.form = Filter::Form::MeasIdx;
        filter.firstNumber = *n;
    } else if (const auto r = numberBetween(text, u"RecPrdIdx=", u"")) {
        filter.form = Filter::Form::RecPrdIdx;
        filter.firstNumber = *r;
    } else if (text.startsWith(u"MSTID='") && text.endsWith(u'\'') && text.size() >= 8) {
        // Everything between the first "='" and the final quote is the id, quotes and all.
        filter.form = Filter::Form::Mstid;
        filter.text = text.mid(7, text.size() - 8).toUtf8();
    } else if (text.startsWith(u"(RecPrdIdx=")) {
        const qsizetype close = text.indexOf(u')');
        if (close < 0)
            unknownFilter(filterText, table);
        const auto period = numberBetween(text.left(close + 1), u"(RecPrdIdx=", u")");
        const QStringView rest = text.mid(close + 1);
        if (!period)
            unknownFilter(filterText, table);
        filter.firstNumber = *period;
        if (const auto object = numberBetween(rest, u" and (ObjIdx=", u")")) {
            filter.form = Filter::Form::RecPrdIdxObjIdx;
            filter.secondNumber = *object;
        } else if (rest.startsWith(u" and (StrOutTime='") && rest.endsWith(u"')") &&
                   rest.size() >= 20) {
            const auto time = parseTimeOfDay(rest.mid(18, rest.size() - 20));
            if (!time)
                unknownFilter(filterText, table);
            filter.form = Filter::Form::RecPrdIdxStrOutTime;
            filter.text = toStoredTime(*time).toUtf8();
        } else {
            unknownFilter(filterText, table);
        }
    } else {
        unknownFilter(filterText, table);
    }
    requireFields(filter, filterText, table);
    return filter;
}

QString Filter::condition() const {
    switch (form) {
    case Form::None:
        return QString();
    case Form::MeasIdx:
        return QStringLiteral("\"MeasIdx\"=?");
    case Form::Mstid:
        return QStringLiteral("\"MSTID\"=?");
    case Form::RecPrdIdxObjIdx:
        return QStringLiteral("\"RecPrdIdx\"=? AND \"ObjIdx\"=?");
    case Form::RecPrdIdxStrOutTime:
        return QStringLiteral("\"RecPrdIdx\"=? AND \"StrOutTime\"=?");
    case Form::RecPrdIdx:
        return QStringLiteral("\"RecPrdIdx\"=?");
    }
    return QString();
}

std::vector<QString> Filter::fixedFields() const {
    switch (form) {
    case Form::None:
        return {};
    case Form::MeasIdx:
        return {QStringLiteral("MeasIdx")};
    case Form::Mstid:
        return {QStringLiteral("MSTID")};
    case Form::RecPrdIdxObjIdx:
        return {QStringLiteral("RecPrdIdx"), QStringLiteral("ObjIdx")};
    case Form::RecPrdIdxStrOutTime:
        return {QStringLiteral("RecPrdIdx"), QStringLiteral("StrOutTime")};
    case Form::RecPrdIdx:
        return {QStringLiteral("RecPrdIdx")};
    }
    return {};
}

int Filter::parameterCount() const {
    switch (form) {
    case Form::None:
        return 0;
    case Form::RecPrdIdxObjIdx:
    case Form::RecPrdIdxStrOutTime:
        return 2;
    default:
        return 1;
    }
}

int Filter::bind(sqlite3_stmt* stmt, int first) const {
    switch (form) {
    case Form::None:
        break;
    case Form::MeasIdx:
    case Form::RecPrdIdx:
        sqlite3_bind_int64(stmt, first++, firstNumber);
        break;
    case Form::Mstid:
        sqlite3_bind_text(stmt, first++, text.constData(), static_cast<int>(text.size()),
                          SQLITE_STATIC);
        break;
    case Form::RecPrdIdxObjIdx:
        sqlite3_bind_int64(stmt, first++, firstNumber);
        sqlite3_bind_int64(stmt, first++, secondNumber);
        break;
    case Form::RecPrdIdxStrOutTime:
        sqlite3_bind_int64(stmt, first++, firstNumber);
        sqlite3_bind_text(stmt, first++, text.constData(), static_cast<int>(text.size()),
                          SQLITE_STATIC);
        break;
    }
    return first;
}

} // namespace traxel
