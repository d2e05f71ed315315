// Which program the desktop opens a workbook with, and how it is started.

#include "statistics/gui/DesktopApplications.h"

#include "statistics/gui/DesktopWorkbookViewer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/wait.h>

namespace traxel::test {
namespace {

const QString xlsx =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

// A desktop of its own: the freedesktop.org folders point into a temporary folder and
// come back as they were afterwards.
class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME",
                                 "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP"}) {
            saved_[name] = qgetenv(name);
        }
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("config")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(path("etc-xdg")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(path("local")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(path("usr")));
        qunsetenv("XDG_CURRENT_DESKTOP");
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value.isNull())
                qunsetenv(name.c_str());
            else
                qputenv(name.c_str(), value);
        }
    }
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    void write(const QString& file, const QString& text) const {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.toUtf8());
    }
    // An installed program that takes workbooks, in the system's folder.
    void install(const QString& id, const QString& extra = {}, const QString& exec = {}) const {
        write(path("usr") + QStringLiteral("/applications/") + id,
              QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nName[ru]=Другое\n"
                             "Exec=%2\nMimeType=text/plain;%3;\n%4")
                  .arg(id, exec.isEmpty() ? QStringLiteral("true %U") : exec, xlsx, extra));
    }
    QString chosen() const {
        const auto application = defaultApplicationFor(xlsx);
        return application ? application->id : QStringLiteral("none");
    }

    QTemporaryDir dir_;

private:
    std::map<std::string, QByteArray> saved_;
};

TEST_F(Desktop, TheDefaultProgramOfTheAssociations) {
    EXPECT_EQ(chosen(), QStringLiteral("none"));
    install(QStringLiteral("calc.desktop"));
    EXPECT_EQ(chosen(), QStringLiteral("calc.desktop")); // it takes the type
    install(QStringLiteral("gnumeric.desktop"));
    const QString userList = path("config") + QStringLiteral("/mimeapps.list");
    const QString systemList = path("usr") + QStringLiteral("/applications/mimeapps.list");
    const struct {
        const char* what;
        QString userLine;   // in the user's mimeapps.list
        QString systemLine; // in the system's
        const char* desktop;
        QString expected;
    } cases[] = {
        {"the user's default", QStringLiteral("[Default Applications]\n%1=gnumeric.desktop\n"),
         QStringLiteral("[Default Applications]\n%1=calc.desktop\n"), "",
         QStringLiteral("gnumeric.desktop")},
        {"one not installed is passed",
         QStringLiteral("[Default Applications]\n%1=missing.desktop;calc.desktop\n"), QString(), "",
         QStringLiteral("calc.desktop")},
        {"the system's default", QString(),
         QStringLiteral("[Default Applications]\n%1=gnumeric.desktop\n"), "",
         QStringLiteral("gnumeric.desktop")},
        {"the desktop's own list first",
         QStringLiteral("[Default Applications]\n%1=calc.desktop\n"), QString(), "GNOME",
         QStringLiteral("gnumeric.desktop")},
        {"removed associations",
         QStringLiteral("[Removed Associations]\n%1=calc.desktop;gnumeric.desktop\n"), QString(),
         "", QStringLiteral("none")},
        {"an added association", QStringLiteral("[Added Associations]\n%1=gnumeric.desktop\n"),
         QString(), "", QStringLiteral("gnumeric.desktop")},
    };
    const QString gnomeList = path("config") + QStringLiteral("/gnome-mimeapps.list");
    write(gnomeList, QStringLiteral("[Default Applications]\n%1=gnumeric.desktop\n").arg(xlsx));
    for (const auto& c : cases) {
        write(userList, c.userLine.arg(xlsx));
        write(systemList, c.systemLine.arg(xlsx));
        qputenv("XDG_CURRENT_DESKTOP", c.desktop);
        EXPECT_EQ(chosen(), c.expected) << c.what;
    }
}

TEST_F(Desktop, EntriesThatCannotStartAreNotPrograms) {
    install(QStringLiteral("hidden.desktop"), QStringLiteral("Hidden=true\n"));
    install(QStringLiteral("tryexec.desktop"), QStringLiteral("TryExec=no-such-program-here\n"));
    EXPECT_EQ(chosen(), QStringLiteral("none"));
    // The user's own entry of an id hides the system's.
    install(QStringLiteral("calc.desktop"));
    write(path("local") + QStringLiteral("/applications/calc.desktop"),
          QStringLiteral("[Desktop Entry]\nType=Application\nHidden=true\n"));
    EXPECT_EQ(chosen(), QStringLiteral("none"));
}

TEST(DesktopCommand, FieldCodesOfTheCommandLine) {
    const QString file = QStringLiteral("/tmp/a b/Traxel-1.xlsx");
    const QString url = QStringLiteral("file:///tmp/a%20b/Traxel-1.xlsx");
    const struct {
        QString exec;
        QStringList command;
    } cases[] = {
        {QStringLiteral("libreoffice --calc %U"),
         {QStringLiteral("libreoffice"), QStringLiteral("--calc"), url}},
        {QStringLiteral("gnumeric %f"), {QStringLiteral("gnumeric"), file}},
        {QStringLiteral("viewer"), {QStringLiteral("viewer"), file}},
        {QStringLiteral("\"/opt/my calc/bin\" --name=%c %i %F"),
         {QStringLiteral("/opt/my calc/bin"), QStringLiteral("--name=Calc"),
          QStringLiteral("--icon"), QStringLiteral("calc"), file}},
        {QStringLiteral("tool \"say \\\"hi\\\"\" 100%% %k %u"),
         {QStringLiteral("tool"), QStringLiteral("say \"hi\""), QStringLiteral("100%"),
          QStringLiteral("/usr/share/applications/calc.desktop"), url}},
        {QString(), {}},
    };
    for (const auto& c : cases) {
        const DesktopApplication application{
            QStringLiteral("calc.desktop"), QStringLiteral("/usr/share/applications/calc.desktop"),
            QStringLiteral("Calc"), c.exec, QStringLiteral("calc")};
        EXPECT_EQ(openCommand(application, file), c.command) << c.exec.toStdString();
    }
}

// The program is started with the workbook and left to run on its own: no process of
// ours is left to wait for.
TEST_F(Desktop, TheViewerStartsTheProgramOnItsOwn) {
    const QString workbook = path("book.xlsx");
    write(workbook, QStringLiteral("not read"));
    DesktopWorkbookViewer viewer;
    EXPECT_FALSE(viewer.open(workbook)); // no program for workbooks

    const QString opener = path("opener.sh");
    const QString seen = path("seen.txt");
    write(opener,
          QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > \"%1.part\" && mv \"%1.part\" \"%1\"\n")
              .arg(seen));
    QFile(opener).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                 QFileDevice::ExeOwner);
    install(QStringLiteral("opener.desktop"), {}, opener + QStringLiteral(" %f"));
    ASSERT_TRUE(viewer.open(workbook));
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(seen) && waited.elapsed() < 10000)
        QThread::msleep(20);
    QFile result(seen);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(result.readAll()), workbook);
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

} // namespace
} // namespace traxel::test
