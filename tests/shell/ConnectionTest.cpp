#include "ShellFixture.h"
#include "shell/DatabaseSetting.h"
#include "shell/FrmConnection.h"
#include "shell/FrmGetMeaFromFile.h"
#include "shell/FrmMain.h"
#include "shell/UserSettings.h"
#include "store/DataModule.h"
#include "ui/HelpWindow.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace traxel::test {
namespace {

DatabaseSetting fileSetting(const QString& file) {
    DatabaseSetting setting;
    setting.file = file;
    return setting;
}

DatabaseSetting serverSetting(const ServerAddress& server) {
    DatabaseSetting setting;
    setting.kind = DatabaseSetting::Kind::Server;
    setting.server = server;
    return setting;
}

QString textOf(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

struct SettingCase {
    const char* name;
    DatabaseSetting written;
    DatabaseSetting readBack;
};

void PrintTo(const SettingCase& c, std::ostream* out) {
    *out << c.name;
}

class DatabaseSettingTest : public ::testing::TestWithParam<SettingCase> {};

// What is kept reads back as it was written, a password never: the settings file holds no
// trace of it, nor of the kind chosen before.
TEST_P(DatabaseSettingTest, RoundTripsWithoutAPassword) {
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("Traxel.conf"));
    {
        QSettings settings(fileName, QSettings::IniFormat);
        writeDatabaseSetting(settings,
                             serverSetting({QStringLiteral("earlier.example"), 6543,
                                            QStringLiteral("old"), QStringLiteral("petrov")}));
        writeDatabaseSetting(settings, GetParam().written);
    }
    const QSettings settings(fileName, QSettings::IniFormat);
    EXPECT_EQ(readDatabaseSetting(settings), GetParam().readBack);
    const QString kept = textOf(fileName);
    for (const char* secret : {"secret", "other", "earlier", "petrov"})
        EXPECT_FALSE(kept.contains(QString::fromUtf8(secret))) << kept.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    All, DatabaseSettingTest,
    ::testing::Values(
        SettingCase{"File", fileSetting(QStringLiteral("/data/Станция 1/traxel.sqlite")),
                    fileSetting(QStringLiteral("/data/Станция 1/traxel.sqlite"))},
        SettingCase{"ProgramsOwnFile", fileSetting({}), fileSetting({})},
        SettingCase{"Server",
                    serverSetting({QStringLiteral("db.example"), 5433, QStringLiteral("traxel"),
                                   QStringLiteral("ivanov")}),
                    serverSetting({QStringLiteral("db.example"), 5433, QStringLiteral("traxel"),
                                   QStringLiteral("ivanov")})},
        SettingCase{"ServerOverASocketWithLibpqsDefaults",
                    serverSetting({QStringLiteral("/var/run/postgresql"), 0, {}, {}}),
                    serverSetting({QStringLiteral("/var/run/postgresql"), 0, {}, {}})},
        SettingCase{"PastedUriWithAPassword",
                    fileSetting(QStringLiteral("postgresql://ivanov:secret@db.example:5433/"
                                               "traxel?password=other&sslmode=require")),
                    serverSetting({QStringLiteral("db.example"), 5433, QStringLiteral("traxel"),
                                   QStringLiteral("ivanov")})}));

TEST(DatabaseSetting, NothingKeptIsTheProgramsOwnFile) {
    QTemporaryDir dir;
    const QSettings settings(dir.filePath(QStringLiteral("Traxel.conf")), QSettings::IniFormat);
    const DatabaseSetting kept = readDatabaseSetting(settings);
    EXPECT_EQ(kept, DatabaseSetting{});
    EXPECT_EQ(databaseLocation(kept, QStringLiteral("/home/u/traxel.sqlite")),
              QStringLiteral("/home/u/traxel.sqlite"));
    const ServerAddress server{QStringLiteral("db.example"), 5433, QStringLiteral("traxel"),
                               QStringLiteral("ivanov")};
    EXPECT_EQ(databaseLocation(serverSetting(server), QStringLiteral("/home/u/traxel.sqlite")),
              serverLocation(server));
}

// The connection dialog over the shell's windows, driven as the user drives it.
class ConnectionTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        startLocation_ = shell_->databaseLocation();
    }

    // Opens the dialog from the main window's menu; `act` runs while it is shown and must
    // close it.
    void whileConnectionShown(const std::function<void(TfrmConnection&)>& act) {
        TfrmConnection& dialog = shell_->frmConnection();
        bool shown = false;
        const QPointer<QTimer> watcher = whenModal(dialog, [&] {
            shown = true;
            act(dialog);
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the dialog is still shown";
                dialog.btnCancel->click();
            }
        });
        shell_->frmMain().actDBConnection->trigger();
        delete watcher.data();
        EXPECT_TRUE(shown);
    }

    static DatabaseSetting kept() { return readDatabaseSetting(userSettings()); }

    QString startLocation_;
};

TEST_F(ConnectionTest, TheMenuItemFollowsTheDatabaseActions) {
    const QList<QAction*> items = shell_->frmMain().miDBExplorer->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3], shell_->frmMain().actDBConnection);
    EXPECT_EQ(items[3]->text(), QStringLiteral("Под&ключение..."));
}

// Each showing starts from the kept choice; Cancel keeps database, windows and choice.
TEST_F(ConnectionTest, ShowsTheKeptChoiceAndCancelChangesNothing) {
    const DatabaseSetting server = serverSetting(
        {QStringLiteral("db.example"), 5433, QStringLiteral("traxel"), QStringLiteral("ivanov")});
    QSettings settings = userSettings();
    writeDatabaseSetting(settings, server);
    TDataModule1* const dataModule = &shell_->dataModule();
    TfrmGetMeaFromFile* const whatNext = &shell_->frmGetMeaFromFile();
    for (int showing = 0; showing < 2; ++showing) {
        whileConnectionShown([&](TfrmConnection& dialog) {
            EXPECT_TRUE(dialog.rbServer->isChecked());
            EXPECT_FALSE(dialog.edtFile->isEnabled());
            EXPECT_EQ(dialog.edtHost->text(), QStringLiteral("db.example"));
            EXPECT_EQ(dialog.edtPort->text(), QStringLiteral("5433"));
            EXPECT_EQ(dialog.edtDatabase->text(), QStringLiteral("traxel"));
            EXPECT_EQ(dialog.edtUser->text(), QStringLiteral("ivanov"));
            EXPECT_EQ(dialog.edtFile->text(), startLocation_); // the program's own file
            EXPECT_TRUE(dialog.lblPassword->text().contains(QStringLiteral("~/.pgpass")));
            EXPECT_TRUE(dialog.lblPassword->text().contains(QStringLiteral("PGPASSWORD")));
            dialog.rbFile->click();
            EXPECT_FALSE(dialog.edtHost->isEnabled());
            dialog.edtFile->setText(path(QStringLiteral("other.sqlite")));
            dialog.btnHelp->click();
            dialog.btnCancel->click();
        });
    }
    EXPECT_EQ(kept(), server);
    EXPECT_EQ(shell_->databaseLocation(), startLocation_);
    EXPECT_EQ(&shell_->dataModule(), dataModule);
    EXPECT_EQ(&shell_->frmGetMeaFromFile(), whatNext);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("other.sqlite"))));
    EXPECT_EQ(prompts_.helpShown(),
              (std::vector<int>{helpTopic::connection, helpTopic::connection}));
    EXPECT_TRUE(prompts_.messages().empty());
}

// OK on another file: the program works on it from then on (a report stored goes there,
// not into the earlier file), the choice is kept and the status bar names the file.
TEST_F(ConnectionTest, OkOnAnotherFileMakesTheProgramWorkOnIt) {
    const QString other = path(QStringLiteral("team/other.sqlite"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("team"))));
    whileConnectionShown([&](TfrmConnection& dialog) {
        EXPECT_TRUE(dialog.rbFile->isChecked());
        prompts_.chooseFileNext(other);
        dialog.btnBrowse->click();
        EXPECT_EQ(dialog.edtFile->text(), other);
        prompts_.answerNext(MessageAnswer::Yes); // a new database file
        dialog.btnOK->click();
    });
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_EQ(prompts_.messages()[0].text,
              QStringLiteral("Файл %1 не существует. Создать в нём новую пустую базу данных?")
                  .arg(other));
    ASSERT_EQ(prompts_.fileRequests().size(), 1u);
    EXPECT_FALSE(prompts_.fileRequests()[0].fileMustExist);
    EXPECT_EQ(prompts_.fileRequests()[0].initialDir, QFileInfo(startLocation_).absolutePath());
    EXPECT_EQ(shell_->databaseLocation(), other);
    EXPECT_EQ(shell_->dataModule().database().path(), other);
    EXPECT_EQ(kept(), fileSetting(other));
    EXPECT_EQ(shell_->frmMain().databaseText(), other);
    EXPECT_EQ(shell_->frmMain().databaseLabel()->toolTip(), other);
    // The windows work on the new database, with the main window as their owner.
    EXPECT_EQ(shell_->frmMain().links().dataModule, &shell_->dataModule());
    EXPECT_EQ(shell_->frmMain().links().frmGetMeaFromFile, &shell_->frmGetMeaFromFile());
    EXPECT_EQ(shell_->frmGetMeaFromFile().parent(), &shell_->frmMain());

    openReport(writeSampleReport(), [&] { shell_->frmGetMeaFromFile().btnSaveToDB->click(); });
    EXPECT_GT(rowCount(QStringLiteral("Meas")), 0);
    TDataModule1 earlier(startLocation_, OpenMode::ReadOnly);
    earlier.tblMeas.open();
    EXPECT_EQ(earlier.tblMeas.recordCount(), 0);
}

struct RefusedCase {
    const char* name;
    // Fills the dialog with a choice that cannot be opened; the test folder is given.
    void (*choose)(TfrmConnection& dialog, const QString& folder);
    const char* message; // the start of what the user is told; any engine's text for ""
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.name;
}

class RefusedConnectionTest : public ConnectionTest,
                              public ::testing::WithParamInterface<RefusedCase> {};

// A choice that cannot be opened is told of; the database in use, its windows and the kept
// choice stay, and the dialog stays open to correct it.
TEST_P(RefusedConnectionTest, KeepsTheDatabaseInUse) {
    QSettings settings = userSettings();
    writeDatabaseSetting(settings, fileSetting(startLocation_));
    TDataModule1* const dataModule = &shell_->dataModule();
    TfrmGetMeaFromFile* const whatNext = &shell_->frmGetMeaFromFile();
    whileConnectionShown([&](TfrmConnection& dialog) {
        GetParam().choose(dialog, path(QString()));
        dialog.btnOK->click();
        EXPECT_TRUE(dialog.isVisible());
        dialog.btnCancel->click();
    });
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_TRUE(prompts_.messages()[0].text.startsWith(QString::fromUtf8(GetParam().message)))
        << prompts_.messages()[0].text.toStdString();
    EXPECT_EQ(shell_->databaseLocation(), startLocation_);
    EXPECT_EQ(&shell_->dataModule(), dataModule);
    EXPECT_EQ(&shell_->frmGetMeaFromFile(), whatNext);
    EXPECT_EQ(shell_->frmMain().databaseText(), startLocation_);
    EXPECT_EQ(kept(), fileSetting(startLocation_));
    // The database in use still works.
    EXPECT_EQ(rowCount(QStringLiteral("Meas")), 0);
}

INSTANTIATE_TEST_SUITE_P(
    All, RefusedConnectionTest,
    ::testing::Values(RefusedCase{"UnreachableServer",
                                  [](TfrmConnection& dialog, const QString& folder) {
                                      dialog.rbServer->click();
                                      dialog.edtHost->setText(folder +
                                                              QStringLiteral("/no-server-here"));
                                      dialog.edtDatabase->setText(QStringLiteral("traxel"));
                                  },
                                  ""},
                      RefusedCase{"FileOfAnotherProgram",
                                  [](TfrmConnection& dialog, const QString& folder) {
                                      const QString file = folder + QStringLiteral("/notes.sqlite");
                                      QFile notes(file);
                                      if (notes.open(QIODevice::WriteOnly))
                                          notes.write("not a database, only notes\n");
                                      dialog.edtFile->setText(file);
                                  },
                                  ""},
                      RefusedCase{"PortThatIsNoNumber",
                                  [](TfrmConnection& dialog, const QString&) {
                                      dialog.rbServer->click();
                                      dialog.edtPort->setText(QStringLiteral("70000"));
                                  },
                                  "Номер порта должен быть числом от 1 до 65535"}));

// A file that is not there becomes a new database only when the user says so; otherwise
// nothing is made, the database in use and the kept choice stay, and the dialog stays open.
TEST_F(ConnectionTest, ANewFileIsMadeOnlyWhenTheUserAgrees) {
    const QString typo = path(QStringLiteral("traxle.sqlite"));
    const DatabaseSetting before = kept();
    bool stillOpen = false;
    whileConnectionShown([&](TfrmConnection& dialog) {
        dialog.edtFile->setText(typo);
        prompts_.answerNext(MessageAnswer::No);
        dialog.btnOK->click();
        stillOpen = dialog.isVisible();
        dialog.btnCancel->click();
    });
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_EQ(prompts_.messages()[0].icon, MessageIcon::Question);
    EXPECT_FALSE(QFileInfo::exists(typo));
    EXPECT_EQ(shell_->databaseLocation(), startLocation_);
    EXPECT_EQ(kept(), before);
}

// A server that takes the connection and never answers: the hourglass, then a window
// whose Cancel gives it up; the dialog tells it as any refused connection.
TEST_F(ConnectionTest, AServerThatNeverAnswersCanBeGivenUp) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    bool hourglass = false;
    bool cancelled = false;
    whileConnectionShown([&](TfrmConnection& dialog) {
        dialog.rbServer->click();
        dialog.edtHost->setText(QStringLiteral("127.0.0.1"));
        dialog.edtPort->setText(QString::number(ntohs(address.sin_port)));
        dialog.edtDatabase->setText(QStringLiteral("traxel"));
        dialog.edtUser->setText(QStringLiteral("nobody"));
        // Looks for the waiting window until it is there, then cancels it.
        const std::function<void()> cancelWhenShown = [&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* wait = qobject_cast<QProgressDialog*>(window);
                    wait && wait->isVisible()) {
                    hourglass = QApplication::overrideCursor() != nullptr &&
                                QApplication::overrideCursor()->shape() == Qt::WaitCursor;
                    wait->cancel();
                    cancelled = true;
                    return;
                }
            QTimer::singleShot(50, cancelWhenShown);
        };
        QTimer::singleShot(50, cancelWhenShown);
        dialog.btnOK->click();
        EXPECT_TRUE(dialog.isVisible());
        dialog.btnCancel->click();
    });
    ::close(listener);
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(hourglass);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_EQ(prompts_.messages()[0].icon, MessageIcon::Error);
    EXPECT_TRUE(prompts_.messages()[0].text.contains(QStringLiteral("подключение отменено")))
        << prompts_.messages()[0].text.toStdString();
    EXPECT_EQ(prompts_.messages()[0].detail,
              QStringLiteral("Программа продолжает работать с прежней базой данных."));
    EXPECT_EQ(shell_->databaseLocation(), startLocation_);
}

TEST_F(ConnectionTest, AFailedOpenSaysThePreviousDatabaseStays) {
    whileConnectionShown([&](TfrmConnection& dialog) {
        dialog.rbServer->click();
        dialog.edtHost->setText(path(QStringLiteral("no-server-here")));
        dialog.btnOK->click();
        dialog.btnCancel->click();
    });
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_EQ(prompts_.messages()[0].icon, MessageIcon::Error);
    EXPECT_EQ(prompts_.messages()[0].detail,
              QStringLiteral("Программа продолжает работать с прежней базой данных."));
}

// A connection URI pasted into the server field is spread over the fields; its password is
// neither opened with nor kept.
TEST_F(ConnectionTest, APastedUriLeavesItsPasswordOut) {
    QStringList opened;
    shell_->frmConnection().setOpenDatabase(
        [&opened](const QString& location) { opened << location; });
    whileConnectionShown([&](TfrmConnection& dialog) {
        dialog.rbServer->click();
        dialog.edtHost->setText(
            QStringLiteral("postgresql://ivanov:secret@db.example:5433/traxel?password=other"));
        emit dialog.edtHost->editingFinished();
        EXPECT_EQ(dialog.edtHost->text(), QStringLiteral("db.example"));
        EXPECT_EQ(dialog.edtPort->text(), QStringLiteral("5433"));
        EXPECT_EQ(dialog.edtDatabase->text(), QStringLiteral("traxel"));
        EXPECT_EQ(dialog.edtUser->text(), QStringLiteral("ivanov"));
        dialog.btnOK->click();
    });
    const ServerAddress server{QStringLiteral("db.example"), 5433, QStringLiteral("traxel"),
                               QStringLiteral("ivanov")};
    EXPECT_EQ(opened, QStringList{serverLocation(server)});
    EXPECT_EQ(kept(), serverSetting(server));
    const QString keptText = textOf(userSettings().fileName());
    EXPECT_FALSE(keptText.contains(QStringLiteral("secret")));
    EXPECT_FALSE(keptText.contains(QStringLiteral("other")));
}

// The status bar names the database in use at its right end, whole when it fits half the
// bar, cut in its middle otherwise; a server never with its password. The hints keep
// the rest of the bar.
TEST_F(ConnectionTest, TheStatusBarNamesTheDatabaseInUse) {
    TfrmMain& main = shell_->frmMain();
    main.show();
    EXPECT_EQ(main.databaseText(), startLocation_);
    const QString server = QStringLiteral("postgresql://ivanov:secret@db.example:5433/traxel");
    const QString longFile =
        QStringLiteral("/a/very/long/folder/name/that/does/not/fit/the/bar/traxel.sqlite");
    const std::pair<QString, QString> locations[] = {
        {QStringLiteral("a.sqlite"), QStringLiteral("a.sqlite")},
        {startLocation_, startLocation_},
        {server, QStringLiteral("postgresql://ivanov@db.example:5433/traxel")},
        {longFile, longFile}};
    for (const auto& [location, named] : locations) {
        main.showDatabase(location);
        const QLabel& label = *main.databaseLabel();
        const QString shown = label.text();
        EXPECT_EQ(main.databaseText(), named);
        EXPECT_EQ(label.toolTip(), named);
        EXPECT_LE(label.width(), main.width() / 2);
        EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), label.contentsRect().width());
        EXPECT_FALSE(shown.contains(QStringLiteral("secret")));
        if (shown != main.databaseText()) {
            EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(shown.endsWith(main.databaseText().right(6))) << shown.toStdString();
        }
    }
    EXPECT_GE(main.statusLabel()->width(), main.width() / 3);
    main.hide();
}

TEST_F(ConnectionTest, F1OpensTheDialogsTopic) {
    whileConnectionShown([&](TfrmConnection& dialog) {
        QTest::keyClick(&dialog, Qt::Key_F1);
        dialog.btnCancel->click();
    });
    EXPECT_EQ(prompts_.helpShown(), std::vector<int>{helpTopic::connection});
}

struct StartCase {
    const char* name;
    bool chosenOpens;
    bool defaultOpens;
};

void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.name;
}

class StartOnTheChosenDatabase : public ::testing::TestWithParam<StartCase> {};

// The program starts on the chosen database; one that cannot be opened is told of and the
// program works on its own file, the choice kept; without that either, the start ends.
TEST_P(StartOnTheChosenDatabase, OrOnTheProgramsOwnFile) {
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    const QString chosen =
        GetParam().chosenOpens
            ? dir.filePath(QStringLiteral("chosen.sqlite"))
            : serverLocation(
                  {dir.filePath(QStringLiteral("no-server")), 0, QStringLiteral("traxel"), {}});
    const QString ownFile = dir.filePath(QStringLiteral("traxel.sqlite"));
    if (!GetParam().defaultOpens) {
        ASSERT_TRUE(QDir().mkpath(ownFile)); // a folder where the file should be
    }
    if (!GetParam().defaultOpens && !GetParam().chosenOpens) {
        EXPECT_ANY_THROW(openTraxelShell(prompts, chosen, ownFile, programVersionTexts()));
        return;
    }
    const std::unique_ptr<TraxelShell> shell =
        openTraxelShell(prompts, chosen, ownFile, programVersionTexts());
    const QString inUse = GetParam().chosenOpens ? chosen : ownFile;
    EXPECT_EQ(shell->databaseLocation(), inUse);
    EXPECT_EQ(shell->frmMain().databaseText(), inUse);
    if (GetParam().chosenOpens) {
        EXPECT_TRUE(prompts.messages().empty());
    } else {
        ASSERT_EQ(prompts.messages().size(), 1u);
        EXPECT_EQ(prompts.messages()[0].icon, MessageIcon::Error);
        EXPECT_EQ(prompts.messages()[0].detail,
                  QStringLiteral("Программа работает с локальным файлом ") + ownFile);
    }
}

INSTANTIATE_TEST_SUITE_P(All, StartOnTheChosenDatabase,
                         ::testing::Values(StartCase{"ChosenOpens", true, false},
                                           StartCase{"ChosenRefused", false, true},
                                           StartCase{"BothRefused", false, false}));

} // namespace
} // namespace traxel::test
