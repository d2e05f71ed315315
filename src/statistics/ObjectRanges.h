#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>

namespace traxel {

// Where each object's rows lie among the rows of one recording period read in the order
// of the key (ObjIdx first): one object's rows are consecutive, so a range opens only
// where the object changes.
class ObjectRanges {
public:
    void clear() {
        ranges_.clear();
        current_ = nullptr;
    }
    // Row `row` of object `objIdx`, the rows offered in order.
    void add(int objIdx, std::size_t row) {
        if (!current_ || currentObjIdx_ != objIdx) {
            current_ = &ranges_.try_emplace(objIdx, row, row).first->second;
            currentObjIdx_ = objIdx;
        }
        current_->second = row + 1;
    }
    // The first row of object `objIdx` and the one past its last; empty when it has none.
    std::pair<std::size_t, std::size_t> of(int objIdx) const {
        const auto found = ranges_.find(objIdx);
        return found == ranges_.end() ? std::pair<std::size_t, std::size_t>{} : found->second;
    }

private:
    std::unordered_map<int, std::pair<std::size_t, std::size_t>> ranges_; // first, end
    std::pair<std::size_t, std::size_t>* current_ = nullptr;              // of currentObjIdx_
    int currentObjIdx_ = 0;
};

} // namespace traxel
