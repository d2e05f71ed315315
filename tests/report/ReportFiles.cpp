#include "ReportFiles.h"

namespace traxel::test {

QByteArray block(std::initializer_list<QByteArray> parts, std::optional<std::uint16_t> length) {
    QByteArray data;
    for (const QByteArray& part : parts)
        data.append(part);
    return rawBlock(data, length);
}

QByteArray fragment(const QByteArray& rest) {
    QByteArray out;
    const auto length = static_cast<std::uint16_t>(rest.size() + 2);
    out.append(static_cast<char>(length & 0xFF));
    out.append(static_cast<char>(length >> 8));
    out.append(rest);
    return out;
}

QByteArray filler(int totalLength, std::uint16_t type) {
    return recordBytes({type, QByteArray(totalLength - 4, 'f'), {}});
}

TkgRecord tkgRecord(std::initializer_list<std::uint16_t> ids, std::uint8_t direction) {
    TkgRecord record;
    record.SeqNbr = 5;
    record.jobDate = {2026, 12, 1};
    record.RecDate = {2026, 12, 1};
    record.StartRecTime = {0, 0};
    record.EndRecTime = {24, 0};
    record.StrOutTime = {8, 0};
    record.EndOutTime = {8, 15};
    record.direction = direction;
    for (const std::uint16_t id : ids) {
        TkgEntry entry;
        entry.ObjID = id;
        entry.AVLB = static_cast<std::uint16_t>(id + 1);
        entry.SEIZ = id * 10u;
        record.entries.push_back(entry);
    }
    return record;
}

QByteArray tkgRecordBytes(const TkgRecord& record) {
    return recordBytes({7403, encodeTkgRecordBody(record), {}});
}

} // namespace traxel::test
