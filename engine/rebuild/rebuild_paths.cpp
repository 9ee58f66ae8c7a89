// The path forms of the rebuild: comparing paths, joining the levels at a
// leaf boundary, the records of the work file and their keys.
#include <algorithm>
#include <cstring>

#include "files/os_services.h"
#include "rebuild/rebuild_internal.h"
#include "tree/entries.h"

namespace engine {
namespace {

// The top two bits mark the entry kind and the low six hold the key length, so C1 05 opens a level
// while a bare C0, a close, does not count.
bool IsOpenLevel(uint8_t b) {
    return (b & 0xC0) == 0xC0 && (b & 0x3F) != 0;
}

// The units of a path; a unit that claims more bytes than the path has is
// cut at its end.
struct Units {
    const uint8_t* path;
    int at = 1;
    int end;
    // The length byte is capped at kMaxRebuildPath, so a walk stays inside a path buffer even when
    // that byte is too large.
    explicit Units(const uint8_t* p) : path(p), end(1 + std::min<int>(p[0], kMaxRebuildPath)) {}
    bool More() const { return at < end; }
    uint8_t Head() const { return path[at]; }
    const uint8_t* Key() const { return path + at + 1; }
    int KeyLength() const { return std::min(path[at] & 0x3F, end - at - 1); }
    // Moves at least one byte even for an empty key, so every walk ends.
    void Step() { at += 1 + KeyLength(); }
};

}  // namespace

// One instance for the whole process: CountLevel adds to it and ScanLeafBlocks does not reset it.
FoundLevels& Found() {
    static FoundLevels found;
    return found;
}

// Only keys count, not the kind bits, so an opened level and a plain entry with the same key
// compare equal. A path that is a prefix of the other sorts first.
int ComparePaths(const uint8_t* a, const uint8_t* b) {
    Units ua(a), ub(b);
    for (; ua.More() && ub.More(); ua.Step(), ub.Step()) {
        const int c = CompareKeys(ua.Key(), ua.KeyLength(), ub.Key(), ub.KeyLength());
        if (c != 0) return c < 0 ? -1 : 1;
    }
    return ua.More() ? 1 : ub.More() ? -1 : 0;
}

// With e = C1 04 C1 05 and f = C1 04 01 07, level 04 is shared: *first becomes 3 and *closes 1,
// for level 05. An empty f shares nothing, so every level of e is closed.
void JoinContexts(const uint8_t* e, const uint8_t* f, int* closes, uint16_t* first) {
    Units ue(e), uf(f);
    *first = 1;
    // Only f's open-level units can be shared: its last unit is the entry itself.
    for (; ue.More() && uf.More() && IsOpenLevel(uf.Head()); ue.Step(), uf.Step()) {
        if (ue.KeyLength() != uf.KeyLength() ||
            std::memcmp(ue.Key(), uf.Key(), size_t(ue.KeyLength())) != 0)
            break;
        *first = static_cast<uint16_t>(uf.at + uf.KeyLength() + 1);  // 1 + bytes matched
    }
    *closes = 0;
    // ue still stands on the first level not shared.
    for (; ue.More(); ue.Step())
        if (IsOpenLevel(ue.Head())) ++*closes;
}

void MakeTempFileName(uint8_t* out, int attempt) {
    uint8_t digits[16];
    NumToPStr(static_cast<int32_t>(SecondsSinceStart() + static_cast<uint32_t>(attempt)), digits);
    // Keeps the last eight digits, the ones a higher attempt changes: 1234567890 gives
    // 34567890.tmp.
    const int keep = std::min<int>(digits[0], 8);
    std::memcpy(out + 1, digits + 1 + digits[0] - keep, size_t(keep));
    std::memcpy(out + 1 + keep, ".tmp", 4);
    out[0] = static_cast<uint8_t>(keep + 4);
}

// Each path has a 128-byte slot, so its length must not exceed 127; the block index follows at
// 384, low byte first.
void EncodeLeafRecord(const LeafRecord& r, uint8_t* out) {
    std::memset(out, 0, kLeafRecordSize);
    std::memcpy(out, r.firstPath, 1u + r.firstPath[0]);
    std::memcpy(out + 128, r.lastPath, 1u + r.lastPath[0]);
    std::memcpy(out + 256, r.endContext, 1u + r.endContext[0]);
    for (int i = 0; i < 4; ++i) out[384 + i] = static_cast<uint8_t>(r.blockIndex >> (8 * i));
}

// On false, *r may already be partly overwritten.
bool DecodeLeafRecord(const uint8_t* bytes, uint16_t length, LeafRecord* r) {
    if (length != kLeafRecordSize) return false;
    uint8_t* paths[] = {r->firstPath, r->lastPath, r->endContext};
    for (int i = 0; i < 3; ++i) {
        const uint8_t* field = bytes + 128 * i;
        if (field[0] > kMaxRebuildPath) return false;
        std::memcpy(paths[i], field, 1u + field[0]);
    }
    r->blockIndex = 0;
    for (int i = 3; i >= 0; --i) r->blockIndex = r->blockIndex << 8 | bytes[384 + i];
    return true;
}

// Unit keys are joined by 00: first path C1 05 02 07 08 gives the key 05 04 05 00 07 08. The
// caller's buffer needs 62 bytes.
void LeafRecordKey(const LeafRecord& r, uint8_t* key, bool* cut) {
    constexpr int kMaxKey = 60;
    uint8_t bytes[2 * kMaxRebuildPath];
    int n = 0;
    if (r.blockIndex == 1 &&
        std::memcmp(r.firstPath, kVersionLeafPath, sizeof kVersionLeafPath) == 0) {
        // Sorts right after the one-byte key 00 from which the readers start.
        bytes[n++] = 0;
        bytes[n++] = 0;
    } else {
        for (Units u(r.firstPath); u.More(); u.Step()) {
            if (u.at > 1) bytes[n++] = 0;
            std::memcpy(bytes + n, u.Key(), size_t(u.KeyLength()));
            n += u.KeyLength();
        }
    }
    *cut = n > kMaxKey;
    // Paths alike in their first 60 bytes now share a key; *cut lets StoreRecord raise it until it
    // is free.
    n = std::min(n, kMaxKey);
    key[0] = static_cast<uint8_t>(n + 1);
    key[1] = static_cast<uint8_t>(n);
    std::memcpy(key + 2, bytes, size_t(n));
}

}  // namespace engine
