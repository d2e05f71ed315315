#pragma once

#include "common/DateTime.h"
#include "store/Field.h"

#include <QString>
#include <QVariant>
#include <string>

namespace traxel {

// A field's value as the database file holds it: integers for Integer, Smallint, AutoInc
// and Boolean, REAL for Float, UTF-8 text for String and the "YYYY-MM-DD" / "HH:MM:SS"
// forms of Date and Time.
struct StoredValue {
    enum class Kind : unsigned char { Null, Integer, Real, Text };
    Kind kind = Kind::Null;
    long long integer = 0;
    double real = 0;
    std::string text; // short texts (times, dates, ids) need no allocation

    static StoredValue ofInteger(long long value) { return {Kind::Integer, value, 0, {}}; }
    static StoredValue ofText(std::string value) { return {Kind::Text, 0, 0, std::move(value)}; }
    bool isNull() const { return kind == Kind::Null; }

    // The key as the user reads it in messages.
    QString display() const;

    friend bool operator==(const StoredValue&, const StoredValue&) = default;
};

// The stored forms "YYYY-MM-DD" and "HH:MM:SS" of the date-time module as the engine
// binds them, without the detour through QString.
std::string storedDateText(TDateTime value);
std::string storedTimeText(TDateTime value);
// Whether a Date or Time field takes this date-time value (its stored text is then the
// form above).
bool storableTime(TDateTime value);

// Turns a value given for `field` of table `tableName` into its stored form. Throws
// EDatabaseError naming the table, the field and the value when the field cannot hold it
// (out of range, too long, a character Windows-1251 lacks, not a number, ...).
StoredValue toStoredValue(const QString& tableName, const FieldDef& field, const QVariant& value);

// Throws EDatabaseError naming the table, the column and the row (`rowid`) when `value`,
// read from stored field `field`, is not a value of the field's kind: empty where every
// row has one, a date or time that does not parse, text or a fraction where a whole
// number belongs, text where a number belongs. A damaged file is told, never read as 0.
void checkReadable(const QString& tableName, const FieldDef& field, const StoredValue& value,
                   long long rowid);
// `value` of an integer field for what holds 32 bits; throws EDatabaseError naming the
// table, the column and the row when it does not fit.
int int32Of(const QString& tableName, const FieldDef& field, long long value, long long rowid);

// Reading a field; a NULL reads as "" and 0, and nothing here throws.
QString textOf(const FieldDef& field, const StoredValue& value);
long long integerOf(const FieldDef& field, const StoredValue& value);
double floatOf(const FieldDef& field, const StoredValue& value);
bool booleanOf(const StoredValue& value);
QVariant variantOf(const FieldDef& field, const StoredValue& value);

} // namespace traxel
