// The program's texts keep a few spellings that look like slips: a misspelt word, double
// blanks, Latin letters among Cyrillic ones. Users and their scripts know the texts as
// they are, so each stays; docs/ARCHITECTURE.md lists them with the tests that pin them.
// Here the look-alike letters are written by their code points, so that retyping a text
// cannot change one unnoticed.
#include "common/DateTime.h"
#include "common/Errors.h"
#include "intake/TkgMnemLookup.h"
#include "maintenance/Deletion.h"
#include "statistics/StatisticsLists.h"

#include <gtest/gtest.h>

namespace traxel::test {
namespace {

TEST(KeptTexts, LookAlikeLettersAndBlanksStayAsTheProgramShowsThem) {
    const TDateTime day = encodeDate(2026, 12, 1);
    const StoredRecordingPeriod period{1, day, encodeTime(0, 0), encodeTime(23, 59)};
    const struct {
        const char* what;
        QString text;
        QString kept;  // the spelling the text keeps
        QString fixed; // what a "fix" would make of it
    } cases[] = {
        {"Ощибка with щ in the read error", EReadError::text(),
         QStringLiteral("\u041e\u0449\u0438\u0431\u043a\u0430"),
         QStringLiteral("\u041e\u0448\u0438\u0431\u043a\u0430")},
        {"two blanks after the mnemonic file's name", tkgMnemCannotOpenText(QStringLiteral("/r")),
         QStringLiteral("160.s12,  \u0441\u043e\u0434"),
         QStringLiteral("160.s12, \u0441\u043e\u0434")},
        {"two blanks after лежит", tkgMnemCannotOpenText(QStringLiteral("/r")),
         QStringLiteral("\u043b\u0435\u0436\u0438\u0442  \u044d"),
         QStringLiteral("\u043b\u0435\u0436\u0438\u0442 \u044d")},
        {"two blanks in the period lists' items", periodFromText(period),
         QStringLiteral("01.12.2026  0:00:00"), QStringLiteral("01.12.2026 0:00:00")},
        {"two blanks in the period lists' end items", periodToText(period),
         QStringLiteral("01.12.2026  23:59:00"), QStringLiteral("01.12.2026 23:59:00")},
        {"Latin c before the times of a recording period to delete",
         recordingPeriodDeletionQuestion(day, period.startRecTime, period.endRecTime),
         QStringLiteral("2026   c 0:00:00"), QStringLiteral("\u0441 0:00:00")},
        {"Cyrillic с before SEQNBR", jobDeletionQuestion(12, day), QStringLiteral("\u0441 SEQNBR"),
         QStringLiteral("c SEQNBR")},
        {"Latin K twice in the bothway list's last parameter", bothwayParameterNames().back(),
         QStringLiteral("K\u0432\u0445+K\u0438\u0441\u0445"), QStringLiteral("\u041a\u0432\u0445")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.text.contains(c.kept)) << c.text.toStdString();
        EXPECT_FALSE(c.text.contains(c.fixed)) << c.text.toStdString();
    }
}

} // namespace
} // namespace traxel::test
