#include "common/TextForms.h"

#include <gtest/gtest.h>
#include <limits>

namespace traxel {
namespace {

TEST(NumberText, ZeroPoundPoundRoundsHalfAwayFromZeroAtFifteenDigits) {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const struct {
        double value;
        const char* russianText;
        const char* englishText;
    } cases[] = {
        {0.125, "0,13", "0.13"},    // exactly half in binary
        {2.675, "2,68", "2.68"},    // 2.67499999... in binary, meant as 2.675
        {3.0, "3", "3"},            // no separator without decimals
        {2.5, "2,5", "2.5"},        // no trailing zero
        {-0.125, "-0,13", "-0.13"}, // away from zero on the negative side too
        {-0.004, "0", "0"},         // never "-0"
        {0.995, "1", "1"},          // carries into the integer part
        {99.995, "100", "100"},
        {1.005, "1,01", "1.01"},
        {0.1 + 0.2, "0,3", "0.3"},
        {1234567.891, "1234567,89", "1234567.89"}, // no group separators
        {1e-20, "0", "0"},
        {123456789012345678.0, "123456789012346000", "123456789012346000"},
        {std::numeric_limits<double>::infinity(), "∞", "∞"}, // never "inf"
        {-std::numeric_limits<double>::infinity(), "-∞", "-∞"},
        {std::numeric_limits<double>::quiet_NaN(), "не число", "не число"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numberText(c.value, russian), QString::fromUtf8(c.russianText)) << c.value;
        EXPECT_EQ(numberText(c.value, english), QString::fromUtf8(c.englishText)) << c.value;
    }
}

TEST(NumberText, FollowsTheDefaultLocale) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(numberText(0.125), QStringLiteral("0,13"));
    QLocale::setDefault(saved);
}

TEST(DateAndTimeText, ShortDateAndLongTime) {
    const struct {
        TDateTime value;
        const char* date;
        const char* time;
    } cases[] = {
        {encodeDate(2026, 12, 1) + encodeTime(8, 0), "01.12.2026", "8:00:00"},
        {encodeDate(1999, 1, 31) + encodeTime(23, 59), "31.01.1999", "23:59:00"},
        {encodeDate(2000, 2, 29), "29.02.2000", "0:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shortDateText(c.value), QLatin1String(c.date));
        EXPECT_EQ(longTimeText(c.value), QLatin1String(c.time));
    }
    EXPECT_EQ(longTimeText(7, 5, 3), QStringLiteral("7:05:03"));
}

} // namespace
} // namespace traxel
