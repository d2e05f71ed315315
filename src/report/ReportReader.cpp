#include "report/ReportReader.h"

#include "common/Cp1251.h"
#include "common/DateTime.h"
#include "common/Progress.h"
#include "common/ValueRanges.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>

namespace traxel {

namespace {

constexpr qint64 blockHeaderSize = 6;
constexpr qint64 maxBlockData = reportBlockSize - blockHeaderSize;
constexpr qint64 fragmentHeaderSize = 2;
constexpr qint64 maxFragmentBody = maxBlockData - fragmentHeaderSize;
constexpr std::size_t tkgRecordHeader = 36; // body bytes before the first entry

std::uint16_t word(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Reads the report in chunks of many blocks, so that the small reads of a record's words
// and body cost no calls on the device. Offsets are file offsets.
class BlockSource {
public:
    explicit BlockSource(QIODevice& stream) : stream_(stream), size_(stream.size()) {}

    qint64 size() const { return size_; }

    bool holds(qint64 offset, qint64 count) const {
        return offset >= start_ && offset + count <= start_ + loaded_;
    }

    // The `count` bytes at `offset`, valid while the calls that follow stay within the
    // chunk they lie in (`holds`).
    const unsigned char* at(qint64 offset, qint64 count) {
        if (!holds(offset, count)) {
            load(offset / reportBlockSize * reportBlockSize);
            if (!holds(offset, count))
                throw EReadError();
        }
        return chunk_.data() + (offset - start_);
    }

    void copy(qint64 offset, unsigned char* target, qint64 count) {
        std::memcpy(target, at(offset, count), static_cast<std::size_t>(count));
    }

    std::uint16_t word(qint64 offset) {
        unsigned char bytes[2];
        copy(offset, bytes, 2);
        return traxel::word(bytes);
    }

private:
    static constexpr qint64 chunkSize = 64 * reportBlockSize;

    void load(qint64 start) {
        start_ = start;
        loaded_ = 0;
        if (start >= size_ || (stream_.pos() != start && !stream_.seek(start)))
            return;
        if (chunk_.empty())
            chunk_.resize(static_cast<std::size_t>(std::min(chunkSize, size_)));
        const qint64 n = stream_.read(reinterpret_cast<char*>(chunk_.data()),
                                      std::min(chunkSize, size_ - start));
        loaded_ = n > 0 ? n : 0;
    }

    QIODevice& stream_;
    qint64 size_;
    std::vector<unsigned char> chunk_;
    qint64 start_ = 0;
    qint64 loaded_ = 0;
};

qint64 blockStart(qint64 index) {
    return index * reportBlockSize;
}

QString formatFault(const QString& detail) {
    return QStringLiteral("Неверная структура файла измерений: ") + detail;
}

// The data end of block `index`; a length that runs past the block is refused.
qint64 dataEnd(BlockSource& source, qint64 index) {
    const std::uint16_t length = source.word(blockStart(index) + 4);
    if (length > maxBlockData)
        throw EReportFormatError(formatFault(
            QStringLiteral("длина данных блока %1 равна %2 байт, больше %3 (смещение %4)")
                .arg(index)
                .arg(length)
                .arg(maxBlockData)
                .arg(blockStart(index) + 4)));
    return blockStart(index) + blockHeaderSize + length;
}

// The model's fields hold every value of the report's words and counters.
static_assert(valueRanges::counter.holds(valueRanges::word) &&
              std::numeric_limits<decltype(M_OG_Value_Block::AVLB)>::max() >=
                  valueRanges::word.high &&
              std::numeric_limits<decltype(M_OG_Value_Block::SEIZ)>::min() ==
                  valueRanges::counter.low);

// A counter is two words, the high one first.
std::int32_t counter(const unsigned char* p) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t bytes;
        std::memcpy(&bytes, p, 4);
        return static_cast<std::int32_t>(std::rotl(bytes, 16));
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(word(p)) << 16 | word(p + 2));
}

TDateTime date(const unsigned char* p) {
    return encodeDate(word(p), p[2], p[3]);
}

// An end hour of 24 means the end of the day, kept as 23:59.
TDateTime time(const unsigned char* p, bool isEnd) {
    if (isEnd && p[0] == 24)
        return encodeTime(23, 59);
    return encodeTime(p[0], p[1]);
}

// Hundredths as the exchange packs them: two decimal digits, 0xA standing for 0.
constexpr int hundredths(int lo, int hi) {
    int v = lo;
    if (v >= 0xA0)
        v -= 0xA0;
    if (v % 16 == 10)
        v -= 10;
    v += 256 * hi;
    return v % 16 + 10 * (v / 16);
}

// The fractions of the usual contents (high byte 0) worked out once: the same doubles the
// formula gives, without its integer steps and conversion for each of millions of values.
constexpr std::array<double, 256> usualFractions = [] {
    std::array<double, 256> fractions{};
    for (int lo = 0; lo < 256; ++lo)
        fractions[static_cast<std::size_t>(lo)] = hundredths(lo, 0) * 0.01;
    return fractions;
}();

[[gnu::noinline, gnu::cold]] double unusualFraction(int lo, int hi) {
    return hundredths(lo, hi) * 0.01;
}

// Inlined: two of these are read for every value block.
[[gnu::always_inline]] inline float traffic(const unsigned char* p) {
    const double fraction = p[1] == 0 ? usualFractions[p[0]] : unusualFraction(p[0], p[1]);
    return static_cast<float>(static_cast<double>(word(p + 2)) + fraction);
}

// How many output periods like the one at `output` (start, end) fill the recording
// period at `period`; 0 when the times do not say.
std::size_t outputPeriodsIn(const unsigned char* period, const unsigned char* output) {
    const auto minutes = [](const unsigned char* p, bool isEnd) {
        return isEnd && p[0] == 24 ? 24 * 60 : p[0] * 60 + p[1];
    };
    const int periodLength = minutes(period + 2, true) - minutes(period, false);
    const int outputLength = minutes(output + 2, true) - minutes(output, false);
    if (periodLength <= 0 || outputLength <= 0)
        return 0;
    return static_cast<std::size_t>((periodLength + outputLength - 1) / outputLength);
}

// Filled where it lies in its list: a block put together elsewhere and copied in would be
// read back in pieces wider than the fields just written.
template <class Block> void readBlock(Block& block, const unsigned char* entry) {
    block.AVLB = word(entry + 2);
    block.OCC = traffic(entry + 4);
    block.COCC = traffic(entry + 8);
    block.SEIZ = counter(entry + 12);
    block.ANSW = counter(entry + 16);
    if constexpr (std::is_same_v<Block, M_OG_Value_Block>) {
        block.THRSW = counter(entry + 20);
        block.CALLATT = counter(entry + 24);
        block.CONG = counter(entry + 28);
        block.OFFDATG = counter(entry + 32);
    }
}

// How many value blocks may still be reserved ahead of the data, so that a file whose
// headers promise many output periods but whose records do not follow cannot make the
// model much larger than the file.
struct ReserveAllowance {
    std::size_t bytes = 0;
};

// The header bytes that name a record's job and recording period (sequence number, job
// date, recording date, start and end), and where that period is in the model.
constexpr std::size_t periodNameStart = 8;
constexpr std::size_t periodNameSize = 14;

// What decoding a report carries from one record to the next.
struct DecodeState {
    ReserveAllowance allowance;
    // The last record's recording period, found again for a record that names it without
    // converting its dates or looking it up.
    std::array<unsigned char, periodNameSize> lastPeriodName{};
    M_Record_Period* lastPeriod = nullptr;
};

// One allocation of every output period of the recording period while the allowance
// lasts; after that the list grows as the file shows its blocks.
template <class Block>
[[gnu::noinline]] void reserveAhead(M_Value_Block_List<Block>& blocks, std::size_t expectedBlocks,
                                    ReserveAllowance& allowance) {
    if (blocks.size() >= expectedBlocks)
        return;
    const std::size_t bytes = (expectedBlocks - blocks.size()) * sizeof(Block);
    if (bytes <= allowance.bytes) {
        allowance.bytes -= bytes;
        blocks.reserve(expectedBlocks);
    }
}

template <class Block>
void addEntries(M_Object_List<Block>& objects, const unsigned char* entry, std::size_t count,
                std::size_t entrySize, const M_Value_Block& outputPeriod,
                std::size_t expectedBlocks, ReserveAllowance& allowance) {
    std::size_t hint = M_Object_List<Block>::npos;
    for (const unsigned char* const last = entry + count * entrySize; entry != last;
         entry += entrySize) {
        auto& blocks = objects.findOrAdd(word(entry), hint).ValueBlocks;
        if (blocks.size() == blocks.capacity()) [[unlikely]]
            reserveAhead(blocks, expectedBlocks, allowance);
        Block& block = blocks.emplace_back();
        static_cast<M_Value_Block&>(block) = outputPeriod;
        readBlock(block, entry);
        // The next record of this recording period appends to this object again, after the
        // other objects: ask for the lines that block will be written to now, so the write
        // does not wait for memory then (past the list's end a prefetch does nothing).
        const auto next = reinterpret_cast<std::uintptr_t>(&block + 1);
        __builtin_prefetch(reinterpret_cast<const void*>(next), 1, 3);
        __builtin_prefetch(reinterpret_cast<const void*>(next + sizeof(Block) - 1), 1, 3);
    }
}

void decode7403(M_ORJ_List& ORJList, const unsigned char* body, std::size_t size,
                DecodeState& state);

} // namespace

std::uint16_t ReadWord(QIODevice& stream, qint64 position) {
    // Seeking past the end is a short read too (and some devices complain about it).
    if (position >= 0 && (position > stream.size() || !stream.seek(position)))
        throw EReadError();
    unsigned char bytes[2];
    if (stream.read(reinterpret_cast<char*>(bytes), 2) != 2)
        throw EReadError();
    return word(bytes);
}

namespace {

// Cuts the report into records and hands each one to `onRecord(type, body, size)`,
// driving `progress` when there is one. Returns the bytes at the end that make no whole
// block.
template <class OnRecord>
qint64 walkRecords(QIODevice& stream, RecordBuffer& buffer, Progress* progress,
                   const OnRecord& onRecord) {
    BlockSource source(stream);
    const qint64 blockCount = source.size() / reportBlockSize;
    qint64 block = 0;
    qint64 end = blockCount > 0 ? dataEnd(source, 0) : blockHeaderSize + source.word(4);
    qint64 position = blockHeaderSize;
    qint64 readEnd = blockCount * reportBlockSize; // what was read ends there

    if (progress) {
        progress->setRange(static_cast<int>(blockCount));
        progress->setPosition(0);
        progress->setStatusText(QStringLiteral("Обрабатывается файл измерений..."));
        progress->show();
    }

    if (buffer.size() < static_cast<std::size_t>(reportBlockSize))
        buffer = RecordBuffer(reportBlockSize);

    const auto moveToNextBlock = [&] {
        ++block;
        end = dataEnd(source, block);
        position = blockStart(block) + blockHeaderSize;
    };

    while (block < blockCount && position < end) {
        if (end - position < 4)
            throw EReportFormatError(formatFault(
                QStringLiteral("в конце данных блока %1 осталось %2 байт, запись не помещается "
                               "(смещение %3)")
                    .arg(block)
                    .arg(end - position)
                    .arg(position)));
        const qint64 recordStart = position;
        const std::uint16_t length = source.word(position);
        const std::uint16_t type = source.word(position + 2);
        position += 4;
        const qint64 bodyLength = qint64(length) - 4;
        if (bodyLength > reportBlockSize || bodyLength > static_cast<qint64>(buffer.size()))
            buffer = RecordBuffer(static_cast<std::size_t>(bodyLength));

        const unsigned char* body = buffer.data();
        if (position + bodyLength > end) {
            // The body goes on in a continuation fragment at the start of the next block.
            const qint64 firstPart = end - position;
            const qint64 rest = bodyLength - firstPart;
            const qint64 next = block + 1;
            if (next >= blockCount) {
                // A cut report: the rest is in the block cut off. The record is read when
                // its continuation made it into the file, and reading ends with it.
                const qint64 fragmentStart = blockStart(next) + blockHeaderSize;
                const qint64 fragmentEnd = fragmentStart + fragmentHeaderSize + rest;
                if (rest > maxFragmentBody || fragmentEnd > source.size() ||
                    source.word(fragmentStart) - fragmentHeaderSize != rest)
                    return source.size() - recordStart;
                source.copy(position, buffer.data(), firstPart);
                source.copy(fragmentStart + fragmentHeaderSize, buffer.data() + firstPart, rest);
                block = next;
                position = fragmentEnd;
                readEnd = fragmentEnd;
            } else {
                if (rest > maxFragmentBody)
                    throw EReportFormatError(formatFault(
                        QStringLiteral("запись длиной %1 байт (смещение %2) не помещается в два "
                                       "блока")
                            .arg(length)
                            .arg(recordStart)));
                source.copy(position, buffer.data(), firstPart);
                const qint64 nextEnd = dataEnd(source, next);
                const std::uint16_t fragment = source.word(blockStart(next) + blockHeaderSize);
                if (fragment - fragmentHeaderSize == rest &&
                    blockStart(next) + blockHeaderSize + fragment > nextEnd)
                    throw EReportFormatError(formatFault(
                        QStringLiteral("длина данных блока %1 равна %2 байт, продолжение записи "
                                       "(смещение %3) длиной %4 байт в ней не помещается")
                            .arg(next)
                            .arg(nextEnd - blockStart(next) - blockHeaderSize)
                            .arg(recordStart)
                            .arg(fragment)));
                if (fragment - fragmentHeaderSize != rest)
                    throw EReportFormatError(formatFault(
                        QStringLiteral("продолжение записи (смещение %1) в блоке %2 имеет длину "
                                       "%3, ожидалось %4")
                            .arg(recordStart)
                            .arg(next)
                            .arg(fragment)
                            .arg(rest + fragmentHeaderSize)));
                source.copy(blockStart(next) + blockHeaderSize + fragmentHeaderSize,
                            buffer.data() + firstPart, rest);
                block = next;
                end = nextEnd;
                position = blockStart(block) + blockHeaderSize + fragment;
                // A fragment that fills its block's data is followed by the next block's
                // records, as after any other record that ends a block.
                if (block + 1 < blockCount && position >= end)
                    moveToNextBlock();
            }
        } else {
            if (length <= 4)
                throw ERecordLengthError();
            // A body within one block is decoded where it was read, unless reading the
            // next block's header loads another chunk over it.
            body = source.at(position, bodyLength);
            if (!source.holds(blockStart(block + 1), blockHeaderSize)) {
                std::memcpy(buffer.data(), body, static_cast<std::size_t>(bodyLength));
                body = buffer.data();
            }
            position += bodyLength;
            if (block + 1 < blockCount && position >= end)
                moveToNextBlock();
        }

        if (progress)
            progress->setPosition(static_cast<int>(position / reportBlockSize + 1));
        onRecord(type, body, static_cast<std::size_t>(bodyLength));
    }
    return source.size() - readEnd;
}

} // namespace

qint64 ReadReportFile(QIODevice& stream, RecordBuffer& buffer, M_ORJ_List& ORJList,
                      Progress& progress) {
    DecodeState state;
    state.allowance.bytes = 3 * static_cast<std::size_t>(stream.size());
    return walkRecords(stream, buffer, &progress,
                       [&](std::uint16_t type, const unsigned char* body, std::size_t size) {
                           if (type == recordTypeTkgReport)
                               decode7403(ORJList, body, size, state);
                           else if (type == recordType7404)
                               Treat7404(body, size);
                       });
}

void Treat7403(M_ORJ_List& ORJList, const unsigned char* body, std::size_t size) {
    DecodeState fresh;
    decode7403(ORJList, body, size, fresh);
}

namespace {

// The job and recording period a record body names.
struct PeriodName {
    std::uint16_t seqNbr;
    TDateTime jobDate;
    TDateTime recDate;
    TDateTime startRec;
    TDateTime endRec;
};

// Throws EConvertError for a date or time that does not exist.
PeriodName readPeriodName(const unsigned char* body) {
    return {word(body + 8), date(body + 10), date(body + 14), time(body + 18, false),
            time(body + 20, true)};
}

// The recording period named, made (with its job) when it is new.
M_Record_Period& periodOf(M_ORJ_List& ORJList, const PeriodName& name, const unsigned char* body,
                          std::size_t expectedBlocks) {
    const auto [seqNbr, jobDate, recDate, startRec, endRec] = name;
    M_ORJ* job = ORJList.find({seqNbr, jobDate});
    if (!job) {
        char mstid[3];
        for (int k = 0; k < 3; ++k)
            mstid[k] = body[26 + k] == 0 ? ' ' : static_cast<char>(body[26 + k]);
        auto created = std::make_unique<M_ORJ>();
        created->SeqNbr = seqNbr;
        created->Date = jobDate;
        created->MSTID = fromCp1251(mstid, 3);
        job = &ORJList.add({seqNbr, jobDate}, std::move(created));
    }
    const M_Record_Period_Key periodKey{recDate, startRec, endRec};
    if (M_Record_Period* period = job->RecPeriods.find(periodKey))
        return *period;
    auto created = std::make_unique<M_Record_Period>();
    created->RecDate = recDate;
    created->StartRecTime = startRec;
    created->EndRecTime = endRec;
    // Mostly as many blocks as the period before, a list of each output period.
    created->BlockMemory.expect(
        job->RecPeriods.empty()
            ? 0
            : job->RecPeriods[job->RecPeriods.size() - 1].BlockMemory.bytesHandedOut(),
        expectedBlocks * sizeof(M_OG_Value_Block));
    return job->RecPeriods.add(periodKey, std::move(created));
}

// What the header of a trunk group report body says, checked against its size.
struct TkgRecordHeader {
    bool samePeriod;                // names the recording period of the record before
    std::optional<PeriodName> name; // the period's name when it is another one
    bool outgoing;
    M_Value_Block outputPeriod;
    std::uint16_t count; // entries
    std::size_t entrySize;
    std::size_t expectedBlocks; // output periods of the recording period, 0 unknown
};

// Throws EReportFormatError for a body that cannot hold its entries, EConvertError for a
// date or time that does not exist.
TkgRecordHeader readHeader(const unsigned char* body, std::size_t size, bool knownPeriod,
                           const std::array<unsigned char, periodNameSize>& lastPeriodName) {
    if (size < static_cast<std::size_t>(tkgRecordHeader))
        throw EReportFormatError(
            QStringLiteral("Неверная запись 7403: тело длиной %1 байт короче заголовка (%2 байт)")
                .arg(size)
                .arg(tkgRecordHeader));
    TkgRecordHeader header;
    // The records of a recording period mostly follow one another.
    const unsigned char* name = body + periodNameStart;
    header.samePeriod =
        knownPeriod && std::equal(name, name + periodNameSize, lastPeriodName.begin());
    if (!header.samePeriod)
        header.name = readPeriodName(body);
    header.outgoing = body[31] == 0;
    header.outputPeriod.StrOutTime = time(body + 22, false);
    header.outputPeriod.EndOutTime = time(body + 24, true);
    header.count = static_cast<std::uint16_t>(word(body + 34) - word(body + 32) + 1);
    header.entrySize = header.outgoing ? 36 : 20;
    if (header.count * header.entrySize > size - tkgRecordHeader)
        throw EReportFormatError(
            QStringLiteral("Неверная запись 7403 задания %1: %2 элементов по %3 байт не "
                           "помещаются в тело длиной %4 байт")
                .arg(word(body + 8))
                .arg(header.count)
                .arg(header.entrySize)
                .arg(size));
    header.expectedBlocks = outputPeriodsIn(body + 18, body + 22);
    return header;
}

void decode7403(M_ORJ_List& ORJList, const unsigned char* body, std::size_t size,
                DecodeState& state) {
    const TkgRecordHeader header =
        readHeader(body, size, state.lastPeriod != nullptr, state.lastPeriodName);
    if (header.name) {
        state.lastPeriod = &periodOf(ORJList, *header.name, body, header.expectedBlocks);
        std::copy(body + periodNameStart, body + periodNameStart + periodNameSize,
                  state.lastPeriodName.begin());
    }
    M_Record_Period& period = *state.lastPeriod;
    const unsigned char* entries = body + tkgRecordHeader;
    if (header.outgoing)
        addEntries(period.OGObjects, entries, header.count, header.entrySize, header.outputPeriod,
                   header.expectedBlocks, state.allowance);
    else
        addEntries(period.INCObjects, entries, header.count, header.entrySize, header.outputPeriod,
                   header.expectedBlocks, state.allowance);
}

// How many value blocks each recording period receives, and from which record on it is
// whole.
struct PeriodCount {
    std::size_t lastRecord = 0; // among the trunk group report records
    std::size_t ogBlocks = 0;
    std::size_t incBlocks = 0;
};

} // namespace

// The recording periods in the order of the model, each with what the survey counted.
struct ReportPeriodReader::Plan {
    struct Period {
        const M_ORJ* job;
        M_Record_Period* period;
        PeriodCount count;
        bool whole = false;
    };
    std::vector<Period> periods;
    std::unordered_map<const M_Record_Period*, std::size_t> indexOf;
};

ReportPeriodReader::ReportPeriodReader(QIODevice& stream, RecordBuffer& buffer)
    : stream_(stream), buffer_(buffer) {}

ReportPeriodReader::~ReportPeriodReader() = default;

qint64 ReportPeriodReader::survey(M_ORJ_List& ORJList, Progress& progress) {
    model_ = &ORJList;
    plan_ = std::make_unique<Plan>();
    std::unordered_map<const M_Record_Period*, PeriodCount> counts;
    std::array<unsigned char, periodNameSize> lastName{};
    M_Record_Period* last = nullptr;
    PeriodCount* lastCount = nullptr;
    std::size_t record = 0;
    const qint64 unread = walkRecords(
        stream_, buffer_, &progress,
        [&](std::uint16_t type, const unsigned char* body, std::size_t size) {
            if (type != recordTypeTkgReport)
                return;
            const TkgRecordHeader header = readHeader(body, size, last != nullptr, lastName);
            if (header.name) {
                last = &periodOf(ORJList, *header.name, body, header.expectedBlocks);
                lastCount = &counts[last];
                std::copy(body + periodNameStart, body + periodNameStart + periodNameSize,
                          lastName.begin());
            }
            lastCount->lastRecord = record++;
            (header.outgoing ? lastCount->ogBlocks : lastCount->incBlocks) += header.count;
        });
    for (const M_ORJ& job : ORJList) {
        for (M_Record_Period& period : job.RecPeriods) {
            const PeriodCount& count = counts[&period];
            plan_->indexOf.emplace(&period, plan_->periods.size());
            plan_->periods.push_back({&job, &period, count});
            // Room for exactly the blocks the period receives, and a little for alignment.
            period.BlockMemory.expect(count.ogBlocks * sizeof(M_OG_Value_Block) +
                                          count.incBlocks * sizeof(M_INC_Value_Block) + 4096,
                                      period.BlockMemory.largestList());
        }
    }
    return unread;
}

std::size_t ReportPeriodReader::valueBlockCount(const M_ORJ& job) const {
    std::size_t blocks = 0;
    if (plan_)
        for (const Plan::Period& period : plan_->periods)
            if (period.job == &job)
                blocks += period.count.ogBlocks + period.count.incBlocks;
    return blocks;
}

void ReportPeriodReader::decode(const PeriodHandler& handler) {
    if (!plan_)
        return;
    Plan& plan = *plan_;
    DecodeState state;
    state.allowance.bytes = 3 * static_cast<std::size_t>(stream_.size());
    std::size_t record = 0;
    std::size_t next = 0; // the first period not handed over yet
    const M_Record_Period* last = nullptr;
    Plan::Period* lastPlan = nullptr;
    walkRecords(stream_, buffer_, nullptr,
                [&](std::uint16_t type, const unsigned char* body, std::size_t size) {
                    if (type != recordTypeTkgReport)
                        return;
                    decode7403(*model_, body, size, state);
                    if (state.lastPeriod != last) {
                        last = state.lastPeriod;
                        lastPlan = &plan.periods[plan.indexOf.at(last)];
                    }
                    if (record++ != lastPlan->count.lastRecord)
                        return;
                    lastPlan->whole = true;
                    for (; next < plan.periods.size() && plan.periods[next].whole; ++next) {
                        handler(*plan.periods[next].job, *plan.periods[next].period);
                        plan.periods[next].period->releaseObjects();
                    }
                });
}

namespace {} // namespace

} // namespace traxel
