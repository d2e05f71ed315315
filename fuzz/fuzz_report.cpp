// Any bytes as a report file: the reader either fills the model or raises one of our
// errors; it never reads or writes out of bounds.
#include "common/Errors.h"
#include "common/Progress.h"
#include "report/ReportReader.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QBuffer device;
    device.setData(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    device.open(QIODevice::ReadOnly);
    traxel::RecordBuffer buffer(traxel::reportBlockSize);
    traxel::M_ORJ_List model;
    traxel::SilentProgress progress;
    try {
        traxel::ReadReportFile(device, buffer, model, progress);
    } catch (const traxel::AppError&) {
    }
    // Every value block comes from at least 20 bytes of the file.
    std::size_t blocks = 0;
    for (const traxel::M_ORJ& job : model)
        for (const traxel::M_Record_Period& period : job.RecPeriods)
            blocks += period.valueBlockCount();
    if (blocks * 20 > size)
        std::abort();
    return 0;
}
