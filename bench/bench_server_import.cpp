// The whole import of a generated report into a PostgreSQL server: 1000 trunk groups with
// outgoing and incoming data, 96 output periods a day. `bench_server_import URI [DAYS]`
// (one day unless told; the goal is stated for 7); the database's stored data is emptied.
//
// Baseline (a): a bare COPY, through libpq, of the rows the save stores (every table the
// save writes, ids numbered by the client) into the same, empty tables, triggers paused
// as saving pauses them. Then (b) the save of the report into the emptied tables and (c)
// the same save again, all of it stored already. Prints b/a and c/b.

#include "BenchServer.h"
#include "BenchSupport.h"
#include "GeneratedJob.h"
#include "common/DateTime.h"
#include "common/Progress.h"
#include "intake/SaveReport.h"
#include "report/Model.h"
#include "report/ReportGenerator.h"
#include "report/ReportReader.h"
#include "report/ReportWriter.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/DatabaseLocation.h"

#include <QBuffer>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <libpq-fe.h>
#include <stdexcept>
#include <string>
#include <unordered_map>

using namespace traxel;
using traxel::bench::Clock;
using traxel::bench::exec;
using traxel::bench::secondsSince;

namespace {

constexpr int trunkGroups = 1000;
constexpr int outputPeriodsPerDay = 96;

M_ORJ_List readGeneratedReport(int days, M_Tkg_Mnem_List& names) {
    ReportGeneratorOptions options;
    options.trunkGroups = trunkGroups;
    options.days = days;
    options.periodMinutes = 24 * 60 / outputPeriodsPerDay;
    options.everyGroupBothway = true;
    return bench::generatedModel(options, names);
}

// The rows of one table in COPY's text format, sent a megabyte at a time.
class CopyIn {
public:
    CopyIn(PGconn* conn, const std::string& tableAndColumns) : conn_(conn) {
        PGresult* started = PQexec(conn, ("COPY " + tableAndColumns + " FROM STDIN").c_str());
        const bool ok = PQresultStatus(started) == PGRES_COPY_IN;
        const std::string error = PQresultErrorMessage(started);
        PQclear(started);
        if (!ok)
            throw std::runtime_error(error);
    }
    CopyIn& operator<<(long long value) {
        char text[24];
        separate();
        line_.append(text, std::to_chars(text, text + sizeof text, value).ptr);
        return *this;
    }
    CopyIn& operator<<(double value) {
        char text[32];
        separate();
        line_.append(text, std::to_chars(text, text + sizeof text, value).ptr);
        return *this;
    }
    CopyIn& operator<<(const QString& value) {
        separate();
        line_ += value.toStdString(); // the generated texts hold no tab or backslash
        return *this;
    }
    void endRow() {
        line_ += '\n';
        first_ = true;
        if (line_.size() > (1 << 20))
            send();
    }
    void finish() {
        send();
        PQputCopyEnd(conn_, nullptr);
        PGresult* done = PQgetResult(conn_);
        const bool ok = PQresultStatus(done) == PGRES_COMMAND_OK;
        const std::string error = PQresultErrorMessage(done);
        PQclear(done);
        while (PGresult* more = PQgetResult(conn_))
            PQclear(more);
        if (!ok)
            throw std::runtime_error(error);
    }

private:
    void separate() {
        if (!first_)
            line_ += '\t';
        first_ = false;
    }
    void send() {
        PQputCopyData(conn_, line_.data(), static_cast<int>(line_.size()));
        line_.clear();
    }
    PGconn* conn_;
    std::string line_;
    bool first_ = true;
};

const char* const savedTables = "\"Meas\", \"ExchName\", \"RecPrd\", \"Objects\", \"OGData\", "
                                "\"INCData\", \"TKGMNEM\"";

void emptyTables(PGconn* conn) {
    exec(conn, std::string("TRUNCATE ") + savedTables + " RESTART IDENTITY CASCADE");
}

// The rows a first save stores, copied in table by table; the tables' identities number
// them 1, 2, ... as the client does.
double bareCopy(PGconn* conn, const M_ORJ_List& model, const M_Tkg_Mnem_List& names) {
    const auto started = Clock::now();
    exec(conn, "BEGIN");
    exec(conn, "SELECT set_config('traxel.pause_triggers', 'on', true)");
    {
        CopyIn meas(conn, "\"Meas\" (\"SeqNbr\", \"Date\", \"MSTID\")");
        for (const M_ORJ& job : model) {
            meas << static_cast<long long>(job.SeqNbr) << toStoredDate(job.Date) << job.MSTID;
            meas.endRow();
        }
        meas.finish();
    }
    {
        CopyIn exch(conn, "\"ExchName\" (\"MSTID\", \"ExchName\")");
        for (const M_ORJ& job : model) {
            exch << job.MSTID << job.MSTID;
            exch.endRow();
        }
        exch.finish();
    }
    {
        CopyIn recPrd(conn,
                      "\"RecPrd\" (\"MeasIdx\", \"RecDate\", \"StartRecTime\", \"EndRecTime\")");
        long long measIdx = 0;
        for (const M_ORJ& job : model) {
            ++measIdx;
            for (const M_Record_Period& period : job.RecPeriods) {
                recPrd << measIdx << toStoredDate(period.RecDate)
                       << toStoredTime(period.StartRecTime) << toStoredTime(period.EndRecTime);
                recPrd.endRow();
            }
        }
        recPrd.finish();
    }
    // The objects numbered first, then the counter rows that refer to them.
    std::vector<std::unordered_map<std::int32_t, long long>> objIdx(model.size());
    {
        CopyIn objects(conn, "\"Objects\" (\"MeasIdx\", \"ObjID\", \"OgOrInc\")");
        long long next = 0;
        for (std::size_t m = 0; m < model.size(); ++m) {
            const auto add = [&](std::int32_t id, bool incoming) {
                if (!objIdx[m].try_emplace(id, next + 1).second)
                    return;
                ++next;
                objects << static_cast<long long>(m + 1) << static_cast<long long>(id)
                        << (incoming ? 1LL : 0LL);
                objects.endRow();
            };
            for (const M_Record_Period& period : model[m].RecPeriods) {
                for (const auto& object : period.OGObjects)
                    add(object.ObjID, false);
                for (const auto& object : period.INCObjects)
                    add(object.ObjID, true);
            }
        }
        objects.finish();
    }
    const auto shared = [](CopyIn& row, long long recPrdIdx, long long obj, const auto& b) {
        row << recPrdIdx << obj << toStoredTime(b.StrOutTime) << toStoredTime(b.EndOutTime)
            << static_cast<long long>(b.AVLB) << static_cast<double>(b.OCC)
            << static_cast<double>(b.COCC) << static_cast<long long>(b.SEIZ)
            << static_cast<long long>(b.ANSW);
    };
    const std::string counters = "(\"RecPrdIdx\", \"ObjIdx\", \"StrOutTime\", \"EndOutTime\", "
                                 "\"AVLB\", \"OCC\", \"COCC\", \"SEIZ\", \"ANSW\"";
    {
        CopyIn og(conn,
                  "\"OGData\" " + counters + ", \"THRSW\", \"CALLATT\", \"CONG\", \"OFFDATG\")");
        long long recPrdIdx = 0;
        for (std::size_t m = 0; m < model.size(); ++m)
            for (const M_Record_Period& period : model[m].RecPeriods) {
                ++recPrdIdx;
                for (const auto& object : period.OGObjects)
                    for (const M_OG_Value_Block& b : object.ValueBlocks) {
                        shared(og, recPrdIdx, objIdx[m][object.ObjID], b);
                        og << static_cast<long long>(b.THRSW) << static_cast<long long>(b.CALLATT)
                           << static_cast<long long>(b.CONG) << static_cast<long long>(b.OFFDATG);
                        og.endRow();
                    }
            }
        og.finish();
    }
    {
        CopyIn inc(conn, "\"INCData\" " + counters + ")");
        long long recPrdIdx = 0;
        for (std::size_t m = 0; m < model.size(); ++m)
            for (const M_Record_Period& period : model[m].RecPeriods) {
                ++recPrdIdx;
                for (const auto& object : period.INCObjects)
                    for (const M_INC_Value_Block& b : object.ValueBlocks) {
                        shared(inc, recPrdIdx, objIdx[m][object.ObjID], b);
                        inc.endRow();
                    }
            }
        inc.finish();
    }
    {
        CopyIn tkg(conn, "\"TKGMNEM\" (\"MSTID\", \"TkgID\", \"TkgMnem\")");
        for (const M_ORJ& job : model)
            for (const M_Tkg_Mnem& name : names) {
                tkg << job.MSTID << static_cast<long long>(name.TkgID) << name.TkgMnem;
                tkg.endRow();
            }
        tkg.finish();
    }
    exec(conn, "COMMIT");
    return secondsSince(started);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !isServerLocation(QString::fromUtf8(argv[1]))) {
        std::fprintf(stderr, "usage: bench_server_import postgresql://... [DAYS]\n");
        return 2;
    }
    const std::string uri = argv[1];
    const int days = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    try {
        M_Tkg_Mnem_List names;
        const M_ORJ_List model = readGeneratedReport(days, names);
        std::size_t blocks = 0;
        for (const M_ORJ& job : model)
            for (const M_Record_Period& period : job.RecPeriods)
                blocks += period.valueBlockCount();
        std::printf("report: %d trunk groups, %d days, %zu counter rows\n", trunkGroups, days,
                    blocks);

        TDataModule1 dm(QString::fromStdString(uri)); // makes the schema when it is missing
        PGconn* conn = PQconnectdb(uri.c_str());
        if (PQstatus(conn) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(conn));
        emptyTables(conn);
        const double bare = bareCopy(conn, model, names);
        emptyTables(conn);
        SilentProgress progress;
        auto started = Clock::now();
        const SaveCounts first = SaveReportToDatabase(dm, model, names, progress);
        const double firstSave = secondsSince(started);
        started = Clock::now();
        const SaveCounts second = SaveReportToDatabase(dm, model, names, progress);
        const double secondSave = secondsSince(started);
        emptyTables(conn);
        PQfinish(conn);

        std::printf("rows stored: first save OGData %d INCData %d, second save %d\n", first.ogData,
                    first.incData, second.ogData + second.incData + second.objects + second.recPrd);
        std::printf("(a) bare COPY       %.3f s\n", bare);
        std::printf("(b) first import    %.3f s\n", firstSave);
        std::printf("(c) second import   %.3f s\n", secondSave);
        std::printf("b/a = %.2f (goal <= 2)\n", firstSave / bare);
        std::printf("c/b = %.2f (goal <= 0.1)\n", secondSave / firstSave);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
