#include "common/TextForms.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace traxel {

QString shortDateText(TDateTime value) {
    const CalendarDate d = decodeDate(value);
    return QStringLiteral("%1.%2.%3")
        .arg(d.day, 2, 10, QChar(u'0'))
        .arg(d.month, 2, 10, QChar(u'0'))
        .arg(d.year, 4, 10, QChar(u'0'));
}

QString longTimeText(int hour, int minute, int second) {
    return QStringLiteral("%1:%2:%3")
        .arg(hour)
        .arg(minute, 2, 10, QChar(u'0'))
        .arg(second, 2, 10, QChar(u'0'));
}

QString longTimeText(TDateTime value) {
    const TimeOfDay t = decodeTime(value);
    return longTimeText(t.hour, t.minute, t.second);
}

QString systemShortDateText(const QDate& date) {
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

QString roundedDecimalText(double value, int decimals) {
    // No spreadsheet holds these as numbers; a text that reads as what they are.
    if (std::isnan(value))
        return QStringLiteral("не число");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("∞") : QStringLiteral("-∞");
    // 15 significant digits as d.dddddddddddddde±x: the decimal value the user meant,
    // free of the binary representation's tail (2.675 is 2.67499999... in binary).
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    const std::string text(buffer);
    const std::size_t ePos = text.find('e');
    std::string digits;
    for (std::size_t i = 0; i < ePos; ++i)
        if (text[i] != '.')
            digits += text[i];
    const int exponent = std::atoi(text.c_str() + ePos + 1);

    // Place the digits on a fixed grid: intDigits before the point, `decimals` after.
    const int intDigits = exponent + 1; // may be 0 or negative for values below 1
    const int leadingZeros = intDigits < 1 ? 1 - intDigits : 0;
    const std::string full = std::string(leadingZeros, '0') + digits;
    const int pointAt = intDigits < 1 ? 1 : intDigits; // digits before the point in `full`
    const int keep = pointAt + decimals;
    std::string padded = full;
    if (static_cast<int>(padded.size()) < keep + 1)
        padded.append(keep + 1 - padded.size(), '0');
    std::string grid = padded.substr(0, keep); // integer digits and the kept decimals
    const bool roundUp = padded[keep] >= '5';
    if (roundUp) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (grid[i] == '9') {
                grid[i] = '0';
            } else {
                ++grid[i];
                break;
            }
        }
        if (i < 0)
            grid.insert(grid.begin(), '1');
    }
    const int intLength = static_cast<int>(grid.size()) - decimals;
    std::string integerPart = grid.substr(0, intLength);
    std::string fraction = grid.substr(intLength);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    const std::size_t firstNonZero = integerPart.find_first_not_of('0');
    integerPart = firstNonZero == std::string::npos ? "0" : integerPart.substr(firstNonZero);
    const bool isZero = integerPart == "0" && fraction.empty();
    std::string result = (value < 0 && !isZero ? "-" : "") + integerPart;
    if (!fraction.empty())
        result += "." + fraction;
    return QString::fromLatin1(result.c_str());
}

QString numberText(double value, const QLocale& locale) {
    QString text = roundedDecimalText(value, 2);
    const QString separator = locale.decimalPoint();
    text.replace(QChar(u'.'), separator);
    return text;
}

} // namespace traxel
