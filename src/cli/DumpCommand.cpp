#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/JsonText.h"
#include "common/DateTime.h"
#include "common/Progress.h"
#include "report/ReportReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace traxel::cli {

namespace {

const char* const dumpHelp =
    "Usage: traxel-cli dump REPORT\n"
    "\n"
    "Reads a measuring report file (.mea, .fil) and prints its trunk group data as one\n"
    "line of JSON: jobs, their recording periods, the outgoing and incoming trunk groups\n"
    "and their counters per output period, in file order. Exit code 1 and one line on\n"
    "stderr when the file cannot be read.";

// "HH:MM" of the times met last, so that the millions of output period times of a large
// report are not each taken apart into hours and minutes.
class HourMinuteTexts {
public:
    std::string_view operator()(TDateTime value) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Entry& entry = entries_[(bits * 0x9E3779B97F4A7C15u) >> 56];
        if (!entry.used || entry.value != value) {
            char text[storedTimeLength];
            writeStoredTime(value, text);
            std::copy(text, text + 5, entry.text);
            entry.value = value;
            entry.used = true;
        }
        return {entry.text, 5};
    }

private:
    struct Entry {
        TDateTime value = 0;
        bool used = false;
        char text[5] = {};
    };
    std::array<Entry, 256> entries_;
};

template <class Block>
void writeCommon(JsonText& json, HourMinuteTexts& times, const Block& block) {
    json.key("StrOutTime").plainValue(times(block.StrOutTime));
    json.key("EndOutTime").plainValue(times(block.EndOutTime));
    json.key("AVLB").value(std::int64_t{block.AVLB});
    json.key("OCC").value(block.OCC);
    json.key("COCC").value(block.COCC);
    json.key("SEIZ").value(std::int64_t{block.SEIZ});
    json.key("ANSW").value(std::int64_t{block.ANSW});
}

void writeBlock(JsonText& json, HourMinuteTexts& times, const M_OG_Value_Block& block) {
    writeCommon(json, times, block);
    json.key("THRSW").value(std::int64_t{block.THRSW});
    json.key("CALLATT").value(std::int64_t{block.CALLATT});
    json.key("CONG").value(std::int64_t{block.CONG});
    json.key("OFFDATG").value(std::int64_t{block.OFFDATG});
}

void writeBlock(JsonText& json, HourMinuteTexts& times, const M_INC_Value_Block& block) {
    writeCommon(json, times, block);
}

template <class Block>
void writeObjects(JsonText& json, HourMinuteTexts& times, const M_Object_List<Block>& objects) {
    json.beginArray();
    for (const auto& object : objects) {
        json.beginObject();
        json.key("ObjID").value(std::int64_t{object.ObjID});
        json.key("ValueBlocks").beginArray();
        for (const Block& block : object.ValueBlocks) {
            json.beginObject();
            writeBlock(json, times, block);
            json.endObject();
        }
        json.endArray().endObject();
    }
    json.endArray();
}

// Writes the model to `json` piece by piece.
void writeReport(JsonText& json, const M_ORJ_List& model) {
    HourMinuteTexts times;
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
            json.key("StartRecTime").plainValue(times(period.StartRecTime));
            json.key("EndRecTime").plainValue(times(period.EndRecTime));
            json.key("OGObjects");
            writeObjects(json, times, period.OGObjects);
            json.key("INCObjects");
            writeObjects(json, times, period.INCObjects);
            json.endObject();
        }
        json.endArray().endObject();
    }
    json.endArray().endObject();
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
    const QString& reportName = line->positional.front();
    M_ORJ_List model;
    qint64 unread = 0;
    const int code = readFile(command, reportName, [&](QIODevice& file) {
        RecordBuffer buffer(reportBlockSize);
        SilentProgress progress;
        unread = ReadReportFile(file, buffer, model, progress);
    });
    if (code != 0)
        return code;
    warnIfCutOff(command, reportName, unread);
    JsonText json(stdout);
    writeReport(json, model);
    json.finish(); // a stream that failed is told by the caller of every command
    return 0;
}

} // namespace traxel::cli
