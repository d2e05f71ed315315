#pragma once

#include "store/Catalogue.h"
#include "store/Database.h"
#include "store/Table.h"

#include <QString>
#include <functional>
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

    // Bodies come with the windows that need them.
    std::function<void(Table&)> tblOGDataAfterScroll;
    std::function<void(Table&)> tblINCDataAfterScroll;
    std::function<void(Table&)> dsExchNameDataChange;
    std::function<void(Table&)> tblExchNameAfterPost;
};

// Runs a long write in one transaction that is committed also when an error stops it,
// so that what was stored before the error stays. Inside another transaction it does
// nothing. When the engine itself rolled the transaction back (disk full, I/O error),
// the error raised says that nothing of the operation was stored.
class WriteTransaction {
public:
    explicit WriteTransaction(Database& database);
    // Commits; throws EDBEngineError when the commit fails and no other error is on its
    // way already.
    ~WriteTransaction() noexcept(false);
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    // Commits now; the destructor then has nothing left to do.
    void commit();

private:
    Database& database_;
    bool began_;
    int uncaughtAtStart_;
};

// Runs a write that must be whole or not at all (a deletion and what it takes with it) in
// one transaction: committed by commit(), rolled back when it ends without (an error, or
// the program stopped). Inside another transaction it does nothing.
class AllOrNothingWrite {
public:
    explicit AllOrNothingWrite(Database& database);
    ~AllOrNothingWrite();
    AllOrNothingWrite(const AllOrNothingWrite&) = delete;
    AllOrNothingWrite& operator=(const AllOrNothingWrite&) = delete;

    void commit();

private:
    Database& database_;
    bool began_;
};

} // namespace traxel
