#include "report/Model.h"

namespace traxel {

std::size_t M_Record_Period::valueBlockCount() const {
    std::size_t n = 0;
    for (const auto& object : OGObjects)
        n += object.ValueBlocks.size();
    for (const auto& object : INCObjects)
        n += object.ValueBlocks.size();
    return n;
}

QString FindTkgMnem(const M_Tkg_Mnem_List& list, std::int32_t id) {
    for (const M_Tkg_Mnem& entry : list)
        if (entry.TkgID == id)
            return entry.TkgMnem;
    return {};
}

} // namespace traxel
