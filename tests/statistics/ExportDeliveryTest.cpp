#include "statistics/ExportDelivery.h"

#include "statistics/WorkbookPlace.h"
#include "support/ScriptedPrompts.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace traxel::test {
namespace {

const QString exception = QStringLiteral("Исключение");

ExportOutcome outcomeWithTwoSheets() {
    ExportOutcome outcome;
    outcome.workbook.sheet(1).setName(QStringLiteral("01.12.2026"));
    outcome.workbook.addSheet().setName(QStringLiteral("02.12.2026"));
    return outcome;
}

class ExportDeliveryTest : public ::testing::Test {
protected:
    DeliveredWorkbook deliver(const ExportOutcome& outcome) {
        return deliverWorkbook(outcome.workbook, {dir.path(), nullptr, {}});
    }
    QTemporaryDir dir;
    ScriptedPrompts prompts;
};

TEST_F(ExportDeliveryTest, ASheetThatFailedIsNeverAnnouncedAsExported) {
    ExportOutcome outcome = outcomeWithTwoSheets();
    outcome.generateSheet(2, QStringLiteral("Процедура A"),
                          [] { throw AppError(QStringLiteral("диск")); });
    const DeliveredWorkbook delivered = deliver(outcome);
    ASSERT_FALSE(delivered.path.isEmpty());
    EXPECT_FALSE(delivered.opened);
    tellExportOutcome(outcome, delivered, prompts);
    const auto& shown = prompts.messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Процедура A"));
    EXPECT_EQ(shown[0].caption, exception);
    EXPECT_EQ(shown[0].icon, MessageIcon::None);
    EXPECT_EQ(shown[0].detail, QStringLiteral("диск"));
    EXPECT_NE(shown[1].text, exportSucceededText);
    EXPECT_TRUE(shown[1].text.contains(QStringLiteral("02.12.2026")));
    EXPECT_TRUE(shown[1].detail.contains(QDir::toNativeSeparators(delivered.path)));
}

TEST_F(ExportDeliveryTest, ARunThatStoppedShowsItsOwnBoxAndTheFile) {
    ExportOutcome outcome = outcomeWithTwoSheets();
    outcome.run(QStringLiteral("Процедура B))"), [] { throw AppError(QStringLiteral("сбой")); });
    const DeliveredWorkbook delivered = deliver(outcome);
    tellExportOutcome(outcome, delivered, prompts);
    ASSERT_EQ(prompts.messages().size(), 1u);
    const auto& box = prompts.messages()[0];
    EXPECT_EQ(box.text, QStringLiteral("Процедура B))"));
    EXPECT_EQ(box.caption, exception);
    EXPECT_EQ(box.icon, MessageIcon::Error);
    EXPECT_TRUE(box.detail.contains(QStringLiteral("сбой")));
    EXPECT_TRUE(box.detail.contains(QDir::toNativeSeparators(delivered.path)));
}

TEST_F(ExportDeliveryTest, AWholeExportEndsWithTheSuccessBox) {
    const ExportOutcome outcome = outcomeWithTwoSheets();
    DeliveredWorkbook delivered = deliver(outcome);
    delivered.opened = true;
    tellExportOutcome(outcome, delivered, prompts);
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, exportSucceededText);
    EXPECT_EQ(prompts.messages()[0].caption, QStringLiteral(" Сообщение "));
    EXPECT_EQ(prompts.messages()[0].detail,
              QStringLiteral("Файл: ") + QDir::toNativeSeparators(delivered.path));
    // with "Открыть папку" for the file's folder
    EXPECT_EQ(prompts.messages()[0].file, delivered.path);
}

// The five kinds of workbook of one job, written in the same second, have names of their
// own.
TEST_F(ExportDeliveryTest, AFileNameTellsTheKindAndTheJob) {
    const struct {
        ExportKind kind;
        std::optional<long long> job;
        const char* name;
    } cases[] = {
        {ExportKind::Table, 100, "Traxel-Таблица-100-20261201-093005.xlsx"},
        {ExportKind::BusyHourEveryDay, 100, "Traxel-ЧНН-100-20261201-093005.xlsx"},
        {ExportKind::BusyHourWholePeriod, 100, "Traxel-ЧНН_период-100-20261201-093005.xlsx"},
        {ExportKind::Bothway, 100, "Traxel-ЧНН_двунапр-100-20261201-093005.xlsx"},
        {ExportKind::Dimensioning, 4097, "Traxel-Расчёт_СЛ-4097-20261201-093005.xlsx"},
        {ExportKind::Table, std::nullopt, "Traxel-Таблица-20261201-093005.xlsx"},
    };
    const QDateTime now(QDate(2026, 12, 1), QTime(9, 30, 5));
    for (const auto& c : cases) {
        const DeliveredWorkbook delivered = deliverWorkbook(
            outcomeWithTwoSheets().workbook, {dir.path(), nullptr, [&] { return now; }}, {},
            workbookSubject(c.kind, c.job));
        EXPECT_EQ(QFileInfo(delivered.path).fileName(), QString::fromUtf8(c.name));
    }
}

// A new account has no documents folder: it is made, with its parents.
TEST_F(ExportDeliveryTest, AMissingFolderIsMade) {
    const QString folder = dir.filePath(QStringLiteral("home/Documents"));
    const DeliveredWorkbook delivered =
        deliverWorkbook(outcomeWithTwoSheets().workbook, {folder, nullptr, {}});
    EXPECT_TRUE(delivered.writeError.isEmpty()) << delivered.writeError.toStdString();
    EXPECT_EQ(QFileInfo(delivered.path).absolutePath(), QDir(folder).absolutePath());
    EXPECT_TRUE(QFileInfo(delivered.path).isFile());
}

// Without a program that opened it, the box says where the workbook lies and that no
// spreadsheet program is there, not how to close one.
TEST_F(ExportDeliveryTest, AWorkbookNoProgramOpenedIsNamedWithItsFolder) {
    const ExportOutcome outcome = outcomeWithTwoSheets();
    const DeliveredWorkbook delivered = deliver(outcome);
    ASSERT_FALSE(delivered.opened);
    tellExportOutcome(outcome, delivered, prompts);
    ASSERT_EQ(prompts.messages().size(), 1u);
    const auto& box = prompts.messages()[0];
    EXPECT_EQ(box.text, exportWrittenNotOpenedText);
    EXPECT_FALSE(box.text.contains(QStringLiteral("Excel")));
    EXPECT_TRUE(box.detail.contains(QDir::toNativeSeparators(delivered.path)));
    EXPECT_TRUE(
        box.detail.contains(QStringLiteral("Программа для работы с таблицами не установлена")));
}

} // namespace
} // namespace traxel::test
