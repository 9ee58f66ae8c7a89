// The page store's entries, written and read field by field.
#include "app/layout/page_entries.h"

#include <algorithm>

#include "app/slots/big_endian.h"
#include "app/slots/catalog_ids.h"

namespace {

// Byte offsets of the packed record. Many are odd, so numbers go through the byte-wise helpers and
// not through a struct laid over the bytes. The key has bytes 3 to 10, its length first.
enum : size_t {
    kPartAt = 1,
    kKeyAt = 3,
    kPositionAt = 11,
    kSplitAt = 13,
    kClipShiftAt = 15,
    kPageStartAt = 17,
    kRecordAt = 21,
    kSortLevelAt = 25,
    kBandAt = 27,
    kMeasureFirstAt = 35,
    kBandHeightAt = 36,
    kBandTopAt = 38,
    kScanAt = 40,
};
// Ties the last field to the record's size: moving an offset without adjusting the total stops the
// build.
static_assert(kScanAt + kPageEntryScanBytes == kPageEntryBytes);

void Put16(uint8_t* p, int16_t v) {
    Store16(p, uint16_t(v));
}
int16_t Get16(const uint8_t* p) {
    return int16_t(Stored16(p));
}

constexpr uint8_t kStateKey = 0;

}  // namespace

PageEntryBytes EncodePageEntry(const PageEntry& e) {
    // Starting from zeros leaves the unused end of the key room zero, so equal entries encode to
    // equal bytes.
    PageEntryBytes b{};
    b[0] = kPageEntryLength;
    Put16(&b[kPartAt], e.part);
    // A longer key is cut to fit behind its length byte, which also keeps the length within what
    // DecodePageEntry accepts.
    const uint8_t n = std::min<uint8_t>(e.recordKey[0], kPageEntryKeyRoom - 1);
    b[kKeyAt] = n;
    std::copy_n(e.recordKey.begin() + 1, n, b.begin() + kKeyAt + 1);
    Put16(&b[kPositionAt], e.position);
    Put16(&b[kSplitAt], e.splitOffset);
    Put16(&b[kClipShiftAt], e.clipShift);
    Store32(&b[kPageStartAt], e.pageStartRecord);
    Store32(&b[kRecordAt], e.recordNumber);
    Put16(&b[kSortLevelAt], e.sortLevel);
    Put16(&b[kBandAt], e.band.left);
    Put16(&b[kBandAt + 2], e.band.top);
    Put16(&b[kBandAt + 4], e.band.right);
    Put16(&b[kBandAt + 6], e.band.bottom);
    b[kMeasureFirstAt] = e.measureFirst;
    Put16(&b[kBandHeightAt], e.bandHeight);
    Put16(&b[kBandTopAt], e.bandTop);
    std::copy(e.scan.begin(), e.scan.end(), b.begin() + kScanAt);
    return b;
}

std::optional<PageEntry> DecodePageEntry(std::span<const uint8_t, kPageEntryBytes> b) {
    // Both length bytes are checked before anything is read, so a record of another shape gives no
    // entry instead of a wrong one.
    if (b[0] != kPageEntryLength || b[kKeyAt] >= kPageEntryKeyRoom) return std::nullopt;
    PageEntry e;
    e.part = Get16(&b[kPartAt]);
    std::copy_n(b.begin() + kKeyAt, kPageEntryKeyRoom, e.recordKey.begin());
    e.position = Get16(&b[kPositionAt]);
    e.splitOffset = Get16(&b[kSplitAt]);
    e.clipShift = Get16(&b[kClipShiftAt]);
    e.pageStartRecord = Stored32(&b[kPageStartAt]);
    e.recordNumber = Stored32(&b[kRecordAt]);
    e.sortLevel = Get16(&b[kSortLevelAt]);
    e.band = Rect{Get16(&b[kBandAt]), Get16(&b[kBandAt + 2]), Get16(&b[kBandAt + 4]),
                  Get16(&b[kBandAt + 6])};
    e.measureFirst = b[kMeasureFirstAt];
    e.bandHeight = Get16(&b[kBandHeightAt]);
    e.bandTop = Get16(&b[kBandTopAt]);
    std::copy_n(b.begin() + kScanAt, kPageEntryScanBytes, e.scan.begin());
    return e;
}

KeyPath PageStorePath() {
    return KeyPath{catalog::top::kPageStore};
}

KeyPath PageLevelKey(int32_t page) {
    std::array<uint8_t, 4> n{};
    // High byte first, so the keys of pages from 0 up sort in page order: page 258 is stored as 0,
    // 0, 1, 2.
    Store32(n.data(), page);
    return KeyPath{n};
}

KeyPath PageEntryKey(uint16_t entry) {
    std::array<uint8_t, 2> n{};
    Store16(n.data(), entry);
    return KeyPath{n};
}

std::optional<int32_t> PageOfLevelKey(const uint8_t* key) {
    // A page's key is the total length 5, the component length 4 and the number: page 3 reads 5,
    // 4, 0, 0, 0, 3. Keys of another shape give nothing.
    if (key[0] != 5 || key[1] != 4) return std::nullopt;
    return Stored32(key + 2);
}

// The preview pass keeps its resume point under this key, in the same level as the pages.
KeyPath ComposerStateKey() {
    return KeyPath{kStateKey};
}
