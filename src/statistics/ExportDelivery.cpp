#include "statistics/ExportDelivery.h"

#include "common/Errors.h"
#include "common/Progress.h"
#include "common/Prompts.h"
#include "statistics/Exports.h"
#include "statistics/WorkbookPlace.h"
#include "statistics/WorkbookWriter.h"
#include "store/Catalogue.h"
#include "store/DataModule.h"

#include <QDir>
#include <QStringList>

namespace traxel {

const QString exportSucceededText = QStringLiteral(
    "Данные успешно экспортированы. Пожалуйста, прежде чем закрыть MS Excel, закройте Traxel.");
const QString exportSucceededCaption = QStringLiteral(" Сообщение ");
const QString exportWrittenNotOpenedText = QStringLiteral("Данные успешно экспортированы.");

namespace {

QString fileDetail(const DeliveredWorkbook& delivered) {
    const QString path = QDir::toNativeSeparators(delivered.path);
    if (delivered.opened)
        return QStringLiteral("Файл: %1").arg(path);
    return QStringLiteral("Книга сохранена в файле %1. Программа для работы с таблицами не "
                          "установлена, поэтому книга не открыта.")
        .arg(path);
}

// Where the windows put their workbooks may not exist yet on a new account (no documents
// folder): it is made, parents included.
QString madeFolderError(const QString& folder) {
    if (folder.isEmpty() || QDir().mkpath(folder))
        return {};
    return QStringLiteral("Не удалось создать папку %1 для книги.")
        .arg(QDir::toNativeSeparators(folder));
}

} // namespace

QString workbookSubject(ExportKind kind, std::optional<long long> job) {
    QString name;
    switch (kind) {
    case ExportKind::Table:
        name = QStringLiteral("Таблица");
        break;
    case ExportKind::BusyHourEveryDay:
        name = QStringLiteral("ЧНН");
        break;
    case ExportKind::BusyHourWholePeriod:
        name = QStringLiteral("ЧНН_период");
        break;
    case ExportKind::Bothway:
        name = QStringLiteral("ЧНН_двунапр");
        break;
    case ExportKind::Dimensioning:
        name = QStringLiteral("Расчёт_СЛ");
        break;
    }
    return job ? name + u'-' + QString::number(*job) : name;
}

DeliveredWorkbook deliverWorkbook(const Workbook& book, const WorkbookDestination& destination,
                                  const ExportProgress& progress, const QString& subject) {
    DeliveredWorkbook delivered;
    if (progress)
        progress(formingStatusText, 0, 1);
    delivered.writeError = madeFolderError(destination.folder);
    if (!delivered.writeError.isEmpty())
        return delivered;
    try {
        const QDateTime now = destination.now ? destination.now() : QDateTime::currentDateTime();
        delivered.path = writeNewWorkbook(book, destination.folder, now, subject);
    } catch (const EWorkbookWriteError& error) {
        delivered.writeError = error.message();
        return delivered;
    }
    if (progress)
        progress(formingStatusText, 1, 1);
    delivered.opened = destination.viewer && destination.viewer->open(delivered.path);
    return delivered;
}

void tellExportOutcome(const ExportOutcome& outcome, const DeliveredWorkbook& delivered,
                       Prompts& prompts) {
    const QString caption = QStringLiteral("Исключение");
    for (const SheetFault& fault : outcome.sheetFaults)
        prompts.messageWithDetail(fault.routine, fault.error, caption, MessageIcon::None);
    const bool written = !delivered.path.isEmpty();
    if (outcome.stopped()) {
        QString detail = outcome.runError;
        detail += QStringLiteral("\n") + (written ? fileDetail(delivered) : delivered.writeError);
        if (written)
            prompts.messageAboutFile(outcome.runFault, detail.trimmed(), delivered.path, caption,
                                     MessageIcon::Error);
        else
            prompts.messageWithDetail(outcome.runFault, detail.trimmed(), caption,
                                      MessageIcon::Error);
        return;
    }
    if (!written) {
        prompts.message(delivered.writeError, QStringLiteral("Ошибка"), MessageIcon::Error);
        return;
    }
    if (outcome.complete()) {
        // The box about closing the spreadsheet program only when one has the workbook.
        prompts.messageAboutFile(
            delivered.opened ? exportSucceededText : exportWrittenNotOpenedText,
            fileDetail(delivered), delivered.path, exportSucceededCaption, MessageIcon::None);
        return;
    }
    QStringList sheets;
    for (const SheetFault& fault : outcome.sheetFaults)
        if (!sheets.contains(fault.sheetName))
            sheets << fault.sheetName;
    prompts.messageAboutFile(QStringLiteral("Данные экспортированы не полностью: листы %1 "
                                            "заполнены не до конца из-за ошибок.")
                                 .arg(sheets.join(QStringLiteral(", "))),
                             fileDetail(delivered), delivered.path, exportSucceededCaption,
                             MessageIcon::Warning);
}

QString runExportAndTell(ExportKind kind, TDataModule1& dataModule, const ExportRequest& request,
                         int periodCount, int trunkGroupCount,
                         const WorkbookDestination& destination, Prompts& prompts,
                         Progress& progress) {
    if (const auto fault = checkExportRequest(kind, request, periodCount, trunkGroupCount)) {
        prompts.message(fault->text, fault->caption, fault->icon);
        return {};
    }
    const Exporter exporter = exporterOf(kind);
    if (!exporter)
        return {};
    const ExportProgress shown = [&progress](const QString& status, int position, int maximum) {
        progress.setRange(maximum);
        progress.setPosition(position);
        progress.setStatusText(status);
    };
    progress.setRange(1);
    progress.setPosition(0);
    progress.setStatusText(loadingStatusText);
    progress.show();
    DeliveredWorkbook delivered;
    ExportOutcome outcome = [&] {
        const ProgressScope closing(progress);
        ExportOutcome made = exporter(dataModule, request, shown);
        // A job that cannot be read back only leaves its number out of the file's name.
        std::optional<long long> job;
        try {
            if (const std::optional<StoredJob> stored = dataModule.catalogue().job(request.measIdx))
                job = stored->seqNbr;
        } catch (const AppError&) {
        }
        delivered = deliverWorkbook(made.workbook, destination, shown, workbookSubject(kind, job));
        return made;
    }();
    tellExportOutcome(outcome, delivered, prompts);
    return outcome.summary;
}

} // namespace traxel
