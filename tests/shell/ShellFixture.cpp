#include "ShellFixture.h"

#include "shell/Application.h"
#include "shell/FrmGetMeaFromFile.h"
#include "shell/FrmMain.h"
#include "store/DataModule.h"
#include "support/ReportFixture.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

namespace traxel::test {

void ShellFixture::SetUp() {
    ASSERT_TRUE(dir_.isValid());
    // Every test starts as the first run: no report opened before.
    QSettings(QStringLiteral("Traxel"), QStringLiteral("Traxel")).clear();
    if (auto* app = qobject_cast<TraxelApplication*>(QCoreApplication::instance()))
        app->setErrorPrompts(&prompts_);
    shell_ = std::make_unique<TraxelShell>(prompts_, path(QStringLiteral("traxel.sqlite")),
                                           programVersionTexts());
}

void ShellFixture::TearDown() {
    shell_.reset();
    if (auto* app = qobject_cast<TraxelApplication*>(QCoreApplication::instance()))
        app->setErrorPrompts(nullptr);
}

QString ShellFixture::writeSampleReport(const QString& name) {
    writeReport(path(name), sampleReportPlan());
    writeMnemonicFile(path(QStringLiteral("160.s12")), sampleMnemonics());
    return path(name);
}

int ShellFixture::rowCount(const QString& tableName) {
    TDataModule1& dm = shell_->dataModule();
    for (Table* table : {&dm.tblMeas, &dm.tblRecPrd, &dm.tblObjects, &dm.tblOGData, &dm.tblINCData,
                         &dm.tblTKGMnem, &dm.tblExchName}) {
        if (table->tableName() != tableName)
            continue;
        table->open();
        const int rows = table->recordCount();
        table->close();
        return rows;
    }
    ADD_FAILURE() << "no table " << tableName.toStdString();
    return -1;
}

void ShellFixture::openReport(const QString& fileName, const std::function<void()>& whileShown) {
    TfrmGetMeaFromFile& dialog = shell_->frmGetMeaFromFile();
    const QPointer<QTimer> watcher = whenModal(dialog, [this, &dialog, whileShown] {
        ++whatNextShown_;
        if (whileShown)
            whileShown();
        dialog.btnClose->click();
    });
    prompts_.chooseFileNext(fileName);
    shell_->frmMain().actFileOpen->trigger();
    delete watcher.data(); // still there when the dialog never showed
}

QPointer<QTimer> whenModal(QDialog& dialog, std::function<void()> act) {
    auto* timer = new QTimer(&dialog);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, &dialog, [timer, &dialog, act] {
        if (!dialog.isVisible() || QApplication::activeModalWidget() != &dialog ||
            !dialog.isActiveWindow())
            return;
        timer->stop();
        timer->deleteLater();
        act();
    });
    timer->start();
    return timer;
}

} // namespace traxel::test
