#include "intake/OpenReport.h"

#include "common/Errors.h"
#include "common/FileNames.h"
#include "common/OutputFile.h"
#include "common/Progress.h"

#include <QFile>
#include <QFileInfo>
#include <memory>

namespace traxel {

namespace {

// Closes the report file (unless it is kept for the counters read later) and the
// progress window on every way out.
class CloseOnExit {
public:
    CloseOnExit(QFile& file, Progress& progress) : file_(file), progress_(progress) {}
    ~CloseOnExit() {
        if (!kept_)
            file_.close();
    }
    CloseOnExit(const CloseOnExit&) = delete;
    CloseOnExit& operator=(const CloseOnExit&) = delete;

    void keepOpen() { kept_ = true; }

private:
    QFile& file_;
    const ProgressScope progress_; // closed after the file
    bool kept_ = false;
};

OpenReportResult failed(OpenReportStatus status, QString failure,
                        std::exception_ptr error = nullptr) {
    OpenReportResult result;
    result.status = status;
    result.failure = std::move(failure);
    result.error = std::move(error);
    return result;
}

} // namespace

OpenFileRequest dlgOpenTkgRepFile() {
    OpenFileRequest request;
    request.title = QStringLiteral(" Выбор файла с данными TKG Report");
    request.filter = QStringLiteral(
        "Traxel Files from S-12 (*.mea)|*.mea|.fil - files|*.fil|All files (*.*)|*.*");
    request.defaultExtension = QStringLiteral("s12");
    request.initialDir = QStringLiteral("DB");
    request.fileMustExist = true;
    request.hideReadOnly = true;
    request.showHelp = true;
    request.helpContext = 10;
    return request;
}

QString noTkgReportText() {
    return QStringLiteral("В файле нет данных TKG Report");
}

QString cutOffReportText(const QString& fileName, qint64 unreadBytes) {
    return QStringLiteral("Файл %1 обрезан: последние %2 байт не составляют целой записи и не "
                          "прочитаны")
        .arg(fileName)
        .arg(unreadBytes);
}

QString notAReportText(const QString& fileName) {
    return QStringLiteral("Файл %1 не похож на файл измерений станции: его блоки устроены не "
                          "так, как в отчётах станции. Выберите файл .mea или .fil.")
        .arg(fileName);
}

OpenReportResult OpenReport(OpenedReport& report, const OpenReportServices& services) {
    if (isFolderPath(report.fileName()))
        return failed(OpenReportStatus::CannotOpenFile, QStringLiteral("это папка, а не файл"));
    QFile& file = report.file();
    if (!openForReading(file, report.fileName()))
        return failed(OpenReportStatus::CannotOpenFile,
                      fileReadReason(report.fileName(), file.errorString()));
    CloseOnExit closeOnExit(file, services.progress);
    qint64 unreadBytes = 0;
    std::unique_ptr<ReportPeriodReader> reader;
    try {
        if (report.decoding() == ReportDecoding::ByPeriod) {
            reader = std::make_unique<ReportPeriodReader>(file, report.buffer);
            unreadBytes = reader->survey(report.ORJList, services.progress);
        } else {
            unreadBytes = ReadReportFile(file, report.buffer, report.ORJList, services.progress);
        }
    } catch (const ERecordLengthError& error) {
        return failed(OpenReportStatus::BadRecordLength, error.message());
    } catch (const std::exception& error) {
        return failed(OpenReportStatus::ReadFailed, errorBoxText(error), std::current_exception());
    }
    if (report.ORJList.empty()) {
        OpenReportResult result = failed(OpenReportStatus::NoTkgReport, noTkgReportText());
        result.unreadBytes = unreadBytes;
        return result;
    }

    OpenReportResult result;
    result.unreadBytes = unreadBytes;
    try {
        result.names = LookUpTkgMnemonics(
            services.dataModule, report.ORJList.front().MSTID, report.fileName(),
            report.TkgMnemList, services.tkgMnemFile, services.progress, services.prompts);
    } catch (const std::exception& error) {
        return failed(OpenReportStatus::NamesFailed, errorBoxText(error), std::current_exception());
    }
    services.progress.setStatusText(QString());
    if (reader) {
        closeOnExit.keepOpen();
        report.keepReader(std::move(reader));
    }
    return result;
}

bool OpenReportAndTell(OpenedReport& report, const OpenReportServices& services) {
    const OpenReportResult result = OpenReport(report, services);
    switch (result.status) {
    case OpenReportStatus::Opened:
        if (result.unreadBytes > 0)
            services.prompts.message(cutOffReportText(report.fileName(), result.unreadBytes),
                                     QStringLiteral("Предупреждение"), MessageIcon::Warning);
        return true;
    case OpenReportStatus::CannotOpenFile:
        services.prompts.message(QStringLiteral("Невозможно открыть файл ") + report.fileName(),
                                 QStringLiteral("Ощибка"), MessageIcon::Warning);
        return false;
    case OpenReportStatus::BadRecordLength:
        // The reader's own complaint; the action then ends without a second box.
        services.prompts.message(result.failure, ERecordLengthError::caption(),
                                 MessageIcon::Warning);
        return false;
    case OpenReportStatus::NoTkgReport:
        throw AppError(result.failure);
    case OpenReportStatus::ReadFailed:
        try {
            std::rethrow_exception(result.error);
        } catch (const EReportFormatError& error) {
            // The reader names the place; the user learns what it means.
            services.prompts.messageWithDetail(error.message(), notAReportText(report.fileName()),
                                               errorBoxCaption(error), MessageIcon::Error);
            return false;
        }
    case OpenReportStatus::NamesFailed:
        std::rethrow_exception(result.error);
    }
    return false;
}

} // namespace traxel
