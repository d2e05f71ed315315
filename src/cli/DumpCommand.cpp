#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/JsonText.h"
#include "cli/OpenReportQuietly.h"
#include "common/DateTime.h"
#include "common/Progress.h"
#include "report/ReportReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace traxel::cli {

namespace {

const char* const dumpHelp =
    "Usage: traxel-cli dump REPORT\n"
    "\n"
    "Reads a measuring report file (.mea, .fil) and prints its trunk group data as one\n"
    "line of JSON: jobs, their recording periods, the outgoing and incoming trunk groups\n"
    "and their counters per output period, in file order. Exit code 1 and one line on\n"
    "stderr when the file cannot be read or holds no trunk group report.";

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

// The texts of the traffic values met last: a report repeats few of them (two decimals),
// and a large one holds millions.
class FloatTexts {
public:
    char* write(char* at, float value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Entry& entry = entries_[(bits * 0x9E3779B1u) >> (32 - indexBits)];
        if (!entry.used || entry.bits != bits) {
            entry.length =
                static_cast<std::uint8_t>(writeJsonFloat(entry.text, value) - entry.text);
            entry.bits = bits;
            entry.used = true;
        }
        std::memcpy(at, entry.text, entry.length);
        return at + entry.length;
    }

private:
    static constexpr int indexBits = 14;
    struct Entry {
        std::uint32_t bits = 0;
        bool used = false;
        std::uint8_t length = 0;
        char text[floatTextSize] = {};
    };
    std::vector<Entry> entries_ = std::vector<Entry>(std::size_t{1} << indexBits);
};

// One value block as a JSON object, made in a buffer of its own: the keys are fixed, so
// they are copied as one text with the punctuation around them.
class BlockText {
public:
    BlockText(HourMinuteTexts& times, FloatTexts& floats) : times_(times), floats_(floats) {}

    std::string_view operator()(const M_OG_Value_Block& block) {
        common(block);
        integer(",\"THRSW\":", block.THRSW);
        integer(",\"CALLATT\":", block.CALLATT);
        integer(",\"CONG\":", block.CONG);
        integer(",\"OFFDATG\":", block.OFFDATG);
        return finish();
    }
    std::string_view operator()(const M_INC_Value_Block& block) {
        common(block);
        return finish();
    }

private:
    template <class Block> void common(const Block& block) {
        at_ = buffer_;
        text("{\"StrOutTime\":\"");
        text(times_(block.StrOutTime));
        text("\",\"EndOutTime\":\"");
        text(times_(block.EndOutTime));
        integer("\",\"AVLB\":", block.AVLB);
        text(",\"OCC\":");
        at_ = floats_.write(at_, block.OCC);
        text(",\"COCC\":");
        at_ = floats_.write(at_, block.COCC);
        integer(",\"SEIZ\":", block.SEIZ);
        integer(",\"ANSW\":", block.ANSW);
    }
    void text(std::string_view part) {
        std::memcpy(at_, part.data(), part.size());
        at_ += part.size();
    }
    void integer(std::string_view key, std::int32_t value) {
        text(key);
        at_ = std::to_chars(at_, at_ + 12, value).ptr;
    }
    std::string_view finish() {
        *at_++ = '}';
        return {buffer_, static_cast<std::size_t>(at_ - buffer_)};
    }

    HourMinuteTexts& times_;
    FloatTexts& floats_;
    char buffer_[512];
    char* at_ = buffer_;
};

template <class Block>
void writeObjects(JsonText& json, BlockText& blockText, const M_Object_List<Block>& objects) {
    json.beginArray();
    for (const auto& object : objects) {
        json.beginObject();
        json.key("ObjID").value(std::int64_t{object.ObjID});
        json.key("ValueBlocks").beginArray();
        for (const Block& block : object.ValueBlocks)
            json.rawValue(blockText(block));
        json.endArray().endObject();
    }
    json.endArray();
}

// Writes the model to `json` piece by piece.
void writeReport(JsonText& json, const M_ORJ_List& model) {
    HourMinuteTexts times;
    FloatTexts floats;
    BlockText blockText(times, floats);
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
            writeObjects(json, blockText, period.OGObjects);
            json.key("INCObjects");
            writeObjects(json, blockText, period.INCObjects);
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
        return usageFailure(command, QStringLiteral("нужен один файл измерений"));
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
    if (model.empty())
        return noTrunkGroupReport(command, reportName);
    JsonText json(stdout);
    writeReport(json, model);
    json.finish(); // a stream that failed is told by the caller of every command
    return unread > 0 ? 3 : 0;
}

} // namespace traxel::cli
