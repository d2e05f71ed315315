#include "report/Model.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace traxel::test {
namespace {

struct BlockMemoryCase {
    const char* name;
    int lists;
    int blocksEach;
    bool reserved;
    std::size_t periodBytes;   // expected of the period, 0 for nothing
    std::size_t listBytes;     // expected of a list (larger ones from the general heap)
    std::size_t mostHandedOut; // by the period's memory
};

// Lists of one period filled in turn, as a report fills them (one block into each list,
// then the next block into each), must each keep exactly their own blocks: storage
// handed out twice, given back while in use or misaligned shows as a wrong value.
TEST(BlockMemory, ListsFilledInTurnKeepTheirOwnBlocks) {
    constexpr std::size_t og = sizeof(M_OG_Value_Block);
    const BlockMemoryCase cases[] = {
        {"lists grown a block at a time", 60, 300, false, 0, std::size_t(-1), 60 * 1024 * og},
        {"reserved lists over several pieces", 2000, 96, true, 0, 96 * og, 2000 * 96 * og},
        {"a period expected as large as the one before", 1500, 96, true, 1500 * 96 * og, 96 * og,
         1500 * 96 * og},
        // Only the storage up to the expected size stays behind in the period's memory.
        {"lists outgrowing what was expected", 40, 500, false, 0, 24 * og, 40 * 32 * og},
        {"one list larger than any piece", 1, 700000, true, 0, std::size_t(-1), 700000 * og},
    };
    for (const BlockMemoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto period = std::make_unique<M_Record_Period>();
        if (c.periodBytes || c.listBytes != std::size_t(-1))
            period->BlockMemory.expect(c.periodBytes, c.listBytes);
        for (int id = 0; id < c.lists; ++id) {
            auto& blocks = period->OGObjects.findOrAdd(id).ValueBlocks;
            EXPECT_EQ(blocks.get_allocator().resource(), &period->BlockMemory);
            if (c.reserved)
                blocks.reserve(static_cast<std::size_t>(c.blocksEach));
        }
        for (int k = 0; k < c.blocksEach; ++k)
            for (int id = 0; id < c.lists; ++id) {
                M_OG_Value_Block block;
                block.THRSW = k;
                block.SEIZ = id;
                block.OFFDATG = k ^ id;
                period->OGObjects.findOrAdd(id).ValueBlocks.push_back(block);
            }

        std::vector<std::pair<std::uintptr_t, std::uintptr_t>> storage;
        int wrong = 0;
        for (const auto& object : period->OGObjects) {
            const auto& blocks = object.ValueBlocks;
            ASSERT_EQ(blocks.size(), static_cast<std::size_t>(c.blocksEach));
            const auto start = reinterpret_cast<std::uintptr_t>(blocks.data());
            EXPECT_EQ(start % alignof(M_OG_Value_Block), 0u);
            storage.push_back({start, start + blocks.capacity() * og});
            for (int k = 0; k < c.blocksEach; ++k) {
                const M_OG_Value_Block& b = blocks[static_cast<std::size_t>(k)];
                wrong += b.THRSW != k || b.SEIZ != object.ObjID || b.OFFDATG != (k ^ object.ObjID);
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_LE(period->BlockMemory.bytesHandedOut(), c.mostHandedOut);
        std::sort(storage.begin(), storage.end());
        for (std::size_t i = 1; i < storage.size(); ++i)
            EXPECT_LE(storage[i - 1].second, storage[i].first) << "lists share storage";
    }
}

// Storage given back by the last list that grew is handed out again; storage given back
// from the middle stays where it is, so no list in use is overwritten.
TEST(BlockMemory, OnlyTheLastStorageHandedOutIsReused) {
    M_Block_Memory memory;
    void* first = memory.allocate(4000, 8);
    void* second = memory.allocate(4000, 8);
    memory.deallocate(second, 4000, 8);
    EXPECT_EQ(memory.allocate(4000, 8), second);
    memory.deallocate(first, 4000, 8);
    void* third = memory.allocate(4000, 8);
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    EXPECT_EQ(memory.bytesHandedOut(), 4u * 4000);

    EXPECT_NE(memory.allocate(13, 1), nullptr);
    void* aligned = memory.allocate(16, 8);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 8, 0u);
}

} // namespace
} // namespace traxel::test
