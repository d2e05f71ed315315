#include "store/Filter.h"

#include "common/DateTime.h"
#include "common/Errors.h"
#include "common/TextForms.h"
#include "store/Columns.h"
#include "store/Schema.h"

#include <optional>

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

} // namespace

FilterCondition::FilterCondition(Form form, std::vector<FilterTerm> terms)
    : form_(form), terms_(std::move(terms)) {}

FilterCondition FilterCondition::byJob(long long measIdx) {
    return {Form::MeasIdx, {{col::MeasIdx, StoredValue::ofInteger(measIdx)}}};
}

FilterCondition FilterCondition::byExchange(const QString& mstid) {
    return {Form::Mstid, {{col::MSTID, StoredValue::ofText(mstid.toStdString())}}};
}

FilterCondition FilterCondition::byPeriod(long long recPrdIdx) {
    return {Form::RecPrdIdx, {{col::RecPrdIdx, StoredValue::ofInteger(recPrdIdx)}}};
}

FilterCondition FilterCondition::byPeriodAndObject(long long recPrdIdx, long long objIdx) {
    return {Form::RecPrdIdxObjIdx,
            {{col::RecPrdIdx, StoredValue::ofInteger(recPrdIdx)},
             {col::ObjIdx, StoredValue::ofInteger(objIdx)}}};
}

FilterCondition FilterCondition::byPeriodAndStartTime(long long recPrdIdx, TDateTime strOutTime) {
    return {Form::RecPrdIdxStrOutTime,
            {{col::RecPrdIdx, StoredValue::ofInteger(recPrdIdx)},
             {col::StrOutTime, StoredValue::ofText(storedTimeText(strOutTime))}}};
}

QString FilterCondition::text() const {
    const auto number = [this](std::size_t term) {
        return QString::number(terms_[term].value.integer);
    };
    switch (form_) {
    case Form::None:
        return QString();
    case Form::MeasIdx:
        return col::MeasIdx + QChar(u'=') + number(0);
    case Form::Mstid:
        return col::MSTID + QStringLiteral("='") + terms_[0].value.display() + QChar(u'\'');
    case Form::RecPrdIdx:
        return col::RecPrdIdx + QChar(u'=') + number(0);
    case Form::RecPrdIdxObjIdx:
        return QStringLiteral("(") + col::RecPrdIdx + QChar(u'=') + number(0) +
               QStringLiteral(") and (") + col::ObjIdx + QChar(u'=') + number(1) +
               QStringLiteral(")");
    case Form::RecPrdIdxStrOutTime: {
        const QString stored = terms_[1].value.display();
        return QStringLiteral("(") + col::RecPrdIdx + QChar(u'=') + number(0) +
               QStringLiteral(") and (") + col::StrOutTime + QStringLiteral("='") +
               longTimeText(parseTimeOfDay(stored).value_or(0)) + QStringLiteral("')");
    }
    }
    return QString();
}

void checkFilterFields(const FilterCondition& filter, const QString& filterText,
                       const TableDef& table) {
    for (const FilterTerm& term : filter.terms()) {
        if (table.fieldPosition(term.field) < 0)
            throw EDatabaseError(QStringLiteral("Фильтр ") + filterText +
                                 QStringLiteral(" называет поле ") + term.field +
                                 QStringLiteral(", которого нет в таблице ") + table.name);
    }
}

std::vector<int> termFields(const FilterCondition& filter, const TableDef& table) {
    std::vector<int> fields;
    for (const FilterTerm& term : filter.terms())
        fields.push_back(table.fieldPosition(term.field));
    return fields;
}

std::vector<StoredValue> termValues(const FilterCondition& filter) {
    std::vector<StoredValue> values;
    for (const FilterTerm& term : filter.terms())
        values.push_back(term.value);
    return values;
}

FilterCondition parseFilter(const QString& filterText, const TableDef& table) {
    const QStringView text(filterText);
    if (text.isEmpty())
        return {};

    FilterCondition filter;
    const QString measIdxIs = col::MeasIdx + QChar(u'=');
    const QString recPrdIdxIs = col::RecPrdIdx + QChar(u'=');
    const QString mstidIs = col::MSTID + QStringLiteral("='");
    const QString periodOpen = QChar(u'(') + recPrdIdxIs;
    const QString andObjIdx = QStringLiteral(" and (") + col::ObjIdx + QChar(u'=');
    const QString andStrOutTime = QStringLiteral(" and (") + col::StrOutTime + QStringLiteral("='");
    if (const auto n = numberBetween(text, measIdxIs, u"")) {
        filter = FilterCondition::byJob(*n);
    } else if (const auto r = numberBetween(text, recPrdIdxIs, u"")) {
        filter = FilterCondition::byPeriod(*r);
    } else if (text.startsWith(mstidIs) && text.endsWith(u'\'') && text.size() > mstidIs.size()) {
        // Everything between the first "='" and the final quote is the id, quotes and all.
        filter = FilterCondition::byExchange(
            text.mid(mstidIs.size(), text.size() - mstidIs.size() - 1).toString());
    } else if (text.startsWith(periodOpen)) {
        const qsizetype close = text.indexOf(u')');
        if (close < 0)
            unknownFilter(filterText, table);
        const auto period = numberBetween(text.left(close + 1), periodOpen, u")");
        const QStringView rest = text.mid(close + 1);
        if (!period)
            unknownFilter(filterText, table);
        if (const auto object = numberBetween(rest, andObjIdx, u")")) {
            filter = FilterCondition::byPeriodAndObject(*period, *object);
        } else if (rest.startsWith(andStrOutTime) && rest.endsWith(u"')") &&
                   rest.size() >= andStrOutTime.size() + 2) {
            const auto time = parseTimeOfDay(
                rest.mid(andStrOutTime.size(), rest.size() - andStrOutTime.size() - 2));
            if (!time)
                unknownFilter(filterText, table);
            filter = FilterCondition::byPeriodAndStartTime(*period, *time);
        } else {
            unknownFilter(filterText, table);
        }
    } else {
        unknownFilter(filterText, table);
    }
    checkFilterFields(filter, filterText, table);
    return filter;
}

} // namespace traxel
