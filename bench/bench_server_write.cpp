// Counter rows written in bulk into a PostgreSQL server through the store's row writer
// (COPY of each batch into the table; a batch that meets a stored key merged through a
// staging table by INSERT ... SELECT ... ON CONFLICT DO NOTHING): a week of a large
// exchange's outgoing counters, 1000 trunk groups, 96 output periods a day.
// `bench_server_write URI [DAYS]`; the database must be empty or ours.
//
// Baseline (a): a bare COPY of the same rows, through libpq, into a fresh table of the same
// columns and keys. Then (b) the row writer into the empty table and (c) the same rows again,
// all of them stored already, the triggers paused as saving pauses them. Prints b/a and c/b.
// Then the engine's choice of text parameters and results: (d) point reads by key through
// libpq with text parameters and results, as the engine sends them, against (e) the same
// reads with binary ones. Prints d/e.

#include "BenchServer.h"
#include "common/Errors.h"
#include "store/Database.h"
#include "store/DatabaseLocation.h"

#include <chrono>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <stdexcept>
#include <string>

using namespace traxel;
using traxel::bench::exec;

namespace {

constexpr int trunkGroups = 1000;
constexpr int outputPeriodsPerDay = 96;

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string timeText(int minutes) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:00", minutes / 60 % 24, minutes % 60);
    return text;
}

// Calls row(recPrdIdx, objIdx, start, end, avlb, occ) for every row of the week.
template <typename Row> void forEachRow(int days, Row row) {
    for (int day = 1; day <= days; ++day)
        for (int obj = 1; obj <= trunkGroups; ++obj)
            for (int period = 0; period < outputPeriodsPerDay; ++period)
                row(day, obj, timeText(period * 15), timeText(period * 15 + 15), 30,
                    0.01 * (obj % 100) + period);
}

double bareCopy(const std::string& uri, int days) {
    PGconn* conn = PQconnectdb(uri.c_str());
    if (PQstatus(conn) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(conn));
    exec(conn, "DROP TABLE IF EXISTS bench_bare");
    exec(conn, "CREATE TABLE bench_bare (LIKE \"OGData\" INCLUDING ALL)");
    const auto started = std::chrono::steady_clock::now();
    exec(conn, "BEGIN");
    PGresult* copy = PQexec(conn, "COPY bench_bare (\"RecPrdIdx\", \"ObjIdx\", \"StrOutTime\", "
                                  "\"EndOutTime\", \"AVLB\", \"OCC\") FROM STDIN");
    if (PQresultStatus(copy) != PGRES_COPY_IN)
        throw std::runtime_error(PQresultErrorMessage(copy));
    PQclear(copy);
    std::string buffer;
    forEachRow(days, [&](int recPrd, int obj, const std::string& start, const std::string& end,
                         int avlb, double occ) {
        buffer += std::to_string(recPrd) + '\t' + std::to_string(obj) + '\t' + start + '\t' + end +
                  '\t' + std::to_string(avlb) + '\t' + std::to_string(occ) + '\n';
        if (buffer.size() > (1 << 20)) {
            PQputCopyData(conn, buffer.data(), static_cast<int>(buffer.size()));
            buffer.clear();
        }
    });
    PQputCopyData(conn, buffer.data(), static_cast<int>(buffer.size()));
    PQputCopyEnd(conn, nullptr);
    PGresult* done = PQgetResult(conn);
    if (PQresultStatus(done) != PGRES_COMMAND_OK)
        throw std::runtime_error(PQresultErrorMessage(done));
    PQclear(done);
    while (PGresult* more = PQgetResult(conn))
        PQclear(more);
    exec(conn, "COMMIT");
    const double elapsed = seconds(started);
    exec(conn, "DROP TABLE bench_bare");
    PQfinish(conn);
    return elapsed;
}

// Seconds for `reads` point reads by the key of OGData, parameters and results as text or
// as binary.
double pointReads(const std::string& uri, int reads, bool binary) {
    PGconn* conn = PQconnectdb(uri.c_str());
    if (PQstatus(conn) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(conn));
    const char* sql = "SELECT \"AVLB\", \"OCC\" FROM \"OGData\" WHERE \"RecPrdIdx\" = $1 AND "
                      "\"ObjIdx\" = $2 AND \"StrOutTime\" = $3";
    const Oid types[] = {20, 20, 25}; // int8, int8, text
    PQclear(PQprepare(conn, "point", sql, 3, types));
    double sum = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < reads; ++i) {
        const long long recPrd = 1 + i % 7, obj = 1 + i % trunkGroups;
        const std::string start = timeText(i % outputPeriodsPerDay * 15);
        PGresult* result = nullptr;
        if (binary) {
            const auto bigEndian = [](long long v) {
                unsigned long long u = static_cast<unsigned long long>(v), out = 0;
                for (int b = 0; b < 8; ++b)
                    out = (out << 8) | ((u >> (8 * b)) & 0xff);
                return out;
            };
            const unsigned long long p1 = bigEndian(recPrd), p2 = bigEndian(obj);
            const char* values[] = {reinterpret_cast<const char*>(&p1),
                                    reinterpret_cast<const char*>(&p2), start.c_str()};
            const int lengths[] = {8, 8, static_cast<int>(start.size())};
            const int formats[] = {1, 1, 1};
            result = PQexecPrepared(conn, "point", 3, values, lengths, formats, 1);
            if (PQntuples(result) == 1)
                sum += static_cast<double>(PQgetlength(result, 0, 1));
        } else {
            const std::string v1 = std::to_string(recPrd), v2 = std::to_string(obj);
            const char* values[] = {v1.c_str(), v2.c_str(), start.c_str()};
            result = PQexecPrepared(conn, "point", 3, values, nullptr, nullptr, 0);
            if (PQntuples(result) == 1)
                sum += std::strtod(PQgetvalue(result, 0, 1), nullptr);
        }
        PQclear(result);
    }
    const double elapsed = seconds(started);
    PQfinish(conn);
    return sum < 0 ? 0 : elapsed;
}

// Seconds and rows stored.
std::pair<double, std::int64_t> writeThroughTheStore(Database& db, int days) {
    const auto started = std::chrono::steady_clock::now();
    db.beginWrite(OnError::KeepWritten);
    // As saving does: the marks are made once at the end, not by a trigger per row.
    db.connection().pauseTriggers(true);
    const std::unique_ptr<EngineRowWriter> writer = db.connection().rowWriter(
        QStringLiteral("OGData"),
        {QStringLiteral("RecPrdIdx"), QStringLiteral("ObjIdx"), QStringLiteral("StrOutTime"),
         QStringLiteral("EndOutTime"), QStringLiteral("AVLB"), QStringLiteral("OCC")});
    forEachRow(days, [&](int recPrd, int obj, const std::string& start, const std::string& end,
                         int avlb, double occ) {
        writer->setInteger(0, recPrd);
        writer->setInteger(1, obj);
        writer->setText(2, start);
        writer->setText(3, end);
        writer->setInteger(4, avlb);
        writer->setReal(5, occ);
        writer->addRow();
    });
    const std::int64_t stored = writer->flush();
    db.connection().pauseTriggers(false);
    db.commit();
    return {seconds(started), stored};
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !isServerLocation(QString::fromUtf8(argv[1]))) {
        std::fprintf(stderr, "usage: bench_server_write postgresql://... [DAYS]\n");
        return 2;
    }
    const std::string uri = argv[1];
    const int days = argc > 2 ? std::atoi(argv[2]) : 7;
    try {
        Database db(QString::fromStdString(uri));
        db.execute("DELETE FROM \"OGData\"");
        const double bare = bareCopy(uri, days);
        const auto [first, firstRows] = writeThroughTheStore(db, days);
        const auto [second, secondRows] = writeThroughTheStore(db, days);
        std::printf("rows: %lld first, %lld second\n", static_cast<long long>(firstRows),
                    static_cast<long long>(secondRows));
        std::printf("(a) bare COPY              %.3f s\n", bare);
        std::printf("(b) row writer, first      %.3f s\n", first);
        std::printf("(c) row writer, all stored %.3f s\n", second);
        std::printf("b/a = %.2f (goal <= 2)\n", first / bare);
        // Every batch meets a stored key here and is merged; a save never hands stored rows to
        // the writer (bench_server_import measures the re-import goal).
        std::printf("c/b = %.2f (rows all stored: each batch merged)\n", second / first);
        constexpr int reads = 20000;
        const double text = pointReads(uri, reads, false);
        const double binary = pointReads(uri, reads, true);
        std::printf("(d) %d point reads, text   %.3f s\n", reads, text);
        std::printf("(e) %d point reads, binary %.3f s\n", reads, binary);
        std::printf("d/e = %.2f\n", text / binary);
        db.execute("DELETE FROM \"OGData\"");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
