#include "intake/TkgMnemLookup.h"

#include "common/Errors.h"
#include "common/FileNames.h"
#include "common/Progress.h"
#include "report/MnemonicFile.h"
#include "store/Columns.h"
#include "store/DataModule.h"

#include <QDir>
#include <QFile>

namespace traxel {

namespace {

const QString defaultTkgMnemFileName = QStringLiteral("160.s12");

// "160.s12" in the report's folder.
QString defaultTkgMnemFile(const QString& tkgMnemDir) {
    return QDir(tkgMnemDir).filePath(defaultTkgMnemFileName);
}

} // namespace

// The file the exchange delivers comes from a system that ignores case in file names, so
// "160.S12" beside the report counts as well.
QString tkgMnemFileBeside(const QString& tkgMnemDir) {
    const QString preset = defaultTkgMnemFile(tkgMnemDir);
    if (pathExists(preset))
        return preset;
    // Name filters match without regard to case unless told otherwise.
    const QStringList variants =
        QDir(tkgMnemDir).entryList({defaultTkgMnemFileName}, QDir::Files, QDir::Name);
    return variants.isEmpty() ? preset : QDir(tkgMnemDir).filePath(variants.front());
}

namespace {

// Switches the filter off and closes the table, also when a database error ends the
// lookup, so that the next window finds it as every window leaves it.
class FilteredTableGuard {
public:
    explicit FilteredTableGuard(Table& table) : table_(table) {}
    ~FilteredTableGuard() {
        if (!closed_) {
            try {
                finish();
            } catch (...) {
                // Already leaving with an error of its own.
            }
        }
    }
    void finish() {
        closed_ = true;
        table_.setFiltered(false);
        table_.close();
    }
    FilteredTableGuard(const FilteredTableGuard&) = delete;
    FilteredTableGuard& operator=(const FilteredTableGuard&) = delete;

private:
    Table& table_;
    bool closed_ = false;
};

bool readTkgMnemFromDatabase(Table& tblTKGMnem, M_Tkg_Mnem_List& TkgMnemList, Progress& progress) {
    const int rows = tblTKGMnem.recordCount();
    if (rows == 0)
        return false;
    tblTKGMnem.first();
    progress.setRange(rows);
    progress.setPosition(0);
    progress.setStatusText(QStringLiteral("Считывание мнемоник транкгруп из БД..."));
    for (; !tblTKGMnem.eof(); tblTKGMnem.next()) {
        TkgMnemList.push_back(
            {tblTKGMnem.asInteger(col::TkgID), tblTKGMnem.asString(col::TkgMnem)});
        progress.step();
    }
    return true;
}

enum class AttemptResult { Read, CannotOpen, Unreadable };

AttemptResult readTkgMnemFile(const QString& fileName, M_Tkg_Mnem_List& TkgMnemList,
                              Progress& progress) {
    QFile file;
    if (!openForReading(file, fileName))
        return AttemptResult::CannotOpen;
    try {
        ReadTkgMnemTable(file, TkgMnemList, progress);
    } catch (const AppError&) {
        // Names read before the failure stay in the list.
        return AttemptResult::Unreadable;
    }
    return AttemptResult::Read;
}

// Tries the file in `state` until it reads or the user gives up.
TkgMnemSource readTkgMnemFileWithRetry(M_Tkg_Mnem_List& TkgMnemList, TkgMnemFileState& state,
                                       Progress& progress, Prompts& prompts) {
    for (;;) {
        const AttemptResult result = readTkgMnemFile(state.TkgMnemFileName, TkgMnemList, progress);
        if (result == AttemptResult::Read)
            return TkgMnemSource::File;
        const TkgMnemSource failed = result == AttemptResult::CannotOpen
                                         ? TkgMnemSource::FileNotOpened
                                         : TkgMnemSource::FileNotUnderstood;
        const bool retry =
            result == AttemptResult::CannotOpen
                ? prompts.askYesNo(tkgMnemCannotOpenText(state.TkgMnemDir),
                                   tkgMnemCannotOpenCaption(), MessageIcon::Exclamation)
                : prompts.askYesNo(tkgMnemWrongFileText(), tkgMnemWrongFileCaption(),
                                   MessageIcon::Exclamation);
        if (!retry)
            return failed;
        const std::optional<QString> chosen = prompts.openFile(dlgOpenTkgMnemFile(state));
        if (!chosen)
            return failed;
        dlgOpenTkgMnemFileCanClose(state, *chosen);
    }
}

} // namespace

QString tkgMnemCannotOpenText(const QString& tkgMnemDir) {
    return QStringLiteral("Невозможно открыть файл ") +
           QDir::toNativeSeparators(defaultTkgMnemFile(tkgMnemDir)) +
           QStringLiteral(",  содержащий мнемоники транкгрупп. Если Вы не укажете, где лежит  "
                          "этот файл, то в списке транкгрупп будут не мнемоники, а лишь "
                          "идентификаторы! Желаете указать, какой файл мнемоник следует "
                          "использовать?");
}

QString tkgMnemCannotOpenCaption() {
    return QStringLiteral("Маленькие проблемы однако...");
}

QString tkgMnemWrongFileText() {
    return QStringLiteral("Неправильный файл какой-то.  Не могу его понять... 8-( Так что - "
                          "мнемоник не увидите, будут одни идентификаторы. Может выберем "
                          "другой файл?");
}

QString tkgMnemWrongFileCaption() {
    return QStringLiteral("Проблемы уже чуть побольше...");
}

OpenFileRequest dlgOpenTkgMnemFile(const TkgMnemFileState& state) {
    OpenFileRequest request;
    request.title = QStringLiteral("Выбор файла с данными о мнемониках транкгрупп");
    request.initialDir = state.TkgMnemDir;
    request.fileName = defaultTkgMnemFileName;
    request.filter = QStringLiteral("Files from S-12 (*.s12)|*.s12|All files (*.*)|*.*");
    request.defaultExtension = QStringLiteral("s12");
    return request;
}

void dlgOpenTkgMnemFileCanClose(TkgMnemFileState& state, const QString& chosenFileName) {
    state.TkgMnemFileName = chosenFileName;
}

TkgMnemSource LookUpTkgMnemonics(TDataModule1& dataModule, const QString& mstid,
                                 const QString& reportFileName, M_Tkg_Mnem_List& TkgMnemList,
                                 TkgMnemFileState& state, Progress& progress, Prompts& prompts) {
    progress.setStatusText(QStringLiteral("Поиск данных о мнемониках транкгрупп..."));
    Table& tblTKGMnem = dataModule.tblTKGMnem;
    tblTKGMnem.open();
    FilteredTableGuard tableGuard(tblTKGMnem);
    tblTKGMnem.setFilter(FilterCondition::byExchange(mstid));
    tblTKGMnem.setFiltered(true);
    TkgMnemSource source = TkgMnemSource::Database;
    if (!readTkgMnemFromDatabase(tblTKGMnem, TkgMnemList, progress)) {
        state.TkgMnemDir = folderOf(reportFileName);
        state.TkgMnemFileName = tkgMnemFileBeside(state.TkgMnemDir);
        source = readTkgMnemFileWithRetry(TkgMnemList, state, progress, prompts);
    }
    tableGuard.finish();
    return source;
}

} // namespace traxel
