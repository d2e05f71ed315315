#pragma once

#include "common/DateTime.h"

#include <QString>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace traxel {

// The in-memory tree of one report: jobs -> recording periods -> trunk groups of each
// direction -> counters of one output period. Every list keeps its items in the order
// they were first met in the file; each item owns what lies below it.

// A time of day to the minute, as a report gives the times of its output periods, in two
// bytes where a TDateTime takes eight (a year of a large exchange holds hundreds of
// millions). It reads as the very TDateTime encodeTime makes of its hours and minutes; a
// TDateTime put in is taken to the nearest minute of its day.
class M_Time {
public:
    M_Time() = default;
    M_Time(TDateTime time) // implicit: it stands where a TDateTime stood
        : minutes_(
              static_cast<std::uint16_t>(std::lround((time - std::floor(time)) * 1440) % 1440)) {}
    operator TDateTime() const { return static_cast<double>(minutes_ * 60) / 86400; }

private:
    std::uint16_t minutes_ = 0;
};

struct M_Value_Block {
    M_Time StrOutTime;
    M_Time EndOutTime;
};

struct M_OG_Value_Block : M_Value_Block {
    std::int32_t AVLB = 0;
    float OCC = 0;
    float COCC = 0;
    std::int32_t SEIZ = 0;
    std::int32_t ANSW = 0;
    std::int32_t THRSW = 0;
    std::int32_t CALLATT = 0;
    std::int32_t CONG = 0;
    std::int32_t OFFDATG = 0;
};

struct M_INC_Value_Block : M_Value_Block {
    std::int32_t AVLB = 0;
    float OCC = 0;
    float COCC = 0;
    std::int32_t SEIZ = 0;
    std::int32_t ANSW = 0;
};

// Blocks are held by value: a week of a large exchange has millions of them.
template <class Block> using M_Value_Block_List = std::pmr::vector<Block>;

// The memory of the value blocks of one recording period. Decoding writes one block into
// each of thousands of lists in turn; the lists' storage is handed out in order from
// pieces taken from the system: one as large as the period is expected to fill, and
// beyond it pieces that double. A piece of megabytes is offered for large pages, so that
// these writes are not slowed down by page-table walks, but a short tail of it stays in
// small pages: the system gives a large page whole, however little of it is written
// (a period of 2.3 MB took 4 MB resident). Everything goes
// back with the period; storage a list gives back while it grows is reused only when it
// was the last handed out. So storage larger than a list is expected to need comes from
// the general heap.
class M_Block_Memory final : public std::pmr::memory_resource {
public:
    M_Block_Memory() = default;
    M_Block_Memory(const M_Block_Memory&) = delete;
    M_Block_Memory& operator=(const M_Block_Memory&) = delete;
    ~M_Block_Memory() override;

    // The period will probably hold about `periodBytes` of blocks (as many as the one
    // before it), in lists of at most `listBytes` each. Set before the first block.
    void expect(std::size_t periodBytes, std::size_t listBytes) {
        expected_ = periodBytes;
        largestFromPieces_ = listBytes;
    }
    // Bytes handed out from the pieces so far, including storage given back.
    std::size_t bytesHandedOut() const { return handedOut_; }
    // The largest list expected, as set by `expect`.
    std::size_t largestList() const { return largestFromPieces_; }
    // Gives every piece back; the lists it served must be gone. Its expectation is spent.
    void release();

private:
    struct Piece {
        unsigned char* start;
        std::size_t size;
        bool mapped; // on its own, else from the general heap
    };

    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }
    void addPiece(std::size_t atLeast);

    std::vector<Piece> pieces_;
    unsigned char* next_ = nullptr;
    unsigned char* end_ = nullptr;
    std::size_t nextPieceSize_ = 0;
    std::size_t expected_ = 0;
    std::size_t largestFromPieces_ = static_cast<std::size_t>(-1);
    std::size_t handedOut_ = 0;
};

template <class Block> struct M_Object {
    std::int32_t ObjID = 0;
    M_Value_Block_List<Block> ValueBlocks;
};

// Trunk groups of one direction of one recording period, found by id in constant time;
// the first object with an id is the only one (ids are unique within a list).
template <class Block> class M_Object_List {
public:
    using Object = M_Object<Block>;

    // The block lists of the objects take their memory from `blockMemory`, which must
    // outlive this list.
    explicit M_Object_List(
        std::pmr::memory_resource* blockMemory = std::pmr::get_default_resource())
        : blockMemory_(blockMemory) {}
    M_Object_List(const M_Object_List&) = delete;
    M_Object_List& operator=(const M_Object_List&) = delete;

    Object* find(std::int32_t objId) {
        const auto it = index_.find(objId);
        return it == index_.end() ? nullptr : &items_[it->second];
    }
    Object& findOrAdd(std::int32_t objId) {
        const auto [it, added] = index_.try_emplace(objId, items_.size());
        if (added)
            items_.push_back(Object{objId, M_Value_Block_List<Block>(blockMemory_)});
        return items_[it->second];
    }

    // The same, for ids that mostly come in the order of the list (a report repeats its
    // trunk groups in one order): the object after index `hint` is tried first, and
    // `hint` becomes the index of the object returned. Start with hint = npos.
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    Object& findOrAdd(std::int32_t objId, std::size_t& hint) {
        if (hint + 1 < items_.size() && items_[hint + 1].ObjID == objId)
            return items_[++hint];
        Object& object = findOrAdd(objId);
        hint = static_cast<std::size_t>(&object - items_.data());
        return object;
    }

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    // Removes every object and gives back what the list holds.
    void clear() {
        std::vector<Object>().swap(items_);
        std::unordered_map<std::int32_t, std::size_t>().swap(index_);
    }
    const Object& operator[](std::size_t i) const { return items_[i]; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::pmr::memory_resource* blockMemory_;
    std::vector<Object> items_;
    std::unordered_map<std::int32_t, std::size_t> index_;
};

using M_OG_Object_List = M_Object_List<M_OG_Value_Block>;
using M_INC_Object_List = M_Object_List<M_INC_Value_Block>;

struct M_Record_Period {
    TDateTime RecDate = 0;
    TDateTime StartRecTime = 0;
    TDateTime EndRecTime = 0;
    M_Block_Memory BlockMemory; // before the lists, whose blocks it holds
    M_OG_Object_List OGObjects{&BlockMemory};
    M_INC_Object_List INCObjects{&BlockMemory};

    std::size_t valueBlockCount() const;
    // Removes the trunk groups of both directions and gives their memory back.
    void releaseObjects();
};

// A list of owned items with a first-match index on a key; the items keep their
// addresses while the list grows.
template <class Item, class Key, class KeyHash> class M_Keyed_List {
public:
    Item* find(const Key& key) const {
        const auto it = index_.find(key);
        return it == index_.end() ? nullptr : items_[it->second].get();
    }
    Item& add(const Key& key, std::unique_ptr<Item> item) {
        index_.try_emplace(key, items_.size());
        items_.push_back(std::move(item));
        return *items_.back();
    }

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    Item& operator[](std::size_t i) const { return *items_[i]; }
    Item& front() const { return *items_.front(); }
    void clear() {
        items_.clear();
        index_.clear();
    }

    struct iterator {
        typename std::vector<std::unique_ptr<Item>>::const_iterator it;
        Item& operator*() const { return **it; }
        Item* operator->() const { return it->get(); }
        iterator& operator++() {
            ++it;
            return *this;
        }
        bool operator==(const iterator&) const = default;
    };
    iterator begin() const { return {items_.begin()}; }
    iterator end() const { return {items_.end()}; }

private:
    std::vector<std::unique_ptr<Item>> items_;
    std::unordered_map<Key, std::size_t, KeyHash> index_;
};

// Hash of a few exactly-compared date-time values (doubles) and integers.
struct M_Key_Hash {
    template <class Tuple> std::size_t operator()(const Tuple& key) const {
        std::size_t h = 0;
        std::apply(
            [&](const auto&... part) {
                ((h = h * 1000003u ^ std::hash<std::decay_t<decltype(part)>>{}(part)), ...);
            },
            key);
        return h;
    }
};

using M_Record_Period_Key = std::tuple<TDateTime, TDateTime, TDateTime>; // RecDate, start, end
using M_Rec_Period_List = M_Keyed_List<M_Record_Period, M_Record_Period_Key, M_Key_Hash>;

struct M_ORJ {
    std::int32_t SeqNbr = 0;
    TDateTime Date = 0;
    QString MSTID;
    M_Rec_Period_List RecPeriods;
};

using M_ORJ_Key = std::tuple<std::int32_t, TDateTime>; // SeqNbr, Date
using M_ORJ_List = M_Keyed_List<M_ORJ, M_ORJ_Key, M_Key_Hash>;

struct M_Tkg_Mnem {
    std::int32_t TkgID = 0;
    QString TkgMnem;
};

using M_Tkg_Mnem_List = std::vector<M_Tkg_Mnem>;

// The name of the first entry with this id, empty text when there is none.
QString FindTkgMnem(const M_Tkg_Mnem_List& list, std::int32_t id);

} // namespace traxel
