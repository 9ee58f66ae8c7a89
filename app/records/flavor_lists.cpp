// Flavour lists in memory and their stored form.
#include "app/records/flavor_lists.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/support/memory_calls.h"
#include "win/memory.h"

namespace {

// Keeps a small table of typed data references, each a handle or a Windows global block, and turns
// it into a big-endian byte form and back. A list is cleared, filled through AddScrapFlavor and
// then prepared, which sets the head fields and sums the data, so preparing comes after the last
// add. The stored form holds the head and the type and reference of each item, not the data behind
// them. Disposal goes by the kind kept beside each item to choose the matching release call.
Handle AsHandle(uint64_t data) {
    return reinterpret_cast<Handle>(static_cast<uintptr_t>(data));
}
HGLOBAL AsGlobal(uint64_t data) {
    return reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(data));
}

// The sum of the bytes (modulo 2^32). With SSE2, sixteen at a time: each
// sum of absolute differences against zero adds eight bytes into a 64-bit
// lane, so nothing overflows. Elsewhere (and for the tail) eight at a time:
// the even and the odd bytes of each 8-byte word are added into four 16-bit
// lanes, which 128 words (at most 510 a word) cannot overflow, then folded.
uint32_t ByteSum(const uint8_t* p, uint32_t size) {
    uint32_t sum = 0;
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero, b = zero;
    // Comparing size - i rather than i + 32 cannot wrap, as i never passes size. With SSE2, 77
    // bytes split into 64 here, 8 in the word loop and 5 in the tail.
    for (; size - i >= 32; i += 32) {
        const auto* at = reinterpret_cast<const __m128i*>(p + i);
        a = _mm_add_epi64(a, _mm_sad_epu8(_mm_loadu_si128(at), zero));
        b = _mm_add_epi64(b, _mm_sad_epu8(_mm_loadu_si128(at + 1), zero));
    }
    const __m128i both = _mm_add_epi64(a, b);
    sum = uint32_t(_mm_cvtsi128_si64(both)) +
          uint32_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(both, both)));
#endif
    constexpr uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
    constexpr uint32_t kWordsPerFold = 128;
    while (size - i >= 8) {
        uint64_t lanes = 0;
        for (uint32_t words = 0; words < kWordsPerFold && size - i >= 8; ++words, i += 8) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            // A full run reaches at most 128 * 510 = 65,280 in a lane; a 129th word could make it
            // 65,790 and carry into the neighbouring lane.
            lanes += (w & kLowBytes) + ((w >> 8) & kLowBytes);
        }
        for (int lane = 0; lane < 4; ++lane) sum += uint32_t(lanes >> (16 * lane)) & 0xFFFF;
    }
    for (; i < size; ++i) sum += p[i];
    return sum;
}

// Data size plus unsigned byte sum of one item; global memory is locked
// while it is summed.
uint32_t ItemChecksum(uint64_t data, uint8_t kind) {
    const uint32_t size = FlavorDataSize(data, kind);
    // Leaves before the handle is dereferenced: a zero reference and a handle with an empty master
    // pointer both report size 0.
    if (size == 0) return 0;
    if (kind == kFlavorHandle) {
        Handle h = AsHandle(data);
        return size + ByteSum(reinterpret_cast<const uint8_t*>(*h), size);
    }
    HGLOBAL g = AsGlobal(data);
    const auto* p = static_cast<const uint8_t*>(GlobalLock(g));
    // Bytes 01 02 FF in a three-byte block give 3 + 258 = 261. A block that cannot be locked adds
    // nothing to the list's checksum.
    const uint32_t sum = p ? size + ByteSum(p, size) : 0;
    GlobalUnlock(g);
    return sum;
}

void Put32(uint8_t* p, uint32_t v) {
    // The shifts run 24, 16, 8, 0, so the high byte comes first whatever the processor's byte
    // order: 0x01020304 is written as 01 02 03 04.
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
uint32_t Get32(const uint8_t* p) {
    // The bytes are widened to unsigned before shifting, since a first byte of 0x80 or more would
    // not fit a signed int after a shift by 24.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint16_t Get16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

struct KeyedType {
    OSType type;
    uint8_t catalogId;
};
constexpr std::array<KeyedType, 6> kCatalogFlavors = {{
    {FourChars("PICT"), 2},
    {FourChars("EPS "), 3},
    {FourChars("META"), 4},
    {FourChars("moov"), 5},
    {FourChars("snd "), 6},
    {FourChars("PATH"), 7},
}};

}  // namespace

// The kind must be the one the reference was added with, because it decides whether the number is
// read as a handle or as a global block.
uint32_t FlavorDataSize(uint64_t data, uint8_t kind) {
    if (data == 0) return 0;
    if (kind == kFlavorHandle) return *AsHandle(data) ? GetHandleSize(AsHandle(data)) : 0;
    return static_cast<uint32_t>(GlobalSize(AsGlobal(data)));
}

void ClearFlavorList(FlavorList* list) {
    std::memset(list, 0, sizeof *list);
}

// On success the list holds the reference and DisposeFlavorList will release it; on false nothing
// was stored and it remains the caller's. A type already present is not refused, but FindFlavor
// returns the earlier item.
bool AddScrapFlavor(FlavorList* list, OSType type, uint64_t data, uint8_t kind) {
    if (data == 0 || list->count >= kMaxFlavors) return false;
    list->items[list->count] = {type, data};
    list->kinds[list->count] = kind;
    ++list->count;
    return true;
}

// Starts the list with one use and a fresh checksum. It reads the items' data, so the references
// must still be live.
void PrepareFlavorList(FlavorList* list) {
    list->length = uint8_t(kFlavorListHeadSize + kFlavorItemSize * list->count);
    list->reserved = 0;
    list->useCount = 1;
    list->layoutUseCount = 0;
    list->revision = 0;
    list->checksum = 0;
    for (uint16_t i = 0; i < list->count; ++i)
        list->checksum += ItemChecksum(list->items[i].data, list->kinds[i]);
}

void DisposeFlavorList(FlavorList* list) {
    for (uint16_t i = 0; i < list->count; ++i) {
        FlavorItem& item = list->items[i];
        if (item.data == 0) continue;
        if (list->kinds[i] == kFlavorHandle)
            DisposeHandle(AsHandle(item.data));
        else
            GlobalFree(AsGlobal(item.data));
        // Zeroing the reference makes a second disposal skip the item. The count and the types
        // stay as they were.
        item.data = 0;
    }
}

// Gives the first match, or 0 when there is none. The reference still belongs to the list, so the
// caller must not free it.
uint64_t FindFlavor(const FlavorList& list, OSType type) {
    for (uint16_t i = 0; i < list.count && i < kMaxFlavors; ++i)
        if (list.items[i].type == type) return list.items[i].data;
    return 0;
}

KeyPath FlavorKey(OSType type) {
    for (const KeyedType& k : kCatalogFlavors)
        if (k.type == type) return KeyPath{k.catalogId};
    // PICT becomes the one-byte key 2 from the table; a type outside the table is keyed by its own
    // code.
    return IdKey(type);
}

size_t StoreFlavorList(const FlavorList& list, std::span<uint8_t> out) {
    const size_t size = kFlavorListHeadSize + size_t(kFlavorItemSize) * list.count;
    // Refuses before the first write, so a result of 0 means the buffer is untouched.
    if (list.count > kMaxFlavors || out.size() < size) return 0;
    uint8_t* p = out.data();
    p[0] = list.reserved;
    Put32(p + 1, list.checksum);
    Put32(p + 5, list.useCount);
    Put32(p + 9, list.layoutUseCount);
    Put16(p + 13, list.revision);
    Put16(p + 15, list.count);
    for (uint16_t i = 0; i < list.count; ++i) {
        uint8_t* item = p + kFlavorListHeadSize + kFlavorItemSize * i;
        Put32(item, list.items[i].type);
        // Stored references are 32 bits wide: the upper half of the in-memory value is not kept.
        Put32(item + 4, static_cast<uint32_t>(list.items[i].data));
    }
    return size;
}

bool LoadFlavorList(std::span<const uint8_t> stored, FlavorList* list) {
    if (stored.size() < kFlavorListHeadSize) return false;
    const uint8_t* p = stored.data();
    const uint16_t count = Get16(p + 15);
    if (count > kMaxFlavors ||
        stored.size() < kFlavorListHeadSize + size_t(kFlavorItemSize) * count)
        return false;
    // Clearing waits until the count and size have passed, so a refused load leaves the caller's
    // list unchanged. It also zeroes the kinds, which the stored form does not carry.
    ClearFlavorList(list);
    list->length = uint8_t(kFlavorListHeadSize + kFlavorItemSize * count);
    list->reserved = p[0];
    list->checksum = Get32(p + 1);
    list->useCount = Get32(p + 5);
    list->layoutUseCount = Get32(p + 9);
    list->revision = Get16(p + 13);
    list->count = count;
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t* item = p + kFlavorListHeadSize + kFlavorItemSize * i;
        list->items[i] = {Get32(item), Get32(item + 4)};
    }
    return true;
}
