// A database file as another program may leave it: of the previous version (upgraded
// once, keeping every key), with tables of other columns, with values that do not parse
// or do not fit; and the texts that tell jobs of several exchanges apart.

#include "StoreTestSupport.h"
#include "common/DateTime.h"
#include "common/Errors.h"
#include "store/Columns.h"
#include "store/CounterRows.h"
#include "store/JobListTexts.h"
#include "store/Schema.h"
#include "store/SqlBuilder.h"

#include <QFile>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <unordered_set>
#include <vector>

namespace traxel::test {
namespace {

void rawExecute(const QString& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "") << " in " << sql;
    sqlite3_free(error);
    sqlite3_close(db);
}

std::string rawQuery(const QString& path, const std::string& sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
    std::string rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const auto* text = sqlite3_column_text(stmt, i);
            rows +=
                (i > 0 ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "∅");
        }
        rows += ";";
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One job of exchange AAA: a recording period, an outgoing trunk group, one output period.
void storeOneJob(TDataModule1& dm) {
    for (Table* t : {&dm.tblMeas, &dm.tblRecPrd, &dm.tblObjects, &dm.tblOGData})
        t->open();
    addRow(dm.tblMeas,
           {{"SeqNbr", 1}, {"Date", encodeDate(2026, 12, 1)}, {"MSTID", QStringLiteral("AAA")}});
    addRow(dm.tblRecPrd, {{"MeasIdx", 1},
                          {"RecDate", encodeDate(2026, 12, 1)},
                          {"StartRecTime", encodeTime(0, 0)},
                          {"EndRecTime", encodeTime(23, 59)}});
    addRow(dm.tblObjects, {{"MeasIdx", 1}, {"ObjID", 7}, {"OgOrInc", false}});
    addRow(dm.tblOGData, {{"RecPrdIdx", 1},
                          {"ObjIdx", 1},
                          {"StrOutTime", encodeTime(8, 0)},
                          {"EndOutTime", encodeTime(8, 15)},
                          {"AVLB", 30},
                          {"OCC", 1.5},
                          {"COCC", 1.0},
                          {"SEIZ", 4},
                          {"ANSW", 3},
                          {"THRSW", 2},
                          {"CALLATT", 5},
                          {"CONG", 0},
                          {"OFFDATG", 0}});
    for (Table* t : {&dm.tblMeas, &dm.tblRecPrd, &dm.tblObjects, &dm.tblOGData})
        t->close();
}

class DamagedDatabase : public ::testing::Test {
protected:
    DamagedDatabase() {
        TDataModule1 dm(databasePath());
        storeOneJob(dm);
    }
    QString databasePath() const { return dir_.filePath(QStringLiteral("traxel.sqlite")); }
    // Does `damage` to the file by the engine alone.
    void reopenWith(const std::string& damage) { rawExecute(databasePath(), damage); }
    std::unique_ptr<TDataModule1> open(OpenMode mode = OpenMode::ReadWrite) {
        return std::make_unique<TDataModule1>(databasePath(), mode);
    }

private:
    QTemporaryDir dir_;
};

// The message of the error `work` throws; empty when it throws none.
QString errorOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const AppError& e) {
        return e.message();
    }
    return QString();
}

// The file as the previous version of the program made it: the job's key without the
// exchange, no index "ObjectId".
const char* const secondVersion =
    "DROP INDEX Meas_SeqNbr_Date_MSTID; CREATE UNIQUE INDEX Meas_SeqNbr_Date ON "
    "Meas(SeqNbr, Date); DROP INDEX Objects_ObjectId; PRAGMA user_version=2;";

TEST_F(DamagedDatabase, AFileOfTheSecondVersionIsReadAsItIsAndUpgradedOnceKeepingItsKeys) {
    reopenWith(secondVersion);
    const std::string rowsBefore = rawQuery(databasePath(), "SELECT * FROM Meas") +
                                   rawQuery(databasePath(), "SELECT * FROM Objects");
    const QByteArray before = fileBytes(databasePath());
    {
        // Read only: in the order "ObjectId" without the index, the file left as it was.
        const auto reader = open(OpenMode::ReadOnly);
        Table& objects = reader->tblObjects;
        objects.setIndexName(idx::ObjectId);
        objects.open();
        EXPECT_EQ(objects.asInteger(col::ObjID), 7);
    }
    EXPECT_EQ(fileBytes(databasePath()), before);

    {
        const auto writer = open();
        // Another exchange's job of the same number and date now has a place of its own.
        Table& meas = writer->tblMeas;
        meas.open();
        addRow(
            meas,
            {{"SeqNbr", 1}, {"Date", encodeDate(2026, 12, 1)}, {"MSTID", QStringLiteral("BBB")}});
        EXPECT_EQ(meas.asInteger(col::MeasIdx), 2);
    }
    EXPECT_EQ(rawQuery(databasePath(), "PRAGMA user_version"),
              std::to_string(traxelSchemaVersion) + ";");
    EXPECT_EQ(rawQuery(databasePath(), "SELECT name FROM sqlite_master WHERE name IN "
                                       "('Meas_SeqNbr_Date', 'Meas_SeqNbr_Date_MSTID', "
                                       "'Objects_ObjectId') ORDER BY name"),
              "Meas_SeqNbr_Date_MSTID;Objects_ObjectId;");
    EXPECT_EQ(rawQuery(databasePath(), "SELECT * FROM Meas WHERE MeasIdx = 1") +
                  rawQuery(databasePath(), "SELECT * FROM Objects"),
              rowsBefore);
}

TEST_F(DamagedDatabase, AnUpgradeStoppedPartWayLeavesTheFileOfTheSecondVersion) {
    // The index "ObjectId" cannot be made: a view of its name is in the way.
    reopenWith(std::string(secondVersion) + "CREATE VIEW Objects_ObjectId AS SELECT 1;");
    EXPECT_THROW(open(), EDBEngineError);
    EXPECT_EQ(rawQuery(databasePath(), "PRAGMA user_version"), "2;");
    EXPECT_EQ(rawQuery(databasePath(), "SELECT name FROM sqlite_master WHERE name LIKE "
                                       "'Meas_SeqNbr%' ORDER BY name"),
              "Meas_SeqNbr_Date;");
}

// The file as the third version made it: the marks kept by the program's own writes, no
// triggers; a counter row written past the program left its row without its mark.
std::string thirdVersion() {
    std::string sql;
    for (const QString& trigger : SqlBuilder::bothDirectionsTriggers())
        sql += "DROP TRIGGER " + trigger.toStdString() + ";";
    return sql + "INSERT INTO INCData (RecPrdIdx, ObjIdx, StrOutTime) VALUES (1, 1, '08:00:00');"
                 "PRAGMA user_version=3;";
}

TEST_F(DamagedDatabase, AFileOfTheThirdVersionIsReadAsItIsAndGetsTheMarksKeptByItsSchema) {
    reopenWith(thirdVersion());
    const QByteArray before = fileBytes(databasePath());
    {
        const auto reader = open(OpenMode::ReadOnly);
        EXPECT_TRUE(reader->database().marks().ofJob(1).empty());
    }
    EXPECT_EQ(fileBytes(databasePath()), before);

    {
        const auto writer = open();
        EXPECT_EQ(writer->database().marks().ofJob(1), std::unordered_set<int>{1});
    }
    EXPECT_EQ(rawQuery(databasePath(), "PRAGMA user_version"),
              std::to_string(traxelSchemaVersion) + ";");
    EXPECT_EQ(rawQuery(databasePath(), "SELECT count(*) FROM sqlite_master WHERE type = 'trigger'"),
              std::to_string(SqlBuilder::bothDirectionsTriggers().size()) + ";");
    reopenWith("DELETE FROM INCData;");
    EXPECT_EQ(rawQuery(databasePath(), "SELECT count(*) FROM BothDirections"), "0;");
}

struct DamageCase {
    const char* name;
    const char* damage;
    // Found when the file is opened; otherwise when the value is read.
    bool atOpen;
    // What the message says after the file's name (at open) or in full (when read).
    const char16_t* message;
};

const DamageCase damageCases[] = {
    {"CounterTableLacksAColumn", "ALTER TABLE OGData DROP COLUMN ANSW;", true,
     u"таблица OGData не имеет поля ANSW"},
    {"CounterTableHasAnotherColumn", "ALTER TABLE INCData ADD COLUMN Extra INTEGER;", true,
     u"таблица INCData имеет лишние поля: Extra"},
    {"ColumnOfAnotherKind",
     "DROP TABLE ExchName; CREATE TABLE ExchName (MSTID TEXT NOT NULL, ExchName INTEGER);", true,
     u"таблица ExchName: поле ExchName имеет тип INTEGER вместо TEXT"},
    {"DateThatDoesNotParse", "UPDATE RecPrd SET RecDate = '2026-13-45';", false,
     u"Таблица RecPrd, поле RecDate, запись 1: значение \"2026-13-45\" не является датой"},
    {"NullEndTime", "UPDATE OGData SET EndOutTime = NULL;", false,
     u"Таблица OGData, поле EndOutTime, запись 1: нет значения"},
    {"TimeThatDoesNotParse", "UPDATE OGData SET StrOutTime = '8 o''clock';", false,
     u"Таблица OGData, поле StrOutTime, запись 1: значение \"8 o'clock\" не является временем"},
    {"TextForACounter", "UPDATE OGData SET SEIZ = 'many';", false,
     u"Таблица OGData, поле SEIZ, запись 1: значение \"many\" не является целым числом"},
    {"JobNumberBeyond32Bits", "UPDATE Meas SET SeqNbr = 4294967297;", false,
     u"Таблица Meas, поле SeqNbr, запись 1: значение 4294967297 больше, чем может принять "
     u"программа"},
};

class DamagedTables : public DamagedDatabase, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedTables, AreToldNamingTableColumnAndRowNeverReadAsDefaults) {
    const DamageCase& c = GetParam();
    reopenWith(c.damage);
    const QString expected = QString::fromUtf16(c.message);
    if (c.atOpen) {
        for (const OpenMode mode : {OpenMode::ReadWrite, OpenMode::ReadOnly}) {
            const QByteArray before = fileBytes(databasePath());
            const QString message = errorOf([&] { open(mode); });
            EXPECT_TRUE(message.contains(databasePath() + QChar(u' ') + expected))
                << message.toStdString();
            EXPECT_EQ(fileBytes(databasePath()), before);
        }
        return;
    }
    const auto reader = open(OpenMode::ReadOnly);
    TDataModule1& dm = *reader;
    // Every way of reading the value tells the same.
    const std::vector<std::function<void()>> reads{
        [&] {
            for (Table* t : {&dm.tblMeas, &dm.tblRecPrd, &dm.tblOGData}) {
                t->open();
                for (const FieldDef& field : t->fields()) {
                    t->asString(field.name);
                    if (field.type == FieldType::Integer)
                        t->asInteger(field.name);
                }
                t->close();
            }
        },
        [&] {
            CounterRowReader(dm.database(), false).readPeriod(1, [](int, const CounterRow&) {});
        },
    };
    bool told = false;
    for (const auto& read : reads) {
        const QString message = errorOf(read);
        if (!message.isEmpty()) {
            EXPECT_EQ(message, expected);
            told = true;
        }
    }
    EXPECT_TRUE(told) << "read without a word";
}

INSTANTIATE_TEST_SUITE_P(All, DamagedTables, ::testing::ValuesIn(damageCases),
                         [](const auto& param) { return std::string(param.param.name); });

// A stored value beyond 32 bits is read as itself wherever a counter is read.
TEST_F(DamagedDatabase, CountersBeyond32BitsAreReadAsThemselves) {
    reopenWith("UPDATE OGData SET AVLB = 99999999999, SEIZ = 9223372036854775807;");
    const auto reader = open(OpenMode::ReadOnly);
    CounterRow read;
    CounterRowReader(reader->database(), false).readPeriod(1, [&](int, const CounterRow& row) {
        read = row;
    });
    EXPECT_EQ(read.AVLB, 99999999999LL);
    EXPECT_EQ(read.SEIZ, 9223372036854775807LL);
    Table& og = reader->tblOGData;
    og.open();
    EXPECT_EQ(og.asLargeInteger(col::AVLB), 99999999999LL);
    EXPECT_EQ(og.value(col::AVLB).toLongLong(), 99999999999LL);
    EXPECT_EQ(og.asString(col::SEIZ), QStringLiteral("9223372036854775807"));
    EXPECT_EQ(og.readRows(0, 1).front()[og.fieldIndex(col::AVLB)].toLongLong(), 99999999999LL);
    EXPECT_EQ(errorOf([&] { og.asInteger(col::AVLB); }),
              QStringLiteral("Таблица OGData, поле AVLB, запись 1: значение 99999999999 больше, "
                             "чем может принять программа"));
}

TEST(JobListTexts, TheExchangeTellsApartJobsOfOneNumber) {
    EXPECT_EQ(
        jobListTexts({{12, QStringLiteral("MSK")},
                      {13, QStringLiteral("MSK")},
                      {12, QStringLiteral("XYZ")},
                      {14, QStringLiteral("XYZ")},
                      {14, QStringLiteral("XYZ")}}),
        (QStringList{QStringLiteral("12 (MSK)"), QStringLiteral("13"), QStringLiteral("12 (XYZ)"),
                     QStringLiteral("14"), QStringLiteral("14")}));
    EXPECT_EQ(jobListTexts(std::vector<JobListItem>{}), QStringList());
}

} // namespace
} // namespace traxel::test
