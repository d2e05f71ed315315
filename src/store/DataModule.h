#pragma once

#include "store/Catalogue.h"
#include "store/Database.h"
#include "store/Table.h"

#include <QString>
#include <memory>

namespace traxel {

// Holds the seven tables of one database file, each closed until a window opens it.
class TDataModule1 {
public:
    // Opens the database file as `mode` says (ReadWrite creates it on first use). Throws
    // EDBEngineError when the file cannot be opened or is not a database of this program.
    explicit TDataModule1(const QString& databasePath, OpenMode mode = OpenMode::ReadWrite,
                          const BusyWaitSetting& busyWait = {});
    ~TDataModule1();
    TDataModule1(const TDataModule1&) = delete;
    TDataModule1& operator=(const TDataModule1&) = delete;

    // The file the alias "Traxel 2.0" stands for; its folder is created when missing.
    // Throws EDatabaseError when there is no home folder to hold it.
    static QString defaultDatabasePath();

    Database& database();
    // What is stored, by key, whatever the tables below are left on.
    Catalogue catalogue() { return Catalogue(*database_); }

private:
    std::unique_ptr<Database> database_; // before the tables, which use it

public:
    Table tblMeas;
    Table tblRecPrd;
    Table tblObjects;
    Table tblOGData;
    Table tblINCData;
    Table tblTKGMnem;
    Table tblExchName;
};

// Runs a write in one transaction. Ended by commit(), or else as its rule `onError` says
// (an error stopped it, or the program ended it some other way): KeepWritten commits what
// was written before, UndoAll rolls it all back. Inside another transaction it does
// nothing: the outer one decides. When the engine itself rolled the transaction back
// (disk full, I/O error), the error raised says that nothing of the operation was stored.
class WriteTransaction {
public:
    WriteTransaction(Database& database, OnError onError);
    // Without commit(): as `onError` says. A commit that fails throws EDBEngineError
    // unless another error is on its way already.
    ~WriteTransaction() noexcept(false);
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    // Commits now; the destructor then has nothing left to do.
    void commit();

private:
    Database& database_;
    const OnError onError_;
    bool began_;
    int uncaughtAtStart_;
};

} // namespace traxel
