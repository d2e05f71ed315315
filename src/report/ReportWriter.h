#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace traxel {

// Writes report and mnemonic files the way the exchange lays them out. Values are held
// as the raw fields of the file, so that a description can also hold what a reader must
// reject (month 13, an hour byte of 24, ...).

struct RawDate {
    std::uint16_t year = 2026;
    std::uint8_t month = 1;
    std::uint8_t day = 1;
};

struct RawTime {
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
};

// A traffic value as it is stored: hundredths field (lo, hi) and a whole-part word.
struct RawTraffic {
    std::uint8_t lo = 0xAA;
    std::uint8_t hi = 0;
    std::uint16_t whole = 0;
};

// The exchange's form of a traffic value: hundredths as two packed decimal digits in the
// lo byte, the digit 0 written as 0xA (0.05 -> 0xA5, 0.30 -> 0x3A, 0 -> 0xAA).
// `value` is rounded to hundredths; negative values count as 0, whole parts above 65535
// as 65535.
RawTraffic encodeTraffic(double value);

// One trunk group's counters of one output period. An incoming record writes the first
// six fields only.
struct TkgEntry {
    std::uint16_t ObjID = 0;
    std::uint16_t AVLB = 0;
    double OCC = 0;
    double COCC = 0;
    std::uint32_t SEIZ = 0;
    std::uint32_t ANSW = 0;
    std::uint32_t THRSW = 0;
    std::uint32_t CALLATT = 0;
    std::uint32_t CONG = 0;
    std::uint32_t OFFDATG = 0;
    // When set, written instead of OCC / COCC (hundredths codes the exchange would not write).
    std::optional<RawTraffic> rawOCC;
    std::optional<RawTraffic> rawCOCC;
};

constexpr int ogEntrySize = 36;
constexpr int incEntrySize = 20;
constexpr int tkgRecordHeaderSize = 36; // body bytes before the first entry

// One trunk group report record (type 7403).
struct TkgRecord {
    std::uint16_t SeqNbr = 1;
    RawDate jobDate;
    RawDate RecDate;
    RawTime StartRecTime;
    RawTime EndRecTime{24, 0};
    RawTime StrOutTime;
    RawTime EndOutTime;
    QByteArray MSTID = QByteArrayLiteral("MSK"); // 3 bytes written, zero-padded
    std::uint8_t direction = 0;                  // 0 outgoing, anything else incoming
    std::uint16_t firstIndex = 1;
    std::optional<std::uint16_t> lastIndex; // firstIndex + entries - 1 when not set
    std::vector<TkgEntry> entries;
};

// Body of a 7403 record (what follows the type word).
QByteArray encodeTkgRecordBody(const TkgRecord& record);

// A record as the block writer takes it: length word (body + 4 unless overridden), type
// word, body.
struct RawRecord {
    std::uint16_t type = 7403;
    QByteArray body;
    std::optional<std::uint16_t> lengthOverride;
};

// The report as a tree, the way a job produces it: every output period of a recording
// period gives one outgoing and one incoming record (a direction without entries gives
// none), split into records of at most `maxEntriesPerRecord` entries.
struct OutputPeriodPlan {
    RawTime start;
    RawTime end;
    std::vector<TkgEntry> og;
    std::vector<TkgEntry> inc;
};

struct RecPeriodPlan {
    RawDate date;
    RawTime start;
    RawTime end{24, 0};
    std::vector<OutputPeriodPlan> outputs;
};

struct JobPlan {
    std::uint16_t SeqNbr = 1;
    RawDate date;
    QByteArray MSTID = QByteArrayLiteral("MSK");
    std::vector<RecPeriodPlan> periods;
};

struct ReportPlan {
    std::vector<JobPlan> jobs;
    int maxEntriesPerRecord = 50;
};

// The records of a report in file order.
std::vector<RawRecord> reportRecords(const ReportPlan& plan);

// How records are laid into 2048-byte blocks. The defaults are what the exchange does:
// blocks filled up, a record header never split, a body that does not fit continued in
// the next block.
struct ReportLayout {
    int maxDataPerBlock = 2042;   // data bytes per block, 4..2042; less forces earlier splits
    std::set<int> newBlockBefore; // indices of records that start a fresh block
    bool splitBodies = true;      // false: a record that does not fit starts a fresh block
    int lastBlockBytes = 2048;    // less cuts the last block short (it becomes a tail)
    QByteArray tail;              // bytes appended after the last block
};

// Thrown when records cannot be laid out (a body too long for two blocks).
class ELayoutError : public std::exception {
public:
    const char* what() const noexcept override { return "record does not fit two blocks"; }
};

// Lays records into blocks one at a time, for files too large to describe at once.
class ReportBlockWriter {
public:
    explicit ReportBlockWriter(const ReportLayout& layout = {});
    void add(const RawRecord& record);
    // The blocks completed so far (the last, open one stays).
    QByteArray takeFinishedBlocks();
    // Closes the last block; returns what was not taken yet, with the layout's tail.
    QByteArray finish();

private:
    void closeBlock();

    ReportLayout layout_;
    int capacity_;
    QByteArray current_; // data of the open block
    QByteArray finished_;
    int recordIndex_ = 0;
    int blockNumber_ = 0;
};

// Lays the records into blocks and returns the file's bytes.
QByteArray layoutReport(const std::vector<RawRecord>& records, const ReportLayout& layout = {});
inline QByteArray buildReport(const ReportPlan& plan, const ReportLayout& layout = {}) {
    return layoutReport(reportRecords(plan), layout);
}

// One block: data length word (data.size() unless overridden) and data, padded to 2048
// (or cut to `keepBytes`). For hand-made malformed files.
QByteArray rawBlock(const QByteArray& data, std::optional<std::uint16_t> lengthOverride = {},
                    int keepBytes = 2048);
// Length word, type word and body of one record.
QByteArray recordBytes(const RawRecord& record);

// The mnemonic file: a directory of tables, each starting in a block of its own.
struct MnemonicEntry {
    std::uint16_t id = 0;
    QString name;   // written in Windows-1251, zero-padded to 16 bytes (AppError if it cannot be)
    QByteArray raw; // when not empty, written instead of `name` (cut or zero-padded to 16)
};

struct MnemonicTablePlan {
    std::uint16_t tableId = 3726;
    std::vector<MnemonicEntry> entries;
    std::optional<std::uint16_t> listedCount; // the directory's n, entries.size() when not set
};

struct MnemonicFilePlan {
    std::vector<MnemonicTablePlan> tables;
    std::optional<std::uint16_t> directoryCount; // the directory's D, tables.size() when not set
    qint64 cutOffAt = -1;                        // >= 0: the file ends at this offset
};

QByteArray buildMnemonicFile(const MnemonicFilePlan& plan);
// A file with one table 3726 of these entries.
QByteArray buildMnemonicFile(const std::vector<MnemonicEntry>& entries);

} // namespace traxel
