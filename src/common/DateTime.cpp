#include "common/DateTime.h"

#include "common/Errors.h"

#include <cmath>

namespace traxel {

namespace {

constexpr int secondsPerDay = 86400;

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long long daysFromCivil(int y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy =
        (153 * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

CalendarDate civilFromDays(long long z) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(y + (m <= 2 ? 1 : 0)), static_cast<int>(m), static_cast<int>(d)};
}

constexpr long long unixEpochSerial = 25569; // 1970-01-01 in days since 1899-12-30

// The last `digits` decimal digits of a non-negative value, with leading zeros.
void putDigits(char* at, int value, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

bool isLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int twoDigits(QStringView s, qsizetype at) {
    const QChar a = s[at], b = s[at + 1];
    if (!a.isDigit() || !b.isDigit())
        return -1;
    return (a.unicode() - u'0') * 10 + (b.unicode() - u'0');
}

} // namespace

bool isValidDate(int year, int month, int day) {
    static constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    const int limit = monthDays[month - 1] + (month == 2 && isLeap(year) ? 1 : 0);
    return day <= limit;
}

bool isValidTime(int hour, int minute, int second) {
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

TDateTime encodeDate(int year, int month, int day) {
    if (!isValidDate(year, month, day))
        throw EConvertError(QStringLiteral("Неверная дата: год %1, месяц %2, день %3")
                                .arg(year)
                                .arg(month)
                                .arg(day));
    return static_cast<double>(daysFromCivil(year, month, day) + unixEpochSerial);
}

TDateTime encodeTime(int hour, int minute, int second) {
    if (!isValidTime(hour, minute, second))
        throw EConvertError(
            QStringLiteral("Неверное время: %1 ч %2 мин %3 с").arg(hour).arg(minute).arg(second));
    return static_cast<double>(hour * 3600 + minute * 60 + second) / secondsPerDay;
}

CalendarDate decodeDate(TDateTime value) {
    return civilFromDays(static_cast<long long>(std::floor(value)) - unixEpochSerial);
}

TimeOfDay decodeTime(TDateTime value) {
    const double fraction = value - std::floor(value);
    long long seconds = std::llround(fraction * secondsPerDay);
    if (seconds >= secondsPerDay)
        seconds = secondsPerDay - 1;
    const int s = static_cast<int>(seconds);
    return {s / 3600, s / 60 % 60, s % 60};
}

void writeStoredDate(TDateTime value, char* out) {
    const CalendarDate d = decodeDate(value);
    putDigits(out, d.year, 4);
    out[4] = '-';
    putDigits(out + 5, d.month, 2);
    out[7] = '-';
    putDigits(out + 8, d.day, 2);
}

void writeStoredTime(TDateTime value, char* out) {
    const TimeOfDay t = decodeTime(value);
    putDigits(out, t.hour, 2);
    out[2] = ':';
    putDigits(out + 3, t.minute, 2);
    out[5] = ':';
    putDigits(out + 6, t.second, 2);
}

QString toStoredDate(TDateTime value) {
    char text[storedDateLength];
    writeStoredDate(value, text);
    return QString::fromLatin1(text, storedDateLength);
}

QString toStoredTime(TDateTime value) {
    char text[storedTimeLength];
    writeStoredTime(value, text);
    return QString::fromLatin1(text, storedTimeLength);
}

QString toHourMinute(TDateTime value) {
    const TimeOfDay t = decodeTime(value);
    return QStringLiteral("%1:%2")
        .arg(t.hour, 2, 10, QChar(u'0'))
        .arg(t.minute, 2, 10, QChar(u'0'));
}

std::optional<TDateTime> parseStoredDate(QStringView text) {
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    const int hi = twoDigits(text, 0), lo = twoDigits(text, 2);
    const int month = twoDigits(text, 5), day = twoDigits(text, 8);
    if (hi < 0 || lo < 0 || month < 0 || day < 0 || !isValidDate(hi * 100 + lo, month, day))
        return std::nullopt;
    return encodeDate(hi * 100 + lo, month, day);
}

std::optional<TDateTime> parseTimeOfDay(QStringView text) {
    // Accept a one-digit hour by reading it as if it had its leading zero.
    QString padded = text.toString();
    if (padded.size() >= 2 && padded[1] == u':')
        padded.prepend(QChar(u'0'));
    const QStringView t(padded);
    if ((t.size() != 5 && t.size() != 8) || t[2] != u':' || (t.size() == 8 && t[5] != u':'))
        return std::nullopt;
    const int h = twoDigits(t, 0), m = twoDigits(t, 3);
    const int s = t.size() == 8 ? twoDigits(t, 6) : 0;
    if (h < 0 || m < 0 || s < 0 || !isValidTime(h, m, s))
        return std::nullopt;
    return encodeTime(h, m, s);
}

} // namespace traxel
