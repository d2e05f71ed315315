#include "ShellFixture.h"
#include "graphs/SeriesPalette.h"
#include "intake/OpenedReport.h"
#include "shell/FrmAbout.h"
#include "shell/FrmGetMeaFromFile.h"
#include "shell/FrmMain.h"
#include "ui/Cursors.h"
#include "ui/FrmGauge.h"
#include "ui/HelpWindow.h"
#include "ui/Pictures.h"
#include "ui/WidgetPrompts.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

namespace traxel::test {
namespace {

using WindowsTest = ShellFixture;

TEST(VersionText, WritesTheFourNumbersAsThePackageDoes) {
    EXPECT_EQ(versionText(2, 0, 3, 9), QStringLiteral("Версия 2.0.3.9"));
    EXPECT_EQ(versionText(2, 1, 10, 3), QStringLiteral("Версия 2.1.10.3"));
    EXPECT_EQ(programVersionText(), QStringLiteral("Версия 2.0.3.9"));
}

TEST(BuildTimeText, UsesTheLongTimeFormWithoutLeadingZeroOrZone) {
    const QDateTime modified(QDate(2026, 12, 5), QTime(8, 4, 9));
    const QString text = buildTimeText(modified);
    EXPECT_TRUE(text.endsWith(QStringLiteral(" 8:04:09"))) << text.toStdString();
    EXPECT_TRUE(text.startsWith(QLocale::system().toString(modified.date(), QLocale::ShortFormat)));
    EXPECT_FALSE(programBuildTimeText().isEmpty());
}

TEST_F(WindowsTest, GaugeShowsTheSecondOperationsValuesAndKeepsAPositionBeyondItsRange) {
    TfrmGauge& window = shell_->frmGauge();
    Progress& gauge = window.progress();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Работаем...."));
    EXPECT_EQ(window.size(), QSize(258, 83));
    EXPECT_EQ(
        window.Label1->text(),
        QStringLiteral("  0%                             50%                           100% "));
    EXPECT_EQ(window.ProgressBar->minimum(), 0);
    EXPECT_EQ(gauge.range(), 100);
    EXPECT_FALSE(window.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                                         Qt::WindowMaximizeButtonHint));

    gauge.setRange(3);
    gauge.setPosition(0);
    gauge.setStatusText(QStringLiteral("первая"));
    gauge.show();
    gauge.setPosition(4); // a reader may step one past its block count
    EXPECT_EQ(gauge.position(), 4);
    gauge.step();
    EXPECT_EQ(gauge.position(), 5);
    EXPECT_EQ(window.ProgressBar->value(), 3);
    // The window's own close is the toolkit's: a close request that the window refuses,
    // since only the operation that showed it hides it.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    gauge.close();
    EXPECT_FALSE(window.isVisible());

    gauge.setRange(7);
    gauge.setPosition(1);
    gauge.setStatusText(QStringLiteral("вторая"));
    gauge.show();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.ProgressBar->maximum(), 7);
    EXPECT_EQ(window.ProgressBar->value(), 1);
    EXPECT_EQ(window.statusText(), QStringLiteral("вторая"));
    gauge.close();
}

// A step with nothing to do (no incoming rows to delete, an empty names table) sets a
// range of 0: the bar then stands empty; the toolkit's bar would run a busy animation.
TEST_F(WindowsTest, GaugeWithAnEmptyRangeShowsAnEmptyBar) {
    TfrmGauge& window = shell_->frmGauge();
    Progress& gauge = window.progress();
    gauge.setRange(0);
    gauge.setPosition(0);
    gauge.show();
    EXPECT_EQ(gauge.range(), 0);
    EXPECT_FALSE(window.ProgressBar->minimum() == 0 && window.ProgressBar->maximum() == 0);
    EXPECT_EQ(window.ProgressBar->value(), window.ProgressBar->minimum());
    gauge.step();
    EXPECT_EQ(gauge.position(), 1);
    EXPECT_EQ(window.ProgressBar->value(), window.ProgressBar->minimum());
    gauge.setRange(gauge.range() + 4); // as the save adds its rows to the range
    EXPECT_EQ(gauge.range(), 4);
    EXPECT_EQ(window.ProgressBar->maximum(), 4);
    EXPECT_EQ(window.ProgressBar->value(), 1);
    gauge.close();
}

TEST_F(WindowsTest, AboutBoxShowsTheTextsOfEachShowing) {
    TfrmAbout& about = shell_->frmAbout();
    EXPECT_EQ(about.windowTitle(), QStringLiteral("О  Traxel"));
    EXPECT_EQ(about.btnOK->text(), QStringLiteral("\u041e\u041a")); // Cyrillic О and К
    EXPECT_TRUE(about.btnOK->isDefault());
    EXPECT_EQ(about.Image1->pixmap().size(), QSize(249, 97));
    const VersionTexts program = programVersionTexts();
    const VersionTexts given{QStringLiteral("Версия A"), QStringLiteral("A 8:00:00")};
    TfrmAbout other(given, &shell_->frmMain());
    for (TfrmAbout* box : {&about, &other, &other}) {
        const VersionTexts& expected = box == &about ? program : given;
        // Whatever the labels held before, each showing puts the texts in.
        box->Label1->setText(QStringLiteral("old"));
        box->Label5->setText(QStringLiteral("old"));
        QString seen1;
        QString seen5;
        whenModal(*box, [&] {
            seen1 = box->Label1->text();
            seen5 = box->Label5->text();
            box->btnOK->click();
        });
        box->exec();
        EXPECT_EQ(seen1, expected.VersionText);
        EXPECT_EQ(seen5, expected.BuildTimeText);
    }
}

TEST_F(WindowsTest, WhatNextDialogTextsAndButtons) {
    TfrmGetMeaFromFile& dialog = shell_->frmGetMeaFromFile();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral(" Файл обработан. Что дальше?"));
    EXPECT_EQ(dialog.GroupBox1->title(), QStringLiteral(" TrunkGroup Report "));
    QStringList lines;
    for (const QLabel* label : dialog.GroupBox1->findChildren<QLabel*>())
        lines << label->text();
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("Файл:"),
                           QStringLiteral("был успешно обработан, теперь можно либо поместить"),
                           QStringLiteral("полченную информацию в базу данных, либо посмотреть"),
                           QStringLiteral("данные из файла в графическом виде.")}));
    EXPECT_TRUE(dialog.edtFileName->isReadOnly());
    EXPECT_FALSE(dialog.edtFileName->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(dialog.btnGraphics->isDefault());
    EXPECT_TRUE(dialog.btnGraphics->isEnabled()); // the graph window exists
    EXPECT_EQ(dialog.btnGraphics->toolTip(),
              QStringLiteral("Просмотр обработанных данных в графическом виде"));
    EXPECT_EQ(dialog.btnSaveToDB->toolTip(),
              QStringLiteral("Сохранить обработанные данные в базе данных"));
    EXPECT_EQ(dialog.btnGraphics->nextInFocusChain(), dialog.btnSaveToDB);

    // The graph window gets the report and the colour counter the dialog was given.
    OpenedReport report(path(QStringLiteral("r.mea")));
    M_My_Palette SeriesColourIndex(-1);
    std::vector<std::pair<const OpenedReport*, const M_My_Palette*>> graphs;
    dialog.setShowGraphsFromMemory(
        [&](OpenedReport& r, M_My_Palette& p) { graphs.emplace_back(&r, &p); });
    EXPECT_TRUE(dialog.btnGraphics->isEnabled());
    whenModal(dialog, [&] {
        EXPECT_EQ(dialog.edtFileName->text(), report.fileName());
        dialog.btnGraphics->click();
        dialog.btnClose->click();
    });
    dialog.showReport(report, SeriesColourIndex);
    ASSERT_EQ(graphs.size(), 1u);
    EXPECT_EQ(graphs[0].first, &report);
    EXPECT_EQ(graphs[0].second, &SeriesColourIndex);
    dialog.btnGraphics->click(); // no report offered once closed: nothing to chart
    EXPECT_EQ(graphs.size(), 1u);
    dialog.setShowGraphsFromMemory({});
}

TEST_F(WindowsTest, EnterPressesTheFocusedButtonOfTheMainWindowsDialogs) {
    TfrmGetMeaFromFile& whatNext = shell_->frmGetMeaFromFile();
    TfrmAbout& about = shell_->frmAbout();
    const struct {
        QDialog* dialog;
        QPushButton* button;
        const char* outcome;
    } cases[] = {
        {&whatNext, whatNext.btnHelp, "help 70"},
        {&whatNext, whatNext.btnClose, "closed"},
        {&about, about.btnOK, "closed"},
    };
    for (const auto& c : cases) {
        c.dialog->show();
        const std::size_t helps = prompts_.helpShown().size();
        c.button->setFocus();
        QTest::keyClick(c.button, Qt::Key_Return);
        std::string outcome = "nothing";
        if (!c.dialog->isVisible())
            outcome = "closed";
        else if (prompts_.helpShown().size() > helps)
            outcome = "help " + std::to_string(prompts_.helpShown().back());
        EXPECT_EQ(outcome, c.outcome) << c.button->text().toStdString();
        c.dialog->hide();
    }
}

TEST_F(WindowsTest, FileNameTooltipOnlyWhenTheNameDoesNotFit) {
    TfrmGetMeaFromFile& dialog = shell_->frmGetMeaFromFile();
    dialog.show();
    const struct {
        QString name;
        bool fits;
    } cases[] = {
        {QStringLiteral("/r.mea"), true},
        {QStringLiteral("/home/engineer/") + QString(80, QChar(u'x')) + QStringLiteral(".mea"),
         false},
        {QString(), true},
    };
    for (const auto& c : cases) {
        dialog.edtFileName->setText(c.name);
        EXPECT_EQ(dialog.edtFileNameToolTip(), c.fits ? QString() : c.name) << c.name.toStdString();
    }
    // Just beyond the edge: as many characters as fill the field, then one more.
    QString name;
    while (dialog.edtFileNameToolTip().isEmpty()) {
        name += QChar(u'm');
        dialog.edtFileName->setText(name);
        ASSERT_LT(name.size(), 1000);
    }
    dialog.edtFileName->setText(name.chopped(1));
    EXPECT_TRUE(dialog.edtFileNameToolTip().isEmpty());

    // What the pointer resting on the field brings up.
    for (const auto& c : cases) {
        dialog.edtFileName->setText(c.name);
        QToolTip::hideText(); // fades out a moment later
        ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
        const QPoint inside(5, 5);
        QHelpEvent rest(QEvent::ToolTip, inside, dialog.edtFileName->mapToGlobal(inside));
        QApplication::sendEvent(dialog.edtFileName, &rest);
        EXPECT_EQ(QToolTip::isVisible(), !c.fits) << c.name.toStdString();
        if (!c.fits) {
            EXPECT_EQ(QToolTip::text(), c.name);
        }
    }
    QToolTip::hideText();
    dialog.hide();
}

TEST(HelpPages, EveryTopicAndEveryLinkHasAPage) {
    const auto pageOf = [](const QUrl& url) {
        QFile page(QStringLiteral(":") + url.path());
        EXPECT_TRUE(page.open(QIODevice::ReadOnly)) << url.toString().toStdString();
        return QString::fromUtf8(page.readAll());
    };
    QStringList pages{HelpWindow::contentsUrl().toString()};
    for (int topic : HelpWindow::topics())
        pages << HelpWindow::topicUrl(topic).toString();
    EXPECT_EQ(HelpWindow::topicUrl(11), HelpWindow::contentsUrl());
    static const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)"));
    for (const QString& url : pages) {
        const QString html = pageOf(QUrl(url));
        QTextDocument document;
        document.setHtml(html);
        EXPECT_FALSE(document.metaInformation(QTextDocument::DocumentTitle).isEmpty())
            << url.toStdString();
        EXPECT_GT(document.toPlainText().size(), 200) << url.toStdString();
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(QFile::exists(QStringLiteral(":/help/") + target))
                << url.toStdString() << " -> " << target.toStdString();
        }
    }
}

TEST(Cursors, FourShapesOfThirtyTwoPixelsWithTheirHotSpots) {
    const CursorShapes cursors;
    const struct {
        int number;
        QPoint hotSpot;
    } shapes[] = {
        {crHand, {7, 16}}, {crHandGrab, {7, 16}}, {crPlus, {14, 14}}, {crMinus, {14, 14}}};
    for (const auto& shape : shapes) {
        ASSERT_TRUE(cursors.registered(shape.number)) << shape.number;
        const QCursor cursor = cursors.shape(shape.number);
        EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32));
        EXPECT_EQ(cursor.hotSpot(), shape.hotSpot);
        // Black and white only, and something under the hot spot.
        const QImage image = cursor.pixmap().toImage();
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) == 0)
                    continue;
                EXPECT_TRUE(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255));
            }
        EXPECT_NE(qAlpha(image.pixel(shape.hotSpot)), 0) << shape.number;
    }
    EXPECT_FALSE(cursors.registered(5));
    EXPECT_EQ(cursors.shape(5).shape(), Qt::ArrowCursor);
}

TEST(ImageListPictures, SevenDistinctPictures) {
    QList<QImage> seen;
    for (int i = 0; i < ImageList::count; ++i) {
        const QImage picture = ImageList::pixmap(i, 16).toImage();
        EXPECT_FALSE(seen.contains(picture)) << i;
        seen << picture;
    }
}

TEST(FileFilter, BecomesTheToolkitsFormWithPatternsThatReallyApply) {
    const struct {
        QString windowsForm;
        QString qtForm;
    } cases[] = {
        {QStringLiteral(
             "Traxel Files from S-12 (*.mea)|*.mea|.fil - files|*.fil|All files (*.*)|*.*"),
         QStringLiteral("Traxel Files from S-12 (*.mea);;.fil - files (*.fil);;All files (*)")},
        {QStringLiteral("Files from S-12 (*.s12)|*.s12|All files (*.*)|*.*"),
         QStringLiteral("Files from S-12 (*.s12);;All files (*)")},
        {QStringLiteral("Reports|*.mea;*.fil"), QStringLiteral("Reports (*.mea *.fil)")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toQtFileFilter(c.windowsForm), c.qtForm);
}

} // namespace
} // namespace traxel::test
