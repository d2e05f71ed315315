// traxel-cli copy: moves a database between files and engines, row for row.

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/DatabaseOption.h"
#include "common/Errors.h"
#include "common/Progress.h"
#include "store/DataModule.h"
#include "store/DatabaseCopy.h"

#include <QStringList>

namespace traxel::cli {

namespace {

const char* const copyUsage =
    "Usage: traxel-cli copy --from DATABASE --to DATABASE [--wait SECONDS]\n"
    "\n"
    "Copies every stored row of the database --from into the database --to, key for key:\n"
    "every table, the ids of jobs, recording periods and trunk groups included, so that\n"
    "the copy reads as the original does. The target must hold no rows (a file that does\n"
    "not exist yet is made); it is written in one transaction, so that a copy stopped\n"
    "part-way leaves it empty. The source is only read. Prints one line:\n"
    "\"copied Meas 1, ExchName 1, RecPrd 7, ...\".\n"
    "\n"
    "  --from DATABASE   the database to copy: a file, or postgresql://...\n"
    "  --to DATABASE     the empty database to copy it into, the same way\n"
    "  --wait SECONDS    how long to wait while another program writes to either\n"
    "                    database, before giving up (default 600)\n"
    "  --help            this text\n";

const QString commandName = QStringLiteral("copy");

QString copiedText(const CopyCounts& counts) {
    QStringList parts;
    for (const auto& [table, rows] : counts.rows)
        parts << table + QChar(u' ') + QString::number(rows);
    return QStringLiteral("copied ") + parts.join(QStringLiteral(", "));
}

} // namespace

int runCopy(const QStringList& args) {
    int exitCode = 0;
    const std::optional<CommandLine> line = parseCommand(
        commandName, args, {QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("wait")},
        copyUsage, exitCode);
    if (!line)
        return exitCode;
    if (!line->positional.isEmpty())
        return usageFailure(commandName,
                            QStringLiteral("лишний аргумент '%1'").arg(line->positional.front()));
    for (const QString& option : {QStringLiteral("from"), QStringLiteral("to")}) {
        if (!line->has(option))
            return usageFailure(commandName, QStringLiteral("не задан --%1").arg(option));
    }
    const std::unique_ptr<TDataModule1> source = openDatabaseNamedBy(
        commandName, *line, QStringLiteral("from"), OpenMode::ReadOnly, exitCode);
    if (!source)
        return exitCode;
    const CreatedDatabaseFile created(databaseFileNamedBy(*line, QStringLiteral("to")));
    std::unique_ptr<TDataModule1> target =
        openDatabaseNamedBy(commandName, *line, QStringLiteral("to"), OpenMode::ReadWrite, exitCode,
                            false, NewDatabaseFile::Allowed);
    if (!target)
        return exitCode;
    const std::unique_ptr<Progress> progress = makeProgress();
    CopyCounts counts;
    {
        progress->setStatusText(QStringLiteral("Копирование базы данных..."));
        progress->show();
        const ProgressScope closing(*progress);
        try {
            counts = copyDatabase(source->database(), target->database(), *progress);
        } catch (const std::exception& error) {
            target.reset();
            created.remove();
            return failure(commandName, errorBoxText(error));
        }
    }
    printOut(copiedText(counts));
    if (counts.marksRebuilt)
        printErr(QStringLiteral("traxel-cli copy: предупреждение: отметки транкгрупп с двумя "
                                "направлениями в источнике не сходились; в копии они "
                                "построены заново по её строкам"));
    return 0;
}

} // namespace traxel::cli
