#include "report/Model.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define TRAXEL_POISON_BLOCK_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRAXEL_POISON_BLOCK_MEMORY 1
#endif
#endif
#ifdef TRAXEL_POISON_BLOCK_MEMORY
#include <sanitizer/asan_interface.h>
#endif

namespace traxel {

namespace {

constexpr std::size_t firstPieceSize = 64;
constexpr std::size_t largePageSize = std::size_t(2) << 20;
constexpr std::size_t smallPageSize = 4096;
// Pieces beyond the expectation double up to this size.
constexpr std::size_t largestPieceSize = std::size_t(4) << 20;

std::size_t roundUp(std::size_t n, std::size_t granule) {
    return (n + granule - 1) / granule * granule;
}

// Memory not handed out is marked unreadable for the address checker, so that a block
// list read past its end is caught as it would be with the general heap.
void markFree([[maybe_unused]] const void* p, [[maybe_unused]] std::size_t bytes) {
#ifdef TRAXEL_POISON_BLOCK_MEMORY
    ASAN_POISON_MEMORY_REGION(p, bytes);
#endif
}

void markInUse([[maybe_unused]] const void* p, [[maybe_unused]] std::size_t bytes) {
#ifdef TRAXEL_POISON_BLOCK_MEMORY
    ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#endif
}

void* mapPages(std::size_t size) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    return p;
}

// The bytes to map for a piece of at least `size` bytes: a tail of half a large page or
// more is made a whole large page, a shorter one stays in small pages, so that a large
// page is resident for at least half its bytes used.
std::size_t mappedSize(std::size_t size) {
    const std::size_t tail = size % largePageSize;
    return tail >= largePageSize / 2 ? roundUp(size, largePageSize) : roundUp(size, smallPageSize);
}

// `size` bytes (see mappedSize) starting on a large-page boundary, its whole large pages
// offered to the system for large pages (it falls back to small ones where it has none).
void* mapLargePages(std::size_t size) {
    auto* mapped = static_cast<unsigned char*>(mapPages(size + largePageSize));
    const auto address = reinterpret_cast<std::uintptr_t>(mapped);
    auto* start = mapped + (roundUp(address, largePageSize) - address);
    if (start != mapped)
        munmap(mapped, static_cast<std::size_t>(start - mapped));
    if (start + size != mapped + size + largePageSize)
        munmap(start + size,
               static_cast<std::size_t>(mapped + size + largePageSize - (start + size)));
#ifdef MADV_HUGEPAGE
    madvise(start, size / largePageSize * largePageSize, MADV_HUGEPAGE);
#endif
    return start;
}

} // namespace

M_Block_Memory::~M_Block_Memory() {
    release();
}

void M_Block_Memory::release() {
    for (const Piece& piece : pieces_) {
        markInUse(piece.start, piece.size);
        if (piece.mapped)
            munmap(piece.start, piece.size);
        else
            ::operator delete(piece.start);
    }
    std::vector<Piece>().swap(pieces_);
    next_ = end_ = nullptr;
    nextPieceSize_ = 0;
    expected_ = 0;
}

void M_Block_Memory::addPiece(std::size_t atLeast) {
    // As large as the rest of what the period is expected to fill; beyond that each piece
    // is twice the one before, so that a small report takes little and a large one few
    // pieces.
    std::size_t size = std::max({nextPieceSize_, firstPieceSize, roundUp(atLeast, firstPieceSize)});
    const bool expected = expected_ > handedOut_ && expected_ - handedOut_ >= atLeast;
    if (expected)
        size = std::max(roundUp(atLeast, firstPieceSize), expected_ - handedOut_);
    // A piece of a large page or more is mapped on its own, its whole large pages offered
    // for large pages; smaller pieces come from the general heap, where many small periods
    // cost no mappings.
    const bool mapped = size >= largePageSize;
    if (mapped)
        size = mappedSize(size);
    pieces_.reserve(pieces_.size() + 1);
    auto* start = static_cast<unsigned char*>(mapped ? mapLargePages(size) : ::operator new(size));
    pieces_.push_back({start, size, mapped});
    markFree(start, size);
    next_ = start;
    end_ = start + size;
    if (!expected)
        nextPieceSize_ = std::min(std::max(nextPieceSize_, size) * 2, largestPieceSize);
}

void* M_Block_Memory::do_allocate(std::size_t bytes, std::size_t alignment) {
    if (bytes > largestFromPieces_)
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    const auto aligned = [alignment](unsigned char* p) {
        const auto address = reinterpret_cast<std::uintptr_t>(p);
        return p + (roundUp(address, alignment) - address);
    };
    if (!next_ || bytes + alignment > static_cast<std::size_t>(end_ - next_))
        addPiece(bytes + alignment);
    unsigned char* p = aligned(next_);
    next_ = p + bytes;
    handedOut_ += bytes;
    markInUse(p, bytes);
    return p;
}

void M_Block_Memory::do_deallocate(void* p, std::size_t bytes, std::size_t alignment) {
    auto* start = static_cast<unsigned char*>(p);
    const bool inPiece = std::any_of(pieces_.begin(), pieces_.end(), [&](const Piece& piece) {
        return std::less_equal<>()(piece.start, start) &&
               std::less<>()(start, piece.start + piece.size);
    });
    if (!inPiece) {
        std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
        return;
    }
    markFree(start, bytes);
    if (start + bytes == next_)
        next_ = start;
}

void M_Record_Period::releaseObjects() {
    OGObjects.clear();
    INCObjects.clear();
    BlockMemory.release();
}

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
