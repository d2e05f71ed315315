#include "support/CliRun.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace traxel::test {

CliBytes runCliBytes(const QStringList& args, const CliSetting& setting) {
    QProcess process;
    if (!setting.workingFolder.isEmpty())
        process.setWorkingDirectory(setting.workingFolder);
    if (!setting.outputFile.isEmpty())
        process.setStandardOutputFile(setting.outputFile);
    if (setting.environment)
        process.setProcessEnvironment(*setting.environment);
    process.start(QStringLiteral(TRAXEL_CLI_PATH), args);
    CliBytes run;
    if (!process.waitForFinished(120000)) {
        ADD_FAILURE() << "traxel-cli did not finish";
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

CliText runCliText(const QStringList& args, const CliSetting& setting) {
    const CliBytes run = runCliBytes(args, setting);
    return {run.exitCode, QString::fromUtf8(run.out), QString::fromUtf8(run.err)};
}

} // namespace traxel::test
