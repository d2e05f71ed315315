#include "intake/OpenReport.h"

#include "common/Errors.h"
#include "common/Progress.h"
#include "intake/ModelHolders.h"
#include "report/ReportReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace traxel {

namespace {

// Closes the report file and the progress window on every way out of the action.
class CloseOnExit {
public:
    CloseOnExit(QFile& file, Progress& gauge) : file_(file), gauge_(gauge) {}
    ~CloseOnExit() {
        file_.close();
        try {
            gauge_.close();
        } catch (...) { // nothing sensible to do while another error is on its way
        }
    }
    CloseOnExit(const CloseOnExit&) = delete;
    CloseOnExit& operator=(const CloseOnExit&) = delete;

private:
    QFile& file_;
    Progress& gauge_;
};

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

void OpenReportFile(const OpenReportServices& services) {
    const std::optional<QString> chosen = services.prompts.openFile(dlgOpenTkgRepFile());
    if (!chosen)
        return;
    const QString fileName = QFileInfo(*chosen).absoluteFilePath();

    const ReportModelScope model;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        services.prompts.message(QStringLiteral("Невозможно открыть файл ") + fileName,
                                 QStringLiteral("Ощибка"), MessageIcon::Warning);
        return;
    }
    const CloseOnExit closeOnExit(file, services.gauge);
    try {
        ReadReportFile(file, *ReportRecordBuffer, *ORJList, services.gauge);
    } catch (const ERecordLengthError& error) {
        // The reader's own complaint; the action then ends without a second box.
        services.prompts.message(error.message(), ERecordLengthError::caption(),
                                 MessageIcon::Warning);
        return;
    }
    file.close();

    if (ORJList->empty())
        throw AppError(noTkgReportText());
    LookUpTkgMnemonics(services.dataModule, ORJList->front().MSTID, fileName, *TkgMnemList,
                       services.tkgMnemFile, services.gauge, services.prompts);
    services.gauge.setStatusText(QString());
    services.gauge.close();

    QDir::setCurrent(services.startDir);
    services.whatNext.showReport(fileName);
}

} // namespace traxel
