#include "store/DataModule.h"

#include "common/Errors.h"
#include "store/Columns.h"

#include <QDir>
#include <QStandardPaths>
#include <exception>

namespace traxel {

TDataModule1::TDataModule1(const QString& databasePath, OpenMode mode,
                           const BusyWaitSetting& busyWait)
    : database_(std::make_unique<Database>(databasePath, mode, busyWait)),
      tblMeas(*database_, tbl::Meas), tblRecPrd(*database_, tbl::RecPrd),
      tblObjects(*database_, tbl::Objects), tblOGData(*database_, tbl::OGData),
      tblINCData(*database_, tbl::INCData), tblTKGMnem(*database_, tbl::TKGMNEM),
      tblExchName(*database_, tbl::ExchName) {
    tblObjects.setLookupTable(&tblTKGMnem);
}

TDataModule1::~TDataModule1() = default;

QString TDataModule1::defaultDatabasePath() {
    // Without a home the standard folders would be taken from the root ("//.local/...").
    if (qEnvironmentVariableIsEmpty("HOME"))
        throw EDatabaseError(QStringLiteral(
            "Не найдена домашняя папка пользователя (переменная HOME не задана, в базе "
            "пользователей её нет): файлу базы данных программы негде быть. Укажите базу "
            "данных явно."));
    // Named here rather than after the running program, so that the windows and the
    // command-line tool reach the same file.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/Traxel/Traxel 2.0");
    QDir().mkpath(folder);
    return folder + QStringLiteral("/traxel.sqlite");
}

Database& TDataModule1::database() {
    return *database_;
}

WriteTransaction::WriteTransaction(Database& database, OnError onError)
    : database_(database), onError_(onError), began_(!database.inTransaction()),
      uncaughtAtStart_(std::uncaught_exceptions()) {
    if (began_)
        database_.beginWrite(onError);
}

WriteTransaction::~WriteTransaction() noexcept(false) {
    if (!began_)
        return;
    if (onError_ == OnError::UndoAll) {
        began_ = false;
        database_.rollback();
        return;
    }
    if (std::uncaught_exceptions() > uncaughtAtStart_) {
        try {
            commit();
        } catch (...) {
            // The error already on its way is the one the user hears of.
        }
        return;
    }
    commit();
}

void WriteTransaction::commit() {
    if (!began_)
        return;
    began_ = false;
    database_.commit();
}

} // namespace traxel
