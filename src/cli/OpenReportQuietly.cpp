#include "cli/OpenReportQuietly.h"

#include "cli/CommandLine.h"
#include "common/Prompts.h"
#include "intake/OpenReport.h"

#include <QDir>

namespace traxel::cli {

namespace {

// Answers every question No and offers no file dialog.
class NoQuestionsPrompts : public Prompts {
public:
    MessageAnswer message(const QString&, const QString&, MessageIcon,
                          MessageButtons buttons) override {
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
    }
    std::optional<QString> openFile(const OpenFileRequest&) override { return std::nullopt; }
    void showHelp(int) override {}
};

} // namespace

int noTrunkGroupReport(const QString& commandName, const QString& reportName) {
    return failure(commandName, reportName + QStringLiteral(": holds no trunk group report"));
}

// Opens the report as the window does. A file that cannot be read gives an error line;
// a missing or unreadable mnemonic file gives a warning and no names at all, so that a
// half-read table is not stored for good.
bool openReportQuietly(const QString& commandName, TDataModule1& dm, OpenedReport& report,
                       Progress& progress, bool* cutOff) {
    const QString& reportName = report.fileName();
    NoQuestionsPrompts prompts;
    TkgMnemFileState tkgMnemFile;
    const OpenReportResult result =
        OpenReport(report, OpenReportServices{dm, progress, prompts, tkgMnemFile});
    if (result.status == OpenReportStatus::Opened || result.status == OpenReportStatus::NoTkgReport)
        warnIfCutOff(commandName, reportName, result.unreadBytes);
    if (cutOff)
        *cutOff = result.unreadBytes > 0;
    switch (result.status) {
    case OpenReportStatus::Opened:
        break;
    case OpenReportStatus::CannotOpenFile:
    case OpenReportStatus::BadRecordLength:
    case OpenReportStatus::ReadFailed:
        failure(commandName, reportName + QStringLiteral(": ") + result.failure);
        return false;
    case OpenReportStatus::NoTkgReport:
        noTrunkGroupReport(commandName, reportName);
        return false;
    case OpenReportStatus::NamesFailed:
        failure(commandName, reportName + QStringLiteral(": nothing stored: ") + result.failure);
        return false;
    }
    if (result.names == TkgMnemSource::FileNotOpened ||
        result.names == TkgMnemSource::FileNotUnderstood) {
        const QString why = result.names == TkgMnemSource::FileNotOpened
                                ? QStringLiteral("cannot open ")
                                : QStringLiteral("cannot understand ");
        printErr(QStringLiteral("traxel-cli ") + commandName + QStringLiteral(": warning: ") + why +
                 QDir::toNativeSeparators(tkgMnemFile.TkgMnemFileName) +
                 QStringLiteral("; the trunk groups of ") + reportName +
                 QStringLiteral(" are stored without names"));
        report.TkgMnemList.clear();
    }
    return true;
}

} // namespace traxel::cli
