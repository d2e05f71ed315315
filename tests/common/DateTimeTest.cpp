#include "common/DateTime.h"

#include "common/Errors.h"

#include <gtest/gtest.h>

namespace traxel {
namespace {

TEST(DateTime, DatesRoundTripThroughTheStoredText) {
    const struct {
        int year, month, day;
        double serial;
        const char* text;
    } cases[] = {
        {1899, 12, 30, 0, "1899-12-30"},     {1900, 1, 1, 2, "1900-01-01"},
        {1970, 1, 1, 25569, "1970-01-01"},   {2000, 2, 29, 36585, "2000-02-29"},
        {2026, 12, 24, 46380, "2026-12-24"}, {9999, 12, 31, 2958465, "9999-12-31"},
        {1, 1, 1, -693593, "0001-01-01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TDateTime value = encodeDate(c.year, c.month, c.day);
        EXPECT_EQ(value, c.serial);
        EXPECT_EQ(toStoredDate(value), QString::fromUtf8(c.text));
        EXPECT_EQ(parseStoredDate(QString::fromUtf8(c.text)), value);
        EXPECT_EQ(decodeDate(value), (CalendarDate{c.year, c.month, c.day}));
    }
}

TEST(DateTime, TimesRoundTripExactly) {
    for (int h = 0; h < 24; ++h)
        for (int m = 0; m < 60; ++m) {
            const TDateTime value = encodeTime(h, m);
            const QString stored = toStoredTime(value);
            ASSERT_EQ(parseTimeOfDay(stored), value) << stored.toStdString();
            ASSERT_EQ(parseTimeOfDay(toHourMinute(value)), value);
            ASSERT_EQ(decodeTime(value), (TimeOfDay{h, m, 0}));
            // A date plus a time decodes to both parts.
            const TDateTime both = encodeDate(2026, 3, 29) + value;
            ASSERT_EQ(decodeTime(both), (TimeOfDay{h, m, 0}));
            ASSERT_EQ(decodeDate(both), (CalendarDate{2026, 3, 29}));
        }
    EXPECT_EQ(toStoredTime(encodeTime(23, 59, 59)), QStringLiteral("23:59:59"));
}

TEST(DateTime, TimeTexts) {
    const struct {
        const char* text;
        std::optional<TDateTime> value;
    } cases[] = {
        {"8:00:00", encodeTime(8, 0)},
        {"08:00:00", encodeTime(8, 0)},
        {"8:05", encodeTime(8, 5)},
        {"23:59", encodeTime(23, 59)},
        {"00:00:01", encodeTime(0, 0, 1)},
        {"24:00", std::nullopt},
        {"12:60", std::nullopt},
        {"12:00:60", std::nullopt},
        {"8:0", std::nullopt},
        {"", std::nullopt},
        {"ab:cd", std::nullopt},
        {"123:00", std::nullopt},
        {"12-00", std::nullopt},
        {"12:00:0", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseTimeOfDay(QString::fromUtf8(c.text)), c.value);
    }
}

TEST(DateTime, DateTexts) {
    const char* invalid[] = {"2026-13-01", "2026-02-29", "2026-11-31",
                             "0000-01-01", "2026-1-01",  "26-01-01",
                             "2026/01/01", "2026-01-00", ""};
    for (const char* text : invalid)
        EXPECT_EQ(parseStoredDate(QString::fromUtf8(text)), std::nullopt) << text;
    EXPECT_EQ(parseStoredDate(u"2024-02-29"), encodeDate(2024, 2, 29));
}

TEST(DateTime, InvalidValuesNameTheValue) {
    const struct {
        int a, b, c;
        bool isDate;
        const char* named;
    } cases[] = {
        {2026, 13, 1, true, "месяц 13"}, {2026, 2, 29, true, "день 29"},
        {0, 1, 1, true, "год 0"},        {2026, 4, 31, true, "день 31"},
        {24, 0, 0, false, "24 ч"},       {8, 60, 0, false, "60 мин"},
        {-1, 0, 0, false, "-1 ч"},       {8, 0, 60, false, "60 с"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        try {
            if (c.isDate)
                encodeDate(c.a, c.b, c.c);
            else
                encodeTime(c.a, c.b, c.c);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.named)))
                << error.message().toStdString();
        }
    }
}

} // namespace
} // namespace traxel
