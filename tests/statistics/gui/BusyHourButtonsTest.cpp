#include "StatisticsDatabase.h"
#include "statistics/WorkbookPlace.h"
#include "statistics/gui/FrmSTable.h"
#include "support/RecordingProgress.h"
#include "support/ScriptedPrompts.h"
#include "ui/Hints.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace traxel::test {
namespace {

class NoViewer : public WorkbookViewer {
public:
    bool open(const QString&) override { return true; }
};

// The busy-hour tab's button in both modes and the bothway tab's button write their
// workbooks and end with the success box, the progress window closed.
TEST(BusyHourButtons, EachWritesItsWorkbook) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    StatisticsDatabase db;
    const int job = db.job(5, dec(1));
    db.name(20, QStringLiteral("A"), 30);
    db.name(21, QStringLiteral("A"), 30);
    const int og = db.object(job, 20, false);
    const int inc = db.object(job, 21, true);
    for (int day = 1; day <= 2; ++day) {
        const int period = db.period(job, dec(day));
        db.counters(false, period, og, 9, 0, 60);
        db.counters(true, period, inc, 10, 0, 60);
    }
    db.closeTables();
    ScriptedPrompts prompts;
    RecordingProgress progress;
    HintRouter hints;
    NoViewer viewer;
    int second = 0;
    TfrmSTable window(db.dm(), prompts, progress, hints,
                      WorkbookDestination{db.workbookFolder(), &viewer, [&second] {
                                              return QDateTime(QDate(2026, 12, 24),
                                                               QTime(7, 0, second++));
                                          }});
    window.show();
    window.FormActivate();
    window.cbDateTo->setCurrentIndex(1);

    window.pgctrlConvertionOption->setCurrentIndex(1);
    window.btnBHForED->click();
    TfrmSTable::setItemIndex(window.rgBHForEDMode, 1);
    window.btnBHForED->click();
    window.pgctrlConvertionOption->setCurrentIndex(2);
    window.btnBHSCreateTable->click();

    EXPECT_EQ(QDir(db.workbookFolder()).entryList({QStringLiteral("*.xlsx")}, QDir::Files).size(),
              3);
    ASSERT_EQ(prompts.messages().size(), 3u);
    for (const auto& box : prompts.messages())
        EXPECT_EQ(box.caption, QStringLiteral(" Сообщение ")) << box.text.toStdString();
    EXPECT_TRUE(progress.texts().contains(QStringLiteral("Формирование таблицы MS Excel...")));
    EXPECT_FALSE(progress.shown());
    window.reject();
    QLocale::setDefault(saved);
}

} // namespace
} // namespace traxel::test
