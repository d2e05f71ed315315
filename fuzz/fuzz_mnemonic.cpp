// Any bytes as a mnemonic file: names are read or one of our errors is raised.
#include "common/Errors.h"
#include "common/Progress.h"
#include "report/MnemonicFile.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QBuffer device;
    device.setData(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    device.open(QIODevice::ReadOnly);
    traxel::M_Tkg_Mnem_List list;
    traxel::SilentProgress progress;
    try {
        traxel::ReadTkgMnemTable(device, list, progress);
    } catch (const traxel::AppError&) {
    }
    for (const traxel::M_Tkg_Mnem& entry : list)
        if (entry.TkgMnem.size() > 16)
            std::abort();
    return 0;
}
