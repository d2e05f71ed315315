#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace traxel {

// Days since 30 December 1899 as spreadsheets count them; the time of day is the
// fraction. Dates are built from year, month and day and times from hours, minutes
// and seconds by one fixed expression each, so equal inputs give exactly equal values.
using TDateTime = double;

struct CalendarDate {
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
    friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

bool isValidDate(int year, int month, int day);
bool isValidTime(int hour, int minute, int second = 0);

// Throw EConvertError naming the bad value.
TDateTime encodeDate(int year, int month, int day);
TDateTime encodeTime(int hour, int minute, int second = 0);

// Whole days of a value (dates before 1899 count backwards, as spreadsheets do).
CalendarDate decodeDate(TDateTime value);
// Time of day of a value, rounded to the nearest second.
TimeOfDay decodeTime(TDateTime value);

// Stored text forms: "YYYY-MM-DD" and "HH:MM:SS".
QString toStoredDate(TDateTime value);
QString toStoredTime(TDateTime value);
// The same forms written as ASCII into `out` (storedDateLength / storedTimeLength chars, no
// terminator), for the store, which writes one for every counter row it saves.
constexpr int storedDateLength = 10;
constexpr int storedTimeLength = 8;
void writeStoredDate(TDateTime value, char* out);
void writeStoredTime(TDateTime value, char* out);
// "HH:MM", as report dumps and the "hh:mm" display format show a time.
QString toHourMinute(TDateTime value);

// Reads "YYYY-MM-DD"; nothing for any other text or a date that does not exist.
std::optional<TDateTime> parseStoredDate(QStringView text);
// Reads a time of day as stored or as a window shows it: "H:MM", "HH:MM", "H:MM:SS",
// "HH:MM:SS". Nothing for any other text or a time that does not exist.
std::optional<TDateTime> parseTimeOfDay(QStringView text);

} // namespace traxel
