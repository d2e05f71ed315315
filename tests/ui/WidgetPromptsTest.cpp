#include "ui/WidgetPrompts.h"

#include "ui/HelpWindow.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace traxel {
namespace {

const QString exportText = QStringLiteral(
    "Данные успешно экспортированы. Пожалуйста, прежде чем закрыть MS Excel, закройте Traxel.");

// Runs `act` on the next modal dialog of type Dialog once it is up.
template <class Dialog> void onModal(std::function<void(Dialog&)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(*dialog);
    });
    timer->start();
}

TEST(WidgetPrompts, MessageBoxesShowCaptionTextIconAndGiveTheAnswer) {
    WidgetPrompts prompts;
    const struct {
        MessageIcon icon;
        QMessageBox::Icon shown;
        MessageButtons buttons;
        QMessageBox::StandardButton pressed;
        MessageAnswer answer;
    } cases[] = {
        {MessageIcon::Exclamation, QMessageBox::Warning, MessageButtons::YesNo, QMessageBox::No,
         MessageAnswer::No},
        {MessageIcon::Question, QMessageBox::Question, MessageButtons::YesNo, QMessageBox::Yes,
         MessageAnswer::Yes},
        {MessageIcon::Error, QMessageBox::Critical, MessageButtons::Ok, QMessageBox::Ok,
         MessageAnswer::Ok},
        {MessageIcon::None, QMessageBox::NoIcon, MessageButtons::Ok, QMessageBox::Ok,
         MessageAnswer::Ok},
    };
    for (const auto& c : cases) {
        QString caption;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttonCount = 0;
        onModal<QMessageBox>([&](QMessageBox& box) {
            caption = box.windowTitle();
            text = box.text();
            icon = box.icon();
            buttonCount = static_cast<int>(box.buttons().size());
            box.button(c.pressed)->click();
        });
        const MessageAnswer answer =
            prompts.message(QStringLiteral("Текст  с двумя пробелами"), QStringLiteral("Заголовок"),
                            c.icon, c.buttons);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(caption, QStringLiteral("Заголовок"));
        EXPECT_EQ(text, QStringLiteral("Текст  с двумя пробелами"));
        EXPECT_EQ(icon, c.shown);
        EXPECT_EQ(buttonCount, c.buttons == MessageButtons::YesNo ? 2 : 1);
    }
}

// A message carries outside text (a file name, an engine's error): it is shown as it is,
// never taken for markup.
TEST(WidgetPrompts, MessageTextsThatLookLikeMarkupAreShownAsTheyAre) {
    WidgetPrompts prompts;
    for (const QString& text : {QStringLiteral("Невозможно открыть файл /tmp/<b>x</b>.mea"),
                                QStringLiteral("<p>near &lt;: syntax error</p>")}) {
        ASSERT_TRUE(Qt::mightBeRichText(text));
        Qt::TextFormat format = Qt::AutoText;
        QString shown;
        onModal<QMessageBox>([&](QMessageBox& box) {
            format = box.textFormat();
            shown = box.text();
            box.button(QMessageBox::Ok)->click();
        });
        prompts.message(text, QStringLiteral("Ощибка"), MessageIcon::Warning);
        EXPECT_EQ(format, Qt::PlainText) << text.toStdString();
        EXPECT_EQ(shown, text);
    }
}

// The closing box of an export: the path of the workbook stands whole on a line, and
// "Открыть папку" opens the folder that holds it; a plain message with a detail has only OK.
TEST(WidgetPrompts, AWrittenFileIsNamedWholeWithAButtonToItsFolder) {
    const QString path = QStringLiteral("/home/инженер/Документы/Статистика за декабрь/"
                                        "Traxel-ЧНН_двунапр-100-20261201-093005.xlsx");
    const struct {
        bool aboutFile;
        bool openFolder; // "Открыть папку" pressed, else OK
    } cases[] = {{true, true}, {true, false}, {false, false}};
    for (const auto& c : cases) {
        QStringList opened;
        WidgetPrompts prompts;
        prompts.setFolderOpener([&opened](const QString& folder) { opened << folder; });
        QStringList buttons;
        int labelWidth = 0;
        int pathWidth = 0;
        onModal<QMessageBox>([&](QMessageBox& box) {
            QAbstractButton* folder = nullptr;
            for (QAbstractButton* button : box.buttons()) {
                buttons << button->text();
                if (button->text() == QStringLiteral("Открыть папку"))
                    folder = button;
            }
            if (auto* label =
                    box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
                labelWidth = label->width();
                pathWidth = label->fontMetrics().horizontalAdvance(path);
            }
            (c.openFolder && folder ? folder : box.button(QMessageBox::Ok))->click();
        });
        const QString detail = QStringLiteral("Файл: ") + path;
        if (c.aboutFile)
            prompts.messageAboutFile(exportText, detail, path, QStringLiteral(" Сообщение "),
                                     MessageIcon::None);
        else
            prompts.messageWithDetail(exportText, detail, QStringLiteral(" Сообщение "),
                                      MessageIcon::None);
        if (c.aboutFile) {
            EXPECT_EQ(buttons.size(), 2);
            EXPECT_TRUE(buttons.contains(QStringLiteral("Открыть папку")));
            EXPECT_GE(labelWidth, pathWidth);
        } else {
            EXPECT_EQ(buttons.size(), 1);
        }
        EXPECT_EQ(opened,
                  c.openFolder
                      ? QStringList{QStringLiteral("/home/инженер/Документы/Статистика за декабрь")}
                      : QStringList{});
    }
}

TEST(WidgetPrompts, FileDialogAsRequestedWithAHelpButton) {
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("r.mea"));
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    int helpTopic = 0;
    WidgetPrompts prompts([&](int topic) { helpTopic = topic; });
    OpenFileRequest request;
    request.title = QStringLiteral(" Выбор файла");
    request.initialDir = dir.path();
    request.filter = QStringLiteral("Reports (*.mea)|*.mea|All files (*.*)|*.*");
    request.defaultExtension = QStringLiteral("s12");
    request.showHelp = true;
    request.helpContext = 10;

    for (const bool choose : {true, false}) {
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        QStringList filters;
        QString suffix;
        QString title;
        onModal<QFileDialog>([&](QFileDialog& dialog) {
            title = dialog.windowTitle();
            mode = dialog.fileMode();
            filters = dialog.nameFilters();
            suffix = dialog.defaultSuffix();
            QPushButton* help = nullptr;
            for (QPushButton* button :
                 dialog.findChild<QDialogButtonBox*>()->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("&Справка"))
                    help = button;
            ASSERT_NE(help, nullptr);
            help->click();
            if (choose) {
                dialog.selectFile(report);
                QMetaObject::invokeMethod(&dialog, "accept"); // as the Open button does
            } else {
                dialog.reject();
            }
        });
        const std::optional<QString> chosen = prompts.openFile(request);
        EXPECT_EQ(title, request.title);
        EXPECT_EQ(mode, QFileDialog::ExistingFile);
        EXPECT_EQ(filters, (QStringList{QStringLiteral("Reports (*.mea)"),
                                        QStringLiteral("All files (*)")}));
        EXPECT_EQ(suffix, QStringLiteral("s12"));
        EXPECT_EQ(helpTopic, 10);
        if (choose) {
            ASSERT_TRUE(chosen.has_value());
            EXPECT_EQ(*chosen, report);
        } else {
            EXPECT_FALSE(chosen.has_value());
        }
    }
}

// The dialog starts in the folder asked for, a name from the working folder ("DB") as
// well, and in the working folder when that folder is missing; the name field is empty.
TEST(WidgetPrompts, FileDialogStartsInItsFolderWithNothingTyped) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("DB")));
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString db = QDir(dir.path()).absoluteFilePath(QStringLiteral("DB"));
    const struct {
        QString initialDir;
        QString folder;
    } cases[] = {{QStringLiteral("DB"), db},
                 {db, db},
                 {QStringLiteral("missing"), QDir(dir.path()).absolutePath()}};
    WidgetPrompts prompts([](int) {});
    for (const auto& c : cases) {
        QString folder;
        QString nameField = QStringLiteral("(none)");
        onModal<QFileDialog>([&](QFileDialog& dialog) {
            folder = dialog.directory().absolutePath();
            if (const auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                nameField = name->text();
            dialog.reject();
        });
        OpenFileRequest request;
        request.initialDir = c.initialDir;
        EXPECT_FALSE(prompts.openFile(request).has_value());
        EXPECT_EQ(folder, c.folder) << c.initialDir.toStdString();
        EXPECT_EQ(nameField, QString()) << c.initialDir.toStdString();
    }
    QDir::setCurrent(before);
}

// Runs `act` once `dialog` is the modal window on top.
void whenOnTop(QDialog& dialog, std::function<void()> act) {
    auto* timer = new QTimer(&dialog);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, &dialog, act] {
        if (QApplication::activeModalWidget() != &dialog || !dialog.isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act();
    });
    timer->start();
}

// Help asked for from a modal dialog is lent to it, so that it can be used while the
// dialog blocks the other windows, and comes back when the dialog closes (to the modal
// dialog below, if any): the dialog's end never takes the help window with it.
TEST(WidgetPrompts, HelpFromAModalDialogOutlivesTheDialog) {
    HelpWindow help;
    WidgetPrompts prompts([&help](int topic) { help.showTopic(topic); });
    {
        QDialog outer;
        QWidget* lentTo = nullptr;
        QWidget* backTo = nullptr;
        whenOnTop(outer, [&] {
            auto inner = std::make_unique<QDialog>(&outer);
            whenOnTop(*inner, [&] {
                prompts.showHelp(70);
                lentTo = help.parentWidget();
                inner->reject();
            });
            inner->exec();
            const QWidget* innerWidget = inner.get();
            inner.reset();
            EXPECT_NE(help.parentWidget(), innerWidget);
            backTo = help.parentWidget();
            EXPECT_TRUE(help.isVisible());
            outer.reject();
        });
        outer.exec();
        EXPECT_NE(lentTo, nullptr);
        EXPECT_NE(lentTo, &outer);
        EXPECT_EQ(backTo, &outer);
        EXPECT_EQ(help.currentPage(), HelpWindow::topicUrl(70));
        EXPECT_EQ(help.parentWidget(), nullptr);
        EXPECT_TRUE(help.isVisible());
    }
    prompts.showHelp(0);
    EXPECT_EQ(help.currentPage(), HelpWindow::contentsUrl());
    EXPECT_TRUE(help.isVisible());
    help.close();
}

} // namespace
} // namespace traxel
