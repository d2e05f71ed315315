#pragma once

#include "common/Errors.h"
#include "report/Model.h"

#include <QIODevice>
#include <cstdint>
#include <vector>

namespace traxel {

class Progress;

constexpr int reportBlockSize = 2048;
constexpr std::uint16_t recordTypeTkgReport = 7403;
constexpr std::uint16_t recordType7404 = 7404;

// Receives one record body at a time when the body has to be put together (a record
// continued in the next block; the others are mostly decoded where they were read);
// starts at 2048 bytes and is replaced by one of exactly a longer body's length.
using RecordBuffer = std::vector<unsigned char>;

// A report whose structure the format does not allow (block data longer than a block, a
// continuation that does not match its record, stray bytes that cannot hold a record, a
// trunk group report whose entries run past its body). The text names the place.
class EReportFormatError : public AppError {
public:
    using AppError::AppError;
};

// One little-endian word at `position` (a negative position reads at the current one).
// Throws EReadError when fewer than 2 bytes can be read.
std::uint16_t ReadWord(QIODevice& stream, qint64 position = -1);

// Cuts the whole report into records and decodes every trunk group report into
// ORJList, driving `progress`. The stream stays open and the progress window shown.
// Only whole records of whole blocks are read: returns how many bytes at the end of the
// file were not read (a report cut off in transfer: the part of a block, and a record of
// the last whole block that goes on into what is missing), 0 for a complete file.
// Throws EReadError, ERecordLengthError, EConvertError or EReportFormatError.
qint64 ReadReportFile(QIODevice& stream, RecordBuffer& buffer, M_ORJ_List& ORJList,
                      Progress& progress);

// Decodes one body of a trunk group report record and merges it into ORJList.
void Treat7403(M_ORJ_List& ORJList, const unsigned char* body, std::size_t size);
// Records of type 7404 carry nothing we use.
inline void Treat7404(const unsigned char*, std::size_t) {}

} // namespace traxel
