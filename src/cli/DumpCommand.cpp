#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/JsonText.h"
#include "common/DateTime.h"
#include "common/Progress.h"
#include "report/ReportReader.h"

namespace traxel::cli {

namespace {

const char* const dumpHelp =
    "usage: traxel-cli dump REPORT\n"
    "\n"
    "Reads a measuring report file (.mea, .fil) and prints its trunk group data as one\n"
    "line of JSON: jobs, their recording periods, the outgoing and incoming trunk groups\n"
    "and their counters per output period, in file order. Exit code 1 and one line on\n"
    "stderr when the file cannot be read.";

template <class Block> void writeCommon(JsonText& json, const Block& block) {
    json.key("StrOutTime").value(toHourMinute(block.StrOutTime));
    json.key("EndOutTime").value(toHourMinute(block.EndOutTime));
    json.key("AVLB").value(std::int64_t{block.AVLB});
    json.key("OCC").value(block.OCC);
    json.key("COCC").value(block.COCC);
    json.key("SEIZ").value(std::int64_t{block.SEIZ});
    json.key("ANSW").value(std::int64_t{block.ANSW});
}

void writeBlock(JsonText& json, const M_OG_Value_Block& block) {
    writeCommon(json, block);
    json.key("THRSW").value(std::int64_t{block.THRSW});
    json.key("CALLATT").value(std::int64_t{block.CALLATT});
    json.key("CONG").value(std::int64_t{block.CONG});
    json.key("OFFDATG").value(std::int64_t{block.OFFDATG});
}

void writeBlock(JsonText& json, const M_INC_Value_Block& block) {
    writeCommon(json, block);
}

template <class Block> void writeObjects(JsonText& json, const M_Object_List<Block>& objects) {
    json.beginArray();
    for (const auto& object : objects) {
        json.beginObject();
        json.key("ObjID").value(std::int64_t{object.ObjID});
        json.key("ValueBlocks").beginArray();
        for (const Block& block : object.ValueBlocks) {
            json.beginObject();
            writeBlock(json, block);
            json.endObject();
        }
        json.endArray().endObject();
    }
    json.endArray();
}

QByteArray reportJson(const M_ORJ_List& model) {
    JsonText json;
    json.beginObject().key("jobs").beginArray();
    for (const M_ORJ& job : model) {
        json.beginObject();
        json.key("SeqNbr").value(std::int64_t{job.SeqNbr});
        json.key("Date").value(toStoredDate(job.Date));
        json.key("MSTID").value(job.MSTID);
        json.key("RecPeriods").beginArray();
        for (const M_Record_Period& period : job.RecPeriods) {
            json.beginObject();
            json.key("RecDate").value(toStoredDate(period.RecDate));
            json.key("StartRecTime").value(toHourMinute(period.StartRecTime));
            json.key("EndRecTime").value(toHourMinute(period.EndRecTime));
            json.key("OGObjects");
            writeObjects(json, period.OGObjects);
            json.key("INCObjects");
            writeObjects(json, period.INCObjects);
            json.endObject();
        }
        json.endArray().endObject();
    }
    json.endArray().endObject();
    return json.bytes();
}

} // namespace

int runDump(const QStringList& args) {
    const QString command = QStringLiteral("dump");
    int exitCode = 0;
    const std::optional<CommandLine> line = parseCommand(command, args, {}, dumpHelp, exitCode);
    if (!line)
        return exitCode;
    if (line->positional.size() != 1)
        return usageFailure(command, QStringLiteral("one report file expected"));
    M_ORJ_List model;
    const int code = readFile(command, line->positional.front(), [&](QIODevice& file) {
        RecordBuffer buffer(reportBlockSize);
        SilentProgress progress;
        ReadReportFile(file, buffer, model, progress);
    });
    if (code != 0)
        return code;
    writeOut(reportJson(model) + '\n');
    return 0;
}

} // namespace traxel::cli
