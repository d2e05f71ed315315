#include "store/SqlBuilder.h"

#include "StoreTestSupport.h"
#include "common/DateTime.h"
#include "store/Columns.h"
#include "store/Filter.h"
#include "store/Schema.h"
#include "store/sqlite/SqliteDialect.h"
#include "store/sqlite/SqliteEngine.h"

#include <sqlite3.h>

namespace traxel::test {
namespace {

using Read = SqlBuilder::Read;

const TableDef& def(const QString& table) {
    const TableDef* found = findTableDef(table);
    EXPECT_NE(found, nullptr) << table.toStdString();
    return *found;
}

int at(const QString& table, const QString& field) {
    return def(table).fieldPosition(field);
}

const char* const ogDataRow = "SELECT \"RecPrdIdx\",\"ObjIdx\",\"StrOutTime\",\"EndOutTime\","
                              "\"AVLB\",\"OCC\",\"COCC\",\"SEIZ\",\"ANSW\",\"THRSW\",\"CALLATT\","
                              "\"CONG\",\"OFFDATG\",rowid FROM \"OGData\"";

// The statements of the cursor, read as the engine gets them.
TEST(SqlBuilderTest, ReadsSeekFromTheCurrentKeyInTheReadOrder) {
    struct Case {
        const char* what;
        QString table;
        Read read;
        std::vector<int> equal;
        std::vector<int> order;
        QString sql;
    };
    const std::vector<int> exchange{at(tbl::ExchName, col::MSTID)};
    const std::vector<int> period{at(tbl::OGData, col::RecPrdIdx), at(tbl::OGData, col::ObjIdx)};
    const std::vector<int> start{at(tbl::OGData, col::StrOutTime)};
    const std::vector<int> none;
    const QString names = QStringLiteral("SELECT \"MSTID\",\"ExchName\",rowid FROM \"ExchName\"");
    const QString og = QString::fromUtf8(ogDataRow);
    for (const Case& c : std::vector<Case>{
             {"first", tbl::ExchName, Read::First, none, exchange,
              names + QStringLiteral(" ORDER BY \"MSTID\",rowid LIMIT 1")},
             {"last", tbl::ExchName, Read::Last, none, exchange,
              names + QStringLiteral(" ORDER BY \"MSTID\" DESC,rowid DESC LIMIT 1")},
             {"next", tbl::ExchName, Read::Next, none, exchange,
              names + QStringLiteral(" WHERE (\"MSTID\",rowid)>(?,?) ORDER BY \"MSTID\",rowid "
                                     "LIMIT 1")},
             {"prior", tbl::ExchName, Read::Prior, none, exchange,
              names + QStringLiteral(" WHERE (\"MSTID\",rowid)<(?,?) ORDER BY \"MSTID\" DESC,"
                                     "rowid DESC LIMIT 1")},
             {"forward", tbl::ExchName, Read::Forward, none, exchange,
              names + QStringLiteral(" WHERE (\"MSTID\",rowid)>(?,?) ORDER BY \"MSTID\",rowid "
                                     "LIMIT 1 OFFSET ?")},
             {"backward", tbl::ExchName, Read::Backward, none, exchange,
              names + QStringLiteral(" WHERE (\"MSTID\",rowid)<(?,?) ORDER BY \"MSTID\" DESC,"
                                     "rowid DESC LIMIT 1 OFFSET ?")},
             {"count", tbl::ExchName, Read::Count, none, exchange,
              QStringLiteral("SELECT count(*) FROM \"ExchName\"")},
             // The filter fixes the only order key: the row id alone orders the rest.
             {"count before, filtered", tbl::ExchName, Read::CountBefore, exchange, none,
              QStringLiteral("SELECT count(*) FROM \"ExchName\" WHERE \"MSTID\"=? AND rowid<?")},
             {"count after, filtered", tbl::ExchName, Read::CountAfter, exchange, none,
              QStringLiteral("SELECT count(*) FROM \"ExchName\" WHERE \"MSTID\"=? AND rowid>?")},
             {"next, filtered", tbl::ExchName, Read::Next, exchange, none,
              names + QStringLiteral(" WHERE \"MSTID\"=? AND rowid>? ORDER BY rowid LIMIT 1")},
             {"first of a trunk group", tbl::OGData, Read::First, period, start,
              og + QStringLiteral(" WHERE \"RecPrdIdx\"=? AND \"ObjIdx\"=? ORDER BY "
                                  "\"StrOutTime\",rowid LIMIT 1")},
             {"next of a trunk group", tbl::OGData, Read::Next, period, start,
              og + QStringLiteral(" WHERE \"RecPrdIdx\"=? AND \"ObjIdx\"=? AND "
                                  "(\"StrOutTime\",rowid)>(?,?) ORDER BY \"StrOutTime\",rowid "
                                  "LIMIT 1")},
             // Deleting a selection reads its row ids alone.
             {"row ids", tbl::ExchName, Read::RowIds, none, exchange,
              QStringLiteral("SELECT rowid FROM \"ExchName\"")},
             {"row ids, filtered", tbl::OGData, Read::RowIds, period, start,
              QStringLiteral("SELECT rowid FROM \"OGData\" WHERE \"RecPrdIdx\"=? AND "
                             "\"ObjIdx\"=?")},
             // Whether there is a row at all: any one, in no order (a server sorts nothing).
             {"any row", tbl::OGData, Read::Any, period, start,
              QStringLiteral("SELECT rowid FROM \"OGData\" WHERE \"RecPrdIdx\"=? AND "
                             "\"ObjIdx\"=? LIMIT 1")},
             // A grid's pages: the first by position, the ones after it by seeking on.
             {"page at", tbl::ExchName, Read::PageAt, none, exchange,
              names + QStringLiteral(" ORDER BY \"MSTID\",rowid LIMIT ? OFFSET ?")},
             {"page after", tbl::ExchName, Read::PageAfter, none, exchange,
              names + QStringLiteral(" WHERE (\"MSTID\",rowid)>(?,?) ORDER BY \"MSTID\",rowid "
                                     "LIMIT ?")},
             {"page after, filtered", tbl::OGData, Read::PageAfter, period, start,
              og + QStringLiteral(" WHERE \"RecPrdIdx\"=? AND \"ObjIdx\"=? AND "
                                  "(\"StrOutTime\",rowid)>(?,?) ORDER BY \"StrOutTime\",rowid "
                                  "LIMIT ?")},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SqlBuilder(def(c.table)).read(c.read, c.equal, c.order), c.sql);
    }
}

// A read in the order of a whole unique key has no ties: the row id after the key would only
// make a server sort rows its index already gives in that order.
TEST(SqlBuilderTest, TheRowIdBreaksTiesOnlyWhereThereCanBeAny) {
    struct Case {
        QString table;
        std::vector<QString> equal;
        std::vector<QString> order;
        const char* orderBy;
    };
    const Case cases[] = {
        {tbl::OGData,
         {col::RecPrdIdx},
         {col::ObjIdx, col::StrOutTime},
         " ORDER BY \"ObjIdx\",\"StrOutTime\""},
        {tbl::OGData, {col::RecPrdIdx, col::ObjIdx}, {col::StrOutTime}, " ORDER BY \"StrOutTime\""},
        {tbl::OGData, {col::RecPrdIdx}, {col::ObjIdx}, " ORDER BY \"ObjIdx\",rowid"},
        {tbl::OGData,
         {},
         {col::ObjIdx, col::StrOutTime},
         " ORDER BY \"ObjIdx\",\"StrOutTime\",rowid"},
        {tbl::Objects, {col::MeasIdx}, {col::ObjID}, " ORDER BY \"ObjID\""},
        // every field of the key named, but none to order by: the row id is the order
        {tbl::Objects, {col::MeasIdx, col::ObjID}, {}, " ORDER BY rowid"},
        {tbl::Objects, {col::MeasIdx}, {}, " ORDER BY rowid"},
    };
    for (const Case& c : cases) {
        std::vector<int> equal, order;
        for (const QString& field : c.equal)
            equal.push_back(at(c.table, field));
        for (const QString& field : c.order)
            order.push_back(at(c.table, field));
        const int selected[] = {at(c.table, col::MeasIdx) >= 0 ? at(c.table, col::MeasIdx)
                                                               : at(c.table, col::RecPrdIdx)};
        const QString sql = SqlBuilder(def(c.table)).readRows(selected, equal, order);
        EXPECT_TRUE(sql.endsWith(QString::fromUtf8(c.orderBy)))
            << sql.toStdString() << " | expected " << c.orderBy;
    }
}

TEST(SqlBuilderTest, WritesNameEveryStoredFieldButTheAutoIncKey) {
    const SqlBuilder meas(def(tbl::Meas));
    EXPECT_EQ(meas.insertRow(), QStringLiteral("INSERT INTO \"Meas\" (\"SeqNbr\",\"Date\","
                                               "\"StrDate\",\"StrTime\",\"EndDate\",\"EndTime\","
                                               "\"MSTID\") VALUES (?,?,?,?,?,?,?)"));
    EXPECT_EQ(
        meas.updateRow(),
        QStringLiteral("UPDATE \"Meas\" SET \"SeqNbr\"=?,\"Date\"=?,\"StrDate\"=?,"
                       "\"StrTime\"=?,\"EndDate\"=?,\"EndTime\"=?,\"MSTID\"=? WHERE rowid=?"));
    EXPECT_EQ(meas.deleteRow(), QStringLiteral("DELETE FROM \"Meas\" WHERE rowid=?"));
    // Lookup fields are computed, not stored.
    EXPECT_EQ(SqlBuilder(def(tbl::Objects)).insertRow(),
              QStringLiteral("INSERT INTO \"Objects\" (\"MeasIdx\",\"ObjID\",\"OgOrInc\") "
                             "VALUES (?,?,?)"));
}

TEST(SqlBuilderTest, ALookupReadsOneValueOfTheFirstMatchingRow) {
    const QString table = tbl::TKGMNEM;
    const SqlBuilder names(def(table));
    const std::vector<int> equal{at(table, col::MSTID), at(table, col::TkgID)};
    EXPECT_EQ(names.readValue(col::TkgMnem, equal, def(table).primaryOrder.keys),
              QStringLiteral("SELECT \"TkgMnem\" FROM \"TKGMNEM\" WHERE \"MSTID\"=? AND "
                             "\"TkgID\"=? ORDER BY \"MSTID\",\"TkgID\",rowid LIMIT 1"));
}

TEST(SqlBuilderTest, SchemaAndIndexes) {
    const SqlBuilder objects(def(tbl::Objects));
    EXPECT_EQ(objects.createTable(),
              QStringLiteral("CREATE TABLE \"Objects\" (\"ObjIdx\" INTEGER PRIMARY KEY "
                             "AUTOINCREMENT, \"MeasIdx\" INTEGER NOT NULL, \"ObjID\" INTEGER NOT "
                             "NULL, \"OgOrInc\" INTEGER)"));
    EXPECT_EQ(SqlBuilder(def(tbl::OGData)).createTable(),
              QStringLiteral("CREATE TABLE \"OGData\" (\"RecPrdIdx\" INTEGER NOT NULL, \"ObjIdx\" "
                             "INTEGER NOT NULL, \"StrOutTime\" TEXT NOT NULL, \"EndOutTime\" TEXT, "
                             "\"AVLB\" INTEGER, \"OCC\" REAL, \"COCC\" REAL, \"SEIZ\" INTEGER, "
                             "\"ANSW\" INTEGER, \"THRSW\" INTEGER, \"CALLATT\" INTEGER, \"CONG\" "
                             "INTEGER, \"OFFDATG\" INTEGER)"));
    EXPECT_EQ(objects.createIndex(def(tbl::Objects).indexes.front()),
              QStringLiteral("CREATE UNIQUE INDEX \"Objects_MeasIdx_ObjID\" ON \"Objects\" "
                             "(\"MeasIdx\",\"ObjID\")"));
    const std::vector<int> objectId{at(tbl::Objects, col::MeasIdx), at(tbl::Objects, col::ObjID)};
    EXPECT_EQ(objects.createIndex(sqlIndexName(tbl::Objects, idx::ObjectId), objectId),
              QStringLiteral("CREATE INDEX \"Objects_ObjectId\" ON \"Objects\" "
                             "(\"MeasIdx\",\"ObjID\")"));
    EXPECT_EQ(SqlBuilder::dropIndex(QStringLiteral("Objects_ObjectId")),
              QStringLiteral("DROP INDEX IF EXISTS \"Objects_ObjectId\""));
    EXPECT_EQ(SqlBuilder::quoted(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    // Every table, then its indexes.
    const std::vector<QString> schema = schemaStatements();
    EXPECT_EQ(schema.front(), SqlBuilder(def(tbl::Meas)).createTable());
    EXPECT_EQ(std::count_if(schema.begin(), schema.end(),
                            [](const QString& sql) { return sql.startsWith(u"CREATE TABLE"); }),
              static_cast<long>(traxelTables().size()));
}

using SqlBuilderEngineTest = StoreTest;

// Whatever shape the builder is asked for, the engine takes the statement.
TEST_F(SqlBuilderEngineTest, EveryStatementPreparesOnTheEngine) {
    sqlite3* db = sqliteHandle(dm().database());
    auto prepares = [db](const QString& sql) {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray text = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(db, text.constData(), -1, &stmt, nullptr);
        sqlite3_finalize(stmt);
        EXPECT_EQ(rc, SQLITE_OK) << sql.toStdString() << ": " << sqlite3_errmsg(db);
    };
    for (const TableDef& table : traxelTables()) {
        const SqlBuilder sql(table);
        std::vector<std::vector<int>> orders{{}, table.primaryOrder.keys};
        for (const IndexDef& index : table.indexes)
            orders.push_back(index.keys);
        for (const std::vector<int>& order : orders) {
            for (const std::vector<int>& equal : {std::vector<int>{}, order}) {
                for (Read read : {Read::First, Read::Last, Read::Next, Read::Prior, Read::Forward,
                                  Read::Backward, Read::Count, Read::CountBefore, Read::CountAfter,
                                  Read::RowIds, Read::PageAt, Read::PageAfter})
                    prepares(sql.read(read, equal, order));
                if (table.storedCount > 0)
                    prepares(sql.readValue(table.fields.front().name, equal, order));
            }
        }
        prepares(sql.insertRow());
        prepares(sql.updateRow());
        prepares(sql.deleteRow());
    }
    prepares(SqliteDialect().indexColumnsQuery());
    prepares(SqlBuilder::dropIndex(QStringLiteral("Objects_ObjectId")));
}

// The job's rows and their names are found through indexes: no statement of the trunk
// group entries reads a whole table.
TEST_F(SqlBuilderEngineTest, TheEntriesStatementsSearchByIndex) {
    sqlite3* db = sqliteHandle(dm().database());
    const TableDef& objects = def(tbl::Objects);
    const TableDef& names = def(tbl::TKGMNEM);
    const int job[] = {at(tbl::Objects, col::MeasIdx)};
    const int exchange[] = {at(tbl::TKGMNEM, col::MSTID)};
    const int selected[] = {at(tbl::Objects, col::ObjID), at(tbl::Objects, col::OgOrInc)};
    const int named[] = {at(tbl::TKGMNEM, col::TkgID), at(tbl::TKGMNEM, col::TkgMnem)};
    std::vector<QString> statements{
        SqlBuilder(objects).readRows(selected, job, {}),
        SqlBuilder(objects).readRows(selected, job, objects.indexes[0].keys),
        SqlBuilder(names).readRows(named, exchange, names.primaryOrder.keys)};
    for (const QString& sql : statements) {
        SCOPED_TRACE(sql.toStdString());
        sqlite3_stmt* stmt = nullptr;
        const QByteArray text = "EXPLAIN QUERY PLAN " + sql.toUtf8();
        ASSERT_EQ(sqlite3_prepare_v2(db, text.constData(), -1, &stmt, nullptr), SQLITE_OK);
        int searches = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const QString detail =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
            EXPECT_FALSE(detail.startsWith(u"SCAN")) << detail.toStdString();
            searches += detail.startsWith(u"SEARCH") ? 1 : 0;
        }
        sqlite3_finalize(stmt);
        EXPECT_EQ(searches, 1);
    }
}

} // namespace
} // namespace traxel::test
