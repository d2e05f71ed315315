#include "report/ReportWriter.h"

#include "common/Cp1251.h"
#include "common/Errors.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace traxel {

namespace {

constexpr int blockSize = 2048;
constexpr int blockHeaderSize = 6;
constexpr int maxBlockData = blockSize - blockHeaderSize;
constexpr int mnemonicEntrySize = 18;
constexpr int mnemonicNameSize = 16;

void putByte(QByteArray& out, std::uint8_t value) {
    out.append(static_cast<char>(value));
}

void putWord(QByteArray& out, std::uint16_t value) {
    putByte(out, static_cast<std::uint8_t>(value & 0xFF));
    putByte(out, static_cast<std::uint8_t>(value >> 8));
}

void setWord(QByteArray& out, qsizetype at, std::uint16_t value) {
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>(value >> 8);
}

// Most significant word first.
void putCounter(QByteArray& out, std::uint32_t value) {
    putWord(out, static_cast<std::uint16_t>(value >> 16));
    putWord(out, static_cast<std::uint16_t>(value & 0xFFFF));
}

void putDate(QByteArray& out, const RawDate& date) {
    putWord(out, date.year);
    putByte(out, date.month);
    putByte(out, date.day);
}

void putTime(QByteArray& out, const RawTime& time) {
    putByte(out, time.hour);
    putByte(out, time.minute);
}

void putTraffic(QByteArray& out, const RawTraffic& traffic) {
    putByte(out, traffic.lo);
    putByte(out, traffic.hi);
    putWord(out, traffic.whole);
}

std::uint8_t packedDigit(int digit) {
    return static_cast<std::uint8_t>(digit == 0 ? 0xA : digit);
}

} // namespace

RawTraffic encodeTraffic(double value) {
    long long hundredths = std::llround(std::max(0.0, value) * 100.0);
    hundredths = std::min(hundredths, 65535LL * 100 + 99);
    const int h = static_cast<int>(hundredths % 100);
    RawTraffic out;
    out.whole = static_cast<std::uint16_t>(hundredths / 100);
    out.lo = static_cast<std::uint8_t>(packedDigit(h / 10) << 4 | packedDigit(h % 10));
    out.hi = 0;
    return out;
}

QByteArray encodeTkgRecordBody(const TkgRecord& record) {
    const bool outgoing = record.direction == 0;
    const auto count = static_cast<std::uint16_t>(record.entries.size());
    QByteArray body;
    body.reserve(tkgRecordHeaderSize + count * (outgoing ? ogEntrySize : incEntrySize));
    body.append(8, '\0');
    putWord(body, record.SeqNbr);
    putDate(body, record.jobDate);
    putDate(body, record.RecDate);
    putTime(body, record.StartRecTime);
    putTime(body, record.EndRecTime);
    putTime(body, record.StrOutTime);
    putTime(body, record.EndOutTime);
    for (int i = 0; i < 3; ++i)
        body.append(i < record.MSTID.size() ? record.MSTID[i] : '\0');
    body.append(2, '\0');
    putByte(body, record.direction);
    putWord(body, record.firstIndex);
    putWord(body,
            record.lastIndex.value_or(static_cast<std::uint16_t>(record.firstIndex + count - 1)));
    for (const TkgEntry& entry : record.entries) {
        putWord(body, entry.ObjID);
        putWord(body, entry.AVLB);
        putTraffic(body, entry.rawOCC.value_or(encodeTraffic(entry.OCC)));
        putTraffic(body, entry.rawCOCC.value_or(encodeTraffic(entry.COCC)));
        putCounter(body, entry.SEIZ);
        putCounter(body, entry.ANSW);
        if (outgoing) {
            putCounter(body, entry.THRSW);
            putCounter(body, entry.CALLATT);
            putCounter(body, entry.CONG);
            putCounter(body, entry.OFFDATG);
        }
    }
    return body;
}

std::vector<RawRecord> reportRecords(const ReportPlan& plan) {
    std::vector<RawRecord> records;
    const auto chunk = static_cast<std::size_t>(std::max(1, plan.maxEntriesPerRecord));
    for (const JobPlan& job : plan.jobs) {
        for (const RecPeriodPlan& period : job.periods) {
            for (const OutputPeriodPlan& output : period.outputs) {
                TkgRecord record;
                record.SeqNbr = job.SeqNbr;
                record.jobDate = job.date;
                record.MSTID = job.MSTID;
                record.RecDate = period.date;
                record.StartRecTime = period.start;
                record.EndRecTime = period.end;
                record.StrOutTime = output.start;
                record.EndOutTime = output.end;
                for (const auto* entries : {&output.og, &output.inc}) {
                    record.direction = entries == &output.og ? 0 : 1;
                    for (std::size_t from = 0; from < entries->size(); from += chunk) {
                        const std::size_t to = std::min(entries->size(), from + chunk);
                        record.entries.assign(entries->begin() + static_cast<qsizetype>(from),
                                              entries->begin() + static_cast<qsizetype>(to));
                        records.push_back({7403, encodeTkgRecordBody(record), {}});
                    }
                }
            }
        }
    }
    return records;
}

QByteArray recordBytes(const RawRecord& record) {
    QByteArray out;
    out.reserve(4 + record.body.size());
    putWord(out,
            record.lengthOverride.value_or(static_cast<std::uint16_t>(record.body.size() + 4)));
    putWord(out, record.type);
    out.append(record.body);
    return out;
}

QByteArray rawBlock(const QByteArray& data, std::optional<std::uint16_t> lengthOverride,
                    int keepBytes) {
    QByteArray block(blockHeaderSize, '\0');
    setWord(block, 4, lengthOverride.value_or(static_cast<std::uint16_t>(data.size())));
    block.append(data);
    if (block.size() < blockSize)
        block.append(blockSize - block.size(), '\0');
    block.truncate(std::max(0, keepBytes));
    return block;
}

ReportBlockWriter::ReportBlockWriter(const ReportLayout& layout)
    : layout_(layout), capacity_(std::clamp(layout.maxDataPerBlock, 4, maxBlockData)) {}

void ReportBlockWriter::closeBlock() {
    QByteArray block = rawBlock(current_);
    setWord(block, 0, static_cast<std::uint16_t>(blockNumber_++)); // a block number, as a stamp
    finished_.append(block);
    current_.clear();
}

void ReportBlockWriter::add(const RawRecord& record) {
    const QByteArray bytes = recordBytes(record);
    const auto room = [this] { return capacity_ - static_cast<int>(current_.size()); };
    // A body that would need a second continuation from here starts a fresh block.
    const bool tooLongFromHere = bytes.size() - room() > capacity_ - 2;
    const bool freshWanted =
        layout_.newBlockBefore.count(recordIndex_++) > 0 || tooLongFromHere ||
        (!layout_.splitBodies && bytes.size() > room() && bytes.size() <= capacity_);
    if (!current_.isEmpty() && (freshWanted || room() < 4))
        closeBlock();
    const qsizetype firstPart = std::min<qsizetype>(bytes.size(), room());
    current_.append(bytes.left(firstPart));
    if (firstPart == bytes.size())
        return;
    const qsizetype rest = bytes.size() - firstPart;
    if (rest + 2 > capacity_)
        throw ELayoutError();
    closeBlock();
    putWord(current_, static_cast<std::uint16_t>(rest + 2));
    current_.append(bytes.mid(firstPart));
}

QByteArray ReportBlockWriter::takeFinishedBlocks() {
    return std::exchange(finished_, {});
}

QByteArray ReportBlockWriter::finish() {
    closeBlock();
    QByteArray out = takeFinishedBlocks();
    out.truncate(out.size() - blockSize + std::clamp(layout_.lastBlockBytes, 0, blockSize));
    out.append(layout_.tail);
    return out;
}

QByteArray layoutReport(const std::vector<RawRecord>& records, const ReportLayout& layout) {
    ReportBlockWriter writer(layout);
    for (const RawRecord& record : records)
        writer.add(record);
    return writer.finish();
}

QByteArray buildMnemonicFile(const MnemonicFilePlan& plan) {
    const auto tableCount = static_cast<int>(plan.tables.size());
    QByteArray file(10, '\0');
    putWord(file, plan.directoryCount.value_or(static_cast<std::uint16_t>(tableCount)));
    // Each table starts in a block of its own after the directory.
    int nextBlock = (12 + 6 * tableCount + blockSize - 1) / blockSize;
    std::vector<int> firstBlocks;
    for (const MnemonicTablePlan& table : plan.tables) {
        const int blocksUsed =
            std::max<int>(1, (static_cast<int>(table.entries.size()) + 112) / 113);
        firstBlocks.push_back(nextBlock);
        putWord(file, table.tableId);
        putWord(file, static_cast<std::uint16_t>(nextBlock));
        putWord(file, table.listedCount.value_or(static_cast<std::uint16_t>(table.entries.size())));
        nextBlock += blocksUsed;
    }
    file.append(static_cast<qsizetype>(nextBlock) * blockSize - file.size(), '\0');
    for (int t = 0; t < tableCount; ++t) {
        const auto& entries = plan.tables[static_cast<std::size_t>(t)].entries;
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const qsizetype at =
                (firstBlocks[static_cast<std::size_t>(t)] + static_cast<qsizetype>(k / 113)) *
                    blockSize +
                4 + static_cast<qsizetype>(k % 113) * mnemonicEntrySize;
            const MnemonicEntry& entry = entries[k];
            QByteArray name = entry.raw;
            if (name.isEmpty()) {
                const std::optional<QByteArray> encoded = toCp1251(entry.name);
                if (!encoded)
                    throw AppError(QStringLiteral("Имя не записать в Windows-1251: ") + entry.name);
                name = *encoded;
            }
            name = name.left(mnemonicNameSize);
            name.append(mnemonicNameSize - name.size(), '\0');
            setWord(file, at, entry.id);
            file.replace(at + 2, mnemonicNameSize, name);
        }
    }
    if (plan.cutOffAt >= 0)
        file.truncate(plan.cutOffAt);
    return file;
}

QByteArray buildMnemonicFile(const std::vector<MnemonicEntry>& entries) {
    MnemonicFilePlan plan;
    plan.tables.push_back({3726, entries, {}});
    return buildMnemonicFile(plan);
}

} // namespace traxel
