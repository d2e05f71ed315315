#pragma once

// libpq helpers shared by the benchmark programs that measure a PostgreSQL server.

#include <libpq-fe.h>
#include <stdexcept>
#include <string>

namespace traxel::bench {

// Runs `sql` (no parameters); throws with the server's message when it fails.
inline void exec(PGconn* conn, const std::string& sql) {
    PGresult* result = PQexec(conn, sql.c_str());
    const bool ok =
        PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    const std::string error = PQresultErrorMessage(result);
    PQclear(result);
    if (!ok)
        throw std::runtime_error(sql + ": " + error);
}

} // namespace traxel::bench
