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

QString noTrunkGroupReportText(const QString& reportName) {
    return reportName + QStringLiteral(": в файле нет данных TKG Report");
}

int noTrunkGroupReport(const QString& commandName, const QString& reportName) {
    return failure(commandName, noTrunkGroupReportText(reportName));
}

// Opens the report as the window does. A file that cannot be read gives an error line;
// a missing or unreadable mnemonic file gives a warning and no names at all, so that a
// half-read table is not stored for good.
bool openReportQuietly(const QString& commandName, TDataModule1& dm, OpenedReport& report,
                       Progress& progress, ReportNotes* notes) {
    const QString& reportName = report.fileName();
    ReportNotes kept;
    ReportNotes& found = notes ? *notes : kept;
    const auto tell = [&](const QString& message) {
        found.messages << message;
        failure(commandName, message);
    };
    NoQuestionsPrompts prompts;
    TkgMnemFileState tkgMnemFile;
    const OpenReportResult result =
        OpenReport(report, OpenReportServices{dm, progress, prompts, tkgMnemFile});
    if (result.status == OpenReportStatus::Opened ||
        result.status == OpenReportStatus::NoTkgReport) {
        found.unreadBytes = result.unreadBytes;
        if (result.unreadBytes > 0)
            tell(cutOffWarning(reportName, result.unreadBytes));
    }
    switch (result.status) {
    case OpenReportStatus::Opened:
        break;
    case OpenReportStatus::CannotOpenFile:
    case OpenReportStatus::BadRecordLength:
    case OpenReportStatus::ReadFailed:
        tell(reportName + QStringLiteral(": ") + result.failure);
        return false;
    case OpenReportStatus::NoTkgReport:
        tell(noTrunkGroupReportText(reportName));
        return false;
    case OpenReportStatus::NamesFailed:
        tell(reportName + QStringLiteral(": ничего не сохранено: ") + result.failure);
        return false;
    }
    if (result.names == TkgMnemSource::FileNotOpened ||
        result.names == TkgMnemSource::FileNotUnderstood) {
        const QString why = result.names == TkgMnemSource::FileNotOpened
                                ? QStringLiteral("не удаётся открыть ")
                                : QStringLiteral("не удаётся разобрать ");
        tell(QStringLiteral("предупреждение: ") + why +
             QDir::toNativeSeparators(tkgMnemFile.TkgMnemFileName) +
             QStringLiteral("; транкгруппы файла ") + reportName +
             QStringLiteral(" сохраняются без имён"));
        report.TkgMnemList.clear();
    }
    return true;
}

} // namespace traxel::cli
