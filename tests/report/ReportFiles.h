#pragma once

// Hand-made pieces of report files, for tests that must not lean on the block writer.

#include "report/ReportWriter.h"

#include <QByteArray>
#include <initializer_list>

namespace traxel::test {

// A block whose data is the parts one after another; its length word is their size
// unless given.
QByteArray block(std::initializer_list<QByteArray> parts, std::optional<std::uint16_t> length = {});
// A continuation fragment holding `rest`.
QByteArray fragment(const QByteArray& rest);
// A record of `type` whose length (header included) is `totalLength`.
QByteArray filler(int totalLength, std::uint16_t type = 1);
// A 7403 record: job 5 of 2026-12-01, period 2026-12-01 00:00-24:00, output 08:00-08:15,
// outgoing entries with these ids (AVLB = id + 1, SEIZ = id * 10).
TkgRecord tkgRecord(std::initializer_list<std::uint16_t> ids, std::uint8_t direction = 0);
QByteArray tkgRecordBytes(const TkgRecord& record);

} // namespace traxel::test
