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

// Writes the report to `json` a recording period at a time, as the reader hands the
// periods over in the order of the model.
class ReportText {
public:
    explicit ReportText(JsonText& json) : json_(json), blockText_(times_, floats_) {
        json_.beginObject().key("jobs").beginArray();
    }

    void period(const M_ORJ& job, const M_Record_Period& period) {
        if (&job != job_) {
            if (job_)
                json_.endArray().endObject();
            job_ = &job;
            json_.beginObject();
            json_.key("SeqNbr").value(std::int64_t{job.SeqNbr});
            json_.key("Date").value(toStoredDate(job.Date));
            json_.key("MSTID").value(job.MSTID);
            json_.key("RecPeriods").beginArray();
        }
        json_.beginObject();
        json_.key("RecDate").value(toStoredDate(period.RecDate));
        json_.key("StartRecTime").plainValue(times_(period.StartRecTime));
        json_.key("EndRecTime").plainValue(times_(period.EndRecTime));
        json_.key("OGObjects");
        writeObjects(json_, blockText_, period.OGObjects);
        json_.key("INCObjects");
        writeObjects(json_, blockText_, period.INCObjects);
        json_.endObject();
    }

    void finish() {
        if (job_)
            json_.endArray().endObject();
        json_.endArray().endObject();
    }

private:
    JsonText& json_;
    HourMinuteTexts times_;
    FloatTexts floats_;
    BlockText blockText_;
    const M_ORJ* job_ = nullptr;
};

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
    // The file is read twice: its structure first, which checks all of it before anything
    // is printed, then its counters a recording period at a time.
    M_ORJ_List model;
    qint64 unread = 0;
    bool empty = false;
    const int code = readFile(command, reportName, [&](QIODevice& file) {
        RecordBuffer buffer(reportBlockSize);
        SilentProgress progress;
        ReportPeriodReader reader(file, buffer);
        unread = reader.survey(model, progress);
        warnIfCutOff(command, reportName, unread);
        empty = model.empty();
        if (empty)
            return;
        JsonText json(stdout);
        ReportText text(json);
        reader.decode(
            [&](const M_ORJ& job, const M_Record_Period& period) { text.period(job, period); });
        text.finish();
        json.finish(); // a stream that failed is told by the caller of every command
    });
    if (code != 0)
        return code;
    if (empty)
        return noTrunkGroupReport(command, reportName);
    return unread > 0 ? 3 : 0;
}

} // namespace traxel::cli
