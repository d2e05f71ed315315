#pragma once

#include "report/ReportWriter.h"
#include "shell/Startup.h"
#include "support/ScriptedPrompts.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace traxel::test {

// Every window of the program over a fresh database in a folder of its own, with the
// user's answers scripted and AppException reporting to the script.
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString path(const QString& name) const { return dir_.filePath(name); }
    // A report in the test folder with the sample's trunk group names beside it.
    QString writeSampleReport(const QString& name = QStringLiteral("sample.mea"));
    // Rows of one table of the database.
    int rowCount(const QString& tableName);

    // Opens `fileName` through the main window's open action. `whileShown` runs while the
    // what-next dialog is shown; the dialog is then closed with its "Закрыть" button.
    void openReport(const QString& fileName, const std::function<void()>& whileShown = {});
    int whatNextShown() const { return whatNextShown_; }

    ScriptedPrompts prompts_;
    std::unique_ptr<TraxelShell> shell_;

private:
    QTemporaryDir dir_;
    int whatNextShown_ = 0;
};

// Runs `act` once, as soon as `dialog` is the active and modal window (from inside its
// exec()). The watcher stays until then; delete it to give up.
QPointer<QTimer> whenModal(QDialog& dialog, std::function<void()> act);

} // namespace traxel::test

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
