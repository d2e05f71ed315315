#pragma once

#include "store/Table.h"

#include <QString>

#include <memory>

namespace traxel {

class Database;

// Holds the seven tables of one database file, each closed until a window opens it.
class TDataModule1 {
public:
    // Opens (and on first use creates) the database file. Throws EDBEngineError when the
    // file cannot be opened or is not a database of this program.
    explicit TDataModule1(const QString& databasePath);
    ~TDataModule1();

    // The file the alias "Traxel 2.0" stands for.
    static QString defaultDatabasePath();

    Database& database();

    Table& tblMeas;
    Table& tblRecPrd;
    Table& tblObjects;
    Table& tblOGData;
    Table& tblINCData;
    Table& tblTKGMnem;
    Table& tblExchName;

    // Bodies come with the windows that need them.
    std::function<void(Table&)> tblOGDataAfterScroll;
    std::function<void(Table&)> tblINCDataAfterScroll;
    std::function<void(Table&)> dsExchNameDataChange;
    std::function<void(Table&)> tblExchNameAfterPost;

private:
    std::unique_ptr<Database> database_;
};

// The one instance, created at start-up right after the main window.
extern TDataModule1* DataModule1;

// Runs a long write in one transaction that is committed also when an error stops it,
// so that what was stored before the error stays.
class WriteTransaction {
public:
    explicit WriteTransaction(Database& database);
    ~WriteTransaction(); // commits
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

private:
    Database& database_;
    bool began_;
};

} // namespace traxel
