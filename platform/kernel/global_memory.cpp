// Global memory blocks. Each block has a record with its size, its capacity
// (what is allocated: the size rounded up to 16 bytes, so a block can grow a
// little, or back after shrinking, without moving), flags and lock count.
// A fixed block's handle is its data pointer; a moveable block's handle is
// the address of its record, which never moves. Large data comes from, and
// goes back to, the kept large blocks (kernel/large_blocks.h), whose capacity
// may be a little above the rounded size.
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "kernel/known_blocks.h"
#include "kernel/large_blocks.h"
#include "win/errors.h"
#include "win/memory.h"

namespace {

constexpr SIZE_T kMaxBytes = 0x7FFFFFFF;  // as much as a 32-bit process could ask for
constexpr SIZE_T kGrain = 16;

struct Block {
    char* data = nullptr;  // nullptr: a discarded moveable block
    SIZE_T size = 0;
    SIZE_T capacity = 0;
    UINT flags = 0;  // GMEM_MOVEABLE and GMEM_DISCARDABLE as given
    UINT locks = 0;  // moveable blocks only

    bool Moveable() const { return flags & GMEM_MOVEABLE; }
};

struct Heap {
    std::mutex mu;
    std::unordered_map<HGLOBAL, std::unique_ptr<Block>> byHandle;
    std::map<const char*, HGLOBAL> byData;  // ordered: a pointer inside a block finds it
};

// Never destroyed: blocks may be freed by code running while the process ends.
Heap& TheHeap() {
    static Heap* h = new Heap;
    return *h;
}

SIZE_T Capacity(SIZE_T bytes) {
    return bytes == 0 ? kGrain : (bytes + kGrain - 1) / kGrain * kGrain;
}

Block* Find(Heap& heap, HGLOBAL h) {
    auto it = heap.byHandle.find(h);
    return it == heap.byHandle.end() ? nullptr : it->second.get();
}

HGLOBAL HandleOf(const Block& b) {
    return b.Moveable() ? const_cast<Block*>(&b) : static_cast<HGLOBAL>(b.data);
}

// New data of `bytes` for the block, the old contents (up to `keep` bytes)
// copied and, when asked, the rest cleared. The old data is given back.
bool Replace(Block& b, SIZE_T bytes, SIZE_T keep, bool zero) {
    const SIZE_T rounded = Capacity(bytes);
    SIZE_T cap = 0;
    char* p = plat::TakeDataBlock(rounded, cap);
    if (!p) return false;
    if (keep) std::memcpy(p, b.data, keep);
    // Past the rounded size nothing needs clearing: growing in place clears
    // what it adds when asked.
    if (zero) std::memset(p + keep, 0, rounded - keep);
    plat::GiveBackDataBlock(b.data, b.capacity);
    b.data = p;
    b.size = bytes;
    b.capacity = cap;
    return true;
}

HGLOBAL Fail(DWORD error) {
    SetLastError(error);
    return nullptr;
}

}  // namespace

extern "C" {

HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
    if (dwBytes > kMaxBytes || dwBytes > GlobalCompact(0)) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    auto b = std::make_unique<Block>();
    b->flags = uFlags & (GMEM_MOVEABLE | GMEM_DISCARDABLE);
    if (!(b->Moveable() && dwBytes == 0) && !Replace(*b, dwBytes, 0, uFlags & GMEM_ZEROINIT))
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    Heap& heap = TheHeap();
    std::lock_guard lock(heap.mu);
    HGLOBAL h = HandleOf(*b);
    if (b->data) heap.byData[b->data] = h;
    heap.byHandle[h] = std::move(b);
    return h;
}

HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) {
    Heap& heap = TheHeap();
    std::lock_guard lock(heap.mu);
    Block* b = Find(heap, hMem);
    if (!b) return Fail(ERROR_INVALID_HANDLE);
    if (uFlags & GMEM_MODIFY) {
        b->flags = (b->flags & ~GMEM_DISCARDABLE) | (uFlags & GMEM_DISCARDABLE);
        return hMem;
    }
    if (dwBytes > kMaxBytes) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    bool zero = uFlags & GMEM_ZEROINIT;

    if (dwBytes == 0 && (uFlags & GMEM_MOVEABLE) && b->Moveable()) {  // discard
        if (b->locks) return Fail(ERROR_INVALID_PARAMETER);
        if (b->data) heap.byData.erase(b->data);
        plat::GiveBackDataBlock(b->data, b->capacity);
        *b = Block{nullptr, 0, 0, b->flags, 0};
        return hMem;
    }
    if (!b->data) {  // a discarded block comes back
        if (dwBytes == 0) return hMem;
        if (!Replace(*b, dwBytes, 0, zero)) return Fail(ERROR_NOT_ENOUGH_MEMORY);
        heap.byData[b->data] = hMem;
        return hMem;
    }
    if (dwBytes <= b->capacity) {  // in place
        if (zero && dwBytes > b->size) std::memset(b->data + b->size, 0, dwBytes - b->size);
        b->size = dwBytes;
        return hMem;
    }
    bool mayMove = (uFlags & GMEM_MOVEABLE) || (b->Moveable() && b->locks == 0);
    if (!mayMove) return Fail(ERROR_NOT_ENOUGH_MEMORY);

    const void* oldData = b->data;
    if (!Replace(*b, dwBytes, b->size, zero)) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    heap.byData.erase(static_cast<const char*>(oldData));
    if (b->Moveable()) {
        heap.byData[b->data] = hMem;
        return hMem;
    }
    // A fixed block's handle is its address: it changes with it.
    auto node = heap.byHandle.extract(hMem);
    node.key() = b->data;
    heap.byData[b->data] = b->data;
    heap.byHandle.insert(std::move(node));
    return b->data;
}

LPVOID WINAPI GlobalLock(HGLOBAL hMem) {
    Heap& heap = TheHeap();
    std::lock_guard lock(heap.mu);
    Block* b = Find(heap, hMem);
    if (!b) return Fail(ERROR_INVALID_HANDLE);
    if (!b->data) return Fail(ERROR_DISCARDED);
    if (b->Moveable()) ++b->locks;
    return b->data;
}

BOOL WINAPI GlobalUnlock(HGLOBAL hMem) {
    Heap& heap = TheHeap();
    std::lock_guard lock(heap.mu);
    Block* b = Find(heap, hMem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!b->Moveable()) return TRUE;
    if (b->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--b->locks > 0) return TRUE;
    SetLastError(NO_ERROR);
    return FALSE;
}

SIZE_T WINAPI GlobalSize(HGLOBAL hMem) {
    Heap& heap = TheHeap();
    std::lock_guard lock(heap.mu);
    Block* b = Find(heap, hMem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return b->size;
}

HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) {
    Heap& heap = TheHeap();
    std::lock_guard lock(heap.mu);
    auto it = heap.byHandle.find(hMem);
    if (it == heap.byHandle.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return hMem;
    }
    if (it->second->data) heap.byData.erase(it->second->data);
    plat::GiveBackDataBlock(it->second->data, it->second->capacity);
    heap.byHandle.erase(it);
    return nullptr;
}

UINT WINAPI GlobalFlags(HGLOBAL hMem) {
    Heap& heap = TheHeap();
    std::lock_guard lock(heap.mu);
    Block* b = Find(heap, hMem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return GMEM_INVALID_HANDLE;
    }
    UINT flags = b->locks < GMEM_LOCKCOUNT ? b->locks : GMEM_LOCKCOUNT;
    flags |= b->flags & GMEM_DISCARDABLE;
    if (!b->data) flags |= GMEM_DISCARDED;
    return flags;
}

HGLOBAL WINAPI GlobalHandle(LPCVOID pMem) {
    Heap& heap = TheHeap();
    std::lock_guard lock(heap.mu);
    auto it = heap.byData.find(static_cast<const char*>(pMem));
    if (it == heap.byData.end()) return Fail(ERROR_INVALID_HANDLE);
    return it->second;
}

}  // extern "C"

namespace plat {

bool GlobalBlockRoom(const void* p, size_t& room) {
    Heap& heap = TheHeap();
    std::lock_guard lock(heap.mu);
    return RoomIn(
        heap.byData, p,
        [&](HGLOBAL h) {
            const Block* b = Find(heap, h);
            return b ? b->size : 0;
        },
        room);
}

}  // namespace plat
