#include "store/DatabaseCopy.h"

#include "StoreTestSupport.h"
#include "common/Errors.h"
#include "common/Progress.h"
#include "store/Database.h"
#include "store/DatabaseCheck.h"

#include <algorithm>
#include <map>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace traxel::test {
namespace {

const char* const everyTable[] = {"Meas",   "ExchName", "RecPrd",  "Objects",
                                  "OGData", "INCData",  "TKGMNEM", "BothDirections"};

// Every column of every row of each table, as another program reads the file, sorted.
using Dump = std::map<std::string, std::vector<std::string>>;
Dump dump(const QString& file) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    Dump tables;
    for (const char* table : everyTable) {
        sqlite3_stmt* stmt = nullptr;
        const std::string sql = std::string("SELECT * FROM ") + table;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK);
        std::vector<std::string>& rows = tables[table];
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const auto* text = sqlite3_column_text(stmt, i);
                row += std::to_string(sqlite3_column_type(stmt, i)) + ':' +
                       (text != nullptr ? reinterpret_cast<const char*>(text) : "") + '|';
            }
            rows.push_back(row);
        }
        sqlite3_finalize(stmt);
        std::sort(rows.begin(), rows.end());
    }
    sqlite3_close(db);
    return tables;
}

std::size_t rowsIn(const Dump& tables) {
    std::size_t rows = 0;
    for (const auto& [table, tableRows] : tables)
        rows += tableRows.size();
    return rows;
}

class DatabaseCopyTest : public StoreTest {
protected:
    // Two jobs of two exchanges, ids with gaps (a job, a period and trunk groups were
    // deleted), a trunk group with counters of both directions, names with a NULL, through
    // the engine's SQL so that the schema's triggers make the marks.
    void fillSource() {
        dm().database().execute(
            "INSERT INTO Meas (MeasIdx, SeqNbr, Date, MSTID, StrTime) VALUES "
            "(1, 7, '2026-12-05', 'ABC', '08:00:00'), (2, 8, '2026-12-06', 'ABC', NULL), "
            "(5, 7, '2026-12-05', 'XYZ', NULL);"
            "DELETE FROM Meas WHERE MeasIdx = 2;"
            "INSERT INTO ExchName VALUES ('ABC', 'Москва'), ('XYZ', NULL);"
            "INSERT INTO RecPrd VALUES (3, 1, '2026-12-05', '08:00:00', '09:00:00'),"
            "(9, 5, '2026-12-05', '00:00:00', '23:59:00');"
            "INSERT INTO Objects VALUES (4, 1, 12, 0), (6, 1, 30, 1), (11, 5, 12, 1);"
            "INSERT INTO OGData VALUES (3, 4, '08:00:00', '08:15:00', 35, 1.25, 0.125, 1200, "
            "600, 1199, 1203, 5, 7), (3, 4, '08:15:00', '08:30:00', 65535, 2.5, 1e-300, "
            "-2147483648, -1, 0, 0, 0, 0);"
            "INSERT INTO INCData VALUES (3, 4, '08:00:00', '08:15:00', 22, 3.5, 0.75, 120, 40),"
            "(3, 6, '08:00:00', '08:15:00', 20, 0, 0, 300, 100),"
            "(9, 11, '00:00:00', '00:15:00', 1, 0.5, 0.5, 1, 1);"
            "INSERT INTO TKGMNEM VALUES ('ABC', 12, 'Двенадцать', 30), ('ABC', 30, NULL, NULL),"
            "('XYZ', 12, 'x', NULL);");
    }

    QString targetPath() const { return filePath(QStringLiteral("copy.sqlite")); }
    SilentProgress progress_;
};

TEST_F(DatabaseCopyTest, CopiesEveryRowWithItsIdsIntoASoundDatabase) {
    fillSource();
    const Dump source = dump(databasePath());
    ASSERT_EQ(source.at("BothDirections").size(), 1U) << "the fixture has a bothway group";

    CopyCounts counts;
    {
        Database target(targetPath());
        counts = copyDatabase(dm().database(), target, progress_);
        EXPECT_TRUE(checkDatabase(target).empty());
    }

    EXPECT_EQ(dump(targetPath()), source);
    EXPECT_FALSE(counts.marksRebuilt);
    std::int64_t copied = 0;
    for (const auto& [table, rows] : counts.rows)
        copied += rows;
    EXPECT_EQ(static_cast<std::size_t>(copied), rowsIn(source));
    EXPECT_EQ(counts.rows.front(), (std::pair<QString, std::int64_t>{QStringLiteral("Meas"), 2}));
    // Rows added to the copy are numbered after the copied ids.
    Database target(targetPath());
    target.execute("INSERT INTO Meas (SeqNbr, Date, MSTID) VALUES (9, '2026-12-07', 'ABC')");
    EXPECT_EQ(target.connection().lastInsertId(), 6);
}

TEST_F(DatabaseCopyTest, ATargetHoldingAnyRowIsRefusedAndLeftAsItWas) {
    fillSource();
    for (const char* row : {"INSERT INTO ExchName VALUES ('QQQ', NULL)",
                            "INSERT INTO BothDirections VALUES (1, 1)"}) {
        SCOPED_TRACE(row);
        const QString path = filePath(QString::fromUtf8(row).section(u' ', 2, 2));
        { Database target(path); }
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, row, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
        const Dump before = dump(path);

        Database target(path);
        try {
            copyDatabase(dm().database(), target, progress_);
            ADD_FAILURE() << "copied into a database that holds rows";
        } catch (const EDatabaseError& error) {
            EXPECT_EQ(
                error.message(),
                QStringLiteral("База данных ") + path +
                    QStringLiteral(" не пуста: копировать можно только в пустую базу данных"));
        }
        EXPECT_EQ(dump(path), before);
    }
}

TEST_F(DatabaseCopyTest, MarksThatDoNotHoldInTheSourceAreMadeAgainInTheCopy) {
    fillSource();
    const Dump sound = dump(databasePath());
    dm().database().execute("DELETE FROM BothDirections");

    Database target(targetPath());
    const CopyCounts counts = copyDatabase(dm().database(), target, progress_);

    EXPECT_TRUE(counts.marksRebuilt);
    EXPECT_TRUE(checkDatabase(target).empty());
    EXPECT_EQ(dump(targetPath()), sound);
}

TEST_F(DatabaseCopyTest, ACopyStoppedPartWayLeavesTheTargetEmpty) {
    fillSource();
    {
        Database target(targetPath());
        // An index whose value cannot be computed for one counter row (an integer overflow).
        target.execute("CREATE INDEX refuse ON INCData "
                       "(CASE WHEN SEIZ = 300 THEN abs(-9223372036854775807 - 1) END)");
    }

    Database target(targetPath());
    EXPECT_THROW(copyDatabase(dm().database(), target, progress_), EDatabaseError);

    EXPECT_EQ(rowsIn(dump(targetPath())), 0U);
    EXPECT_FALSE(target.inTransaction());
}

} // namespace
} // namespace traxel::test
