#include "graphs/ChartNaming.h"

#include <gtest/gtest.h>

namespace traxel {
namespace {

TEST(ChartNamingTest, TheHeadingAndTheFileNameSayJobExchangeAndDays) {
    const TDateTime first = encodeDate(2026, 12, 1), last = encodeDate(2026, 12, 3);
    struct Case {
        ChartSubject subject;
        QString shown;
        QString heading, fileName;
    } const cases[] = {
        {{{100}, QStringLiteral("MSK"), QStringLiteral("7"), true, first, last},
         QStringLiteral("100(OG)"),
         QStringLiteral("Задание SEQ 100, АТС MSK, 01.12.2026 – 03.12.2026"),
         QStringLiteral("Traxel-100(OG)-100-20261201-20261203.pdf")},
        // One day, an exchange without a name, a title with blanks and a slash.
        {{{12}, QString(), QStringLiteral("7"), true, first + 0.5, first + 0.75},
         QStringLiteral("Занятость на 1 СЛ / ЮГ"),
         QStringLiteral("Задание SEQ 12, MSTID 7, 01.12.2026"),
         QStringLiteral("Traxel-Занятость_на_1_СЛ_ЮГ-12-20261201.pdf")},
        // Several jobs of a report; a title that is only dots and blanks is left out.
        {{{1, 2}, QString(), QStringLiteral("7"), true, first, last},
         QStringLiteral(" .. "),
         QStringLiteral("Задания SEQ 1, 2, MSTID 7, 01.12.2026 – 03.12.2026"),
         QStringLiteral("Traxel-1+2-20261201-20261203.pdf")},
        // Nothing shown.
        {{}, QString(), QString(), QStringLiteral("Traxel.pdf")},
    };
    for (const Case& t : cases) {
        EXPECT_EQ(chartHeading(t.subject), t.heading);
        EXPECT_EQ(chartFileName(t.subject, t.shown, QStringLiteral("pdf")), t.fileName);
    }
}

} // namespace
} // namespace traxel
