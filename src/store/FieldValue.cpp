#include "store/FieldValue.h"

#include "common/Cp1251.h"
#include "common/Errors.h"
#include "common/TextForms.h"
#include "common/ValueRanges.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <cmath>
#include <limits>

namespace traxel {

namespace {

using FT = FieldType;

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString shownValue(const QVariant& value) {
    const QString text = value.toString();
    return QChar(u'"') + text + QChar(u'"');
}

[[noreturn]] void unfit(const QString& tableName, const FieldDef& field, const QVariant& value,
                        const QString& why) {
    throw EDatabaseError(QStringLiteral("Значение ") + shownValue(value) +
                         QStringLiteral(" нельзя записать в поле ") + field.name +
                         QStringLiteral(" таблицы ") + tableName + QStringLiteral(": ") + why);
}

// A number given as a number (not as text); `whole` when it has no fraction by type.
struct Number {
    bool whole;
    long long integer;
    double real;
};

std::optional<Number> numberOf(const QVariant& value) {
    auto whole = [](long long n) { return Number{true, n, static_cast<double>(n)}; };
    switch (value.typeId()) {
    // The types callers pass for every counter row, read without Qt's conversions.
    case QMetaType::Int:
        return whole(*static_cast<const int*>(value.constData()));
    case QMetaType::Double: {
        const double real = *static_cast<const double*>(value.constData());
        return Number{false, 0, real};
    }
    case QMetaType::Bool:
        return whole(*static_cast<const bool*>(value.constData()) ? 1 : 0);
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const unsigned long long n = value.toULongLong();
        const auto most = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
        return whole(n > most ? std::numeric_limits<long long>::max() : static_cast<long long>(n));
    }
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return whole(value.toLongLong());
    case QMetaType::Float:
        return Number{false, 0, value.toDouble()};
    default:
        return std::nullopt;
    }
}

StoredValue integerValue(const QString& tableName, const FieldDef& field, const QVariant& value,
                         const std::optional<Number>& given) {
    long long number = 0;
    if (given && given->whole) {
        number = given->integer;
    } else if (given) {
        if (!std::isfinite(given->real) || std::fabs(given->real) > 9.0e18)
            unfit(tableName, field, value, QStringLiteral("это не целое число"));
        number = std::llround(given->real);
    } else {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return {};
        bool ok = false;
        number = text.toLongLong(&ok);
        if (!ok)
            unfit(tableName, field, value, QStringLiteral("это не целое число"));
    }
    const ValueRange range =
        field.type == FT::Smallint ? valueRanges::smallint : valueRanges::integer;
    if (!range.holds(number))
        unfit(tableName, field, value,
              QStringLiteral("оно вне допустимого диапазона от %1 до %2")
                  .arg(range.low)
                  .arg(range.high));
    return StoredValue::ofInteger(number);
}

StoredValue booleanValue(const QString& tableName, const FieldDef& field, const QVariant& value,
                         const std::optional<Number>& given) {
    if (given)
        return StoredValue::ofInteger(given->real != 0 ? 1 : 0);
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == u"1")
        return StoredValue::ofInteger(1);
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == u"0")
        return StoredValue::ofInteger(0);
    unfit(tableName, field, value, QStringLiteral("это не логическое значение"));
}

StoredValue floatValue(const QString& tableName, const FieldDef& field, const QVariant& value,
                       const std::optional<Number>& given) {
    double real = 0;
    if (given) {
        real = given->real;
    } else {
        QString text = value.toString().trimmed();
        if (text.isEmpty())
            return {};
        text.replace(QChar(u','), QChar(u'.'));
        bool ok = false;
        real = text.toDouble(&ok);
        if (!ok)
            unfit(tableName, field, value, QStringLiteral("это не число"));
    }
    if (!std::isfinite(real))
        unfit(tableName, field, value, QStringLiteral("это не конечное число"));
    StoredValue stored;
    stored.kind = StoredValue::Kind::Real;
    stored.real = real;
    return stored;
}

std::optional<TDateTime> dateFromText(const QString& text) {
    if (const auto stored = parseStoredDate(text))
        return stored;
    const QDate shown = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    if (shown.isValid())
        return encodeDate(shown.year(), shown.month(), shown.day());
    return std::nullopt;
}

StoredValue dateValue(const QString& tableName, const FieldDef& field, const QVariant& value,
                      const std::optional<Number>& given) {
    std::optional<TDateTime> date;
    if (given) {
        const double real = given->real;
        // Days of the years 1 to 9999.
        if (std::isfinite(real) && real >= -693593.0 && real < 2958466.0)
            date = real;
    } else if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime) {
        const QDate d = value.toDate();
        if (d.isValid() && isValidDate(d.year(), d.month(), d.day()))
            date = encodeDate(d.year(), d.month(), d.day());
    } else {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return {};
        date = dateFromText(text);
    }
    if (!date)
        unfit(tableName, field, value, QStringLiteral("это не дата"));
    return StoredValue::ofText(storedDateText(*date));
}

} // namespace

bool storableTime(TDateTime value) {
    return std::isfinite(value) && std::fabs(value) < 1.0e9;
}

namespace {

StoredValue timeValue(const QString& tableName, const FieldDef& field, const QVariant& value,
                      const std::optional<Number>& given) {
    std::optional<TDateTime> time;
    if (given) {
        if (storableTime(given->real))
            time = given->real;
    } else if (value.typeId() == QMetaType::QTime) {
        const QTime t = value.toTime();
        if (t.isValid())
            time = encodeTime(t.hour(), t.minute(), t.second());
    } else {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return {};
        time = parseTimeOfDay(text);
    }
    if (!time)
        unfit(tableName, field, value, QStringLiteral("это не время суток"));
    return StoredValue::ofText(storedTimeText(*time));
}

StoredValue stringValue(const QString& tableName, const FieldDef& field, const QVariant& value) {
    const QString text = value.toString();
    if (text.size() > field.size)
        unfit(tableName, field, value, QStringLiteral("длина больше %1 символов").arg(field.size));
    if (!toCp1251(text))
        unfit(tableName, field, value,
              QStringLiteral("в нём есть знаки, которых нет в кодировке Windows-1251"));
    const QByteArray utf8 = text.toUtf8();
    return StoredValue::ofText(
        std::string(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

} // namespace

std::string storedDateText(TDateTime value) {
    std::string text(storedDateLength, '0');
    writeStoredDate(value, text.data());
    return text;
}

std::string storedTimeText(TDateTime value) {
    std::string text(storedTimeLength, '0');
    writeStoredTime(value, text.data());
    return text;
}

QString StoredValue::display() const {
    switch (kind) {
    case Kind::Null:
        return QString();
    case Kind::Integer:
        return QString::number(integer);
    case Kind::Real:
        return QString::number(real, 'g', 15);
    case Kind::Text:
        return fromUtf8(text);
    }
    return QString();
}

StoredValue toStoredValue(const QString& tableName, const FieldDef& field, const QVariant& value) {
    const std::optional<Number> given = numberOf(value);
    if (!given && (!value.isValid() || value.isNull()))
        return {};
    switch (field.type) {
    case FT::AutoInc:
    case FT::Integer:
    case FT::Smallint:
        return integerValue(tableName, field, value, given);
    case FT::Boolean:
        return booleanValue(tableName, field, value, given);
    case FT::Float:
        return floatValue(tableName, field, value, given);
    case FT::Date:
        return dateValue(tableName, field, value, given);
    case FT::Time:
        return timeValue(tableName, field, value, given);
    case FT::String:
    case FT::Lookup:
        return stringValue(tableName, field, value);
    }
    return {};
}

namespace {

[[noreturn]] void refuseStored(const QString& tableName, const FieldDef& field, long long rowid,
                               const QString& what) {
    throw EDatabaseError(QStringLiteral("Таблица ") + tableName + QStringLiteral(", поле ") +
                         field.name + QStringLiteral(", запись ") + QString::number(rowid) +
                         QStringLiteral(": ") + what);
}

} // namespace

namespace {

// The digits of `text` from `at` on as a number; -1 when one is not a digit.
int digitsAt(const std::string& text, std::size_t at, std::size_t count) {
    int number = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        number = number * 10 + (text[i] - '0');
    }
    return number;
}

// The stored forms "YYYY-MM-DD" and "HH:MM:SS" checked without building a QString.
bool isStoredDate(const std::string& text) {
    return text.size() == static_cast<std::size_t>(storedDateLength) && text[4] == '-' &&
           text[7] == '-' &&
           isValidDate(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2));
}

bool isStoredTime(const std::string& text) {
    return text.size() == static_cast<std::size_t>(storedTimeLength) && text[2] == ':' &&
           text[5] == ':' &&
           isValidTime(digitsAt(text, 0, 2), digitsAt(text, 3, 2), digitsAt(text, 6, 2));
}

} // namespace

void checkReadable(const QString& tableName, const FieldDef& field, const StoredValue& value,
                   long long rowid) {
    using Kind = StoredValue::Kind;
    if (value.kind == Kind::Null) {
        if (!field.mayBeEmpty)
            refuseStored(tableName, field, rowid, QStringLiteral("нет значения"));
        return;
    }
    const auto refuse = [&](const char16_t* kindText) {
        refuseStored(tableName, field, rowid,
                     QStringLiteral("значение ") + QChar(u'"') + value.display() + QChar(u'"') +
                         QStringLiteral(" не является ") + QString::fromUtf16(kindText));
    };
    switch (field.type) {
    case FT::AutoInc:
    case FT::Integer:
    case FT::Smallint:
    case FT::Boolean:
        if (value.kind != Kind::Integer)
            refuse(u"целым числом");
        break;
    case FT::Float:
        if (value.kind == Kind::Text)
            refuse(u"числом");
        break;
    case FT::Date:
        if (value.kind != Kind::Text ||
            (!isStoredDate(value.text) && !parseStoredDate(fromUtf8(value.text))))
            refuse(u"датой");
        break;
    case FT::Time:
        if (value.kind != Kind::Text ||
            (!isStoredTime(value.text) && !parseTimeOfDay(fromUtf8(value.text))))
            refuse(u"временем");
        break;
    case FT::String:
    case FT::Lookup:
        break;
    }
}

int int32Of(const QString& tableName, const FieldDef& field, long long value, long long rowid) {
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        refuseStored(tableName, field, rowid,
                     QStringLiteral("значение ") + QString::number(value) +
                         QStringLiteral(" больше, чем может принять программа"));
    return static_cast<int>(value);
}

QString textOf(const FieldDef& field, const StoredValue& value) {
    switch (value.kind) {
    case StoredValue::Kind::Null:
        return QString();
    case StoredValue::Kind::Integer:
        if (field.type == FT::Boolean)
            return value.integer != 0 ? QStringLiteral("True") : QStringLiteral("False");
        return QString::number(value.integer);
    case StoredValue::Kind::Real: {
        QString text = QString::number(value.real, 'g', 15);
        text.replace(QChar(u'.'), QLocale().decimalPoint());
        return text;
    }
    case StoredValue::Kind::Text:
        break;
    }
    const QString text = fromUtf8(value.text);
    if (field.type == FT::Date) {
        if (const auto date = parseStoredDate(text))
            return shortDateText(*date);
    } else if (field.type == FT::Time) {
        if (const auto time = parseTimeOfDay(text))
            return longTimeText(*time);
    }
    return text;
}

double floatOf(const FieldDef& field, const StoredValue& value) {
    switch (value.kind) {
    case StoredValue::Kind::Null:
        return 0;
    case StoredValue::Kind::Integer:
        return static_cast<double>(value.integer);
    case StoredValue::Kind::Real:
        return value.real;
    case StoredValue::Kind::Text:
        break;
    }
    const QString text = fromUtf8(value.text);
    if (field.type == FT::Date)
        return parseStoredDate(text).value_or(0);
    if (field.type == FT::Time)
        return parseTimeOfDay(text).value_or(0);
    return text.toDouble();
}

long long integerOf(const FieldDef& field, const StoredValue& value) {
    switch (value.kind) {
    case StoredValue::Kind::Null:
        return 0;
    case StoredValue::Kind::Integer:
        return value.integer;
    default: {
        const double real = floatOf(field, value);
        return std::isfinite(real) && std::fabs(real) < 9.0e18 ? std::llround(real) : 0;
    }
    }
}

bool booleanOf(const StoredValue& value) {
    switch (value.kind) {
    case StoredValue::Kind::Null:
        return false;
    case StoredValue::Kind::Integer:
        return value.integer != 0;
    case StoredValue::Kind::Real:
        return value.real != 0;
    case StoredValue::Kind::Text:
        return value.text == "1" ||
               QLatin1String(value.text.data(), static_cast<qsizetype>(value.text.size()))
                       .compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    return false;
}

QVariant variantOf(const FieldDef& field, const StoredValue& value) {
    if (value.isNull())
        return QVariant();
    const FieldType type = field.type == FT::Lookup ? field.lookupResultType : field.type;
    switch (type) {
    case FT::AutoInc:
    case FT::Integer:
    case FT::Smallint:
        return QVariant(static_cast<qlonglong>(integerOf(field, value)));
    case FT::Boolean:
        return QVariant(booleanOf(value));
    case FT::Float:
    case FT::Date:
    case FT::Time: {
        FieldDef typed = field;
        typed.type = type;
        return QVariant(floatOf(typed, value));
    }
    case FT::String:
    case FT::Lookup:
        break;
    }
    return QVariant(fromUtf8(value.text));
}

} // namespace traxel
