// The font preview cache file's records, written and read byte by byte,
// and the checks that every offset and size read from the file passes.
#include "ui/font_cache_format.h"

#include <cstring>

#include "win/gdi_text.h"
#include "win/string_compare.h"

namespace fontcache {
namespace {

// Turns the cache file's header, block heads and index entries into bytes and back, and tests the
// values that come out. The Put and Get functions mirror each other offset by offset, so a change
// on one side needs the same change on the other. Reading checks only the signature. HeaderFits
// ties the header to the file's size, BlockFits measures a block against that header, and
// RecordAgrees compares a block's bitmap with its stored size.
constexpr char kSignature[4] = {'O', 'R', 'F', '4'};

void Put32(uint8_t* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = uint8_t(v >> (8 * i));
}
void Put16(uint8_t* out, uint16_t v) {
    out[0] = uint8_t(v);
    out[1] = uint8_t(v >> 8);
}
uint32_t Get32(const uint8_t* in) {
    // Each byte is widened before its shift: as an int, a byte of 0x80 or more shifted by 24 would
    // reach the sign bit.
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}
uint16_t Get16(const uint8_t* in) {
    return uint16_t(in[0] | in[1] << 8);
}

int KindRank(uint8_t kind) {
    return kind == kTrueTypeKind ? 0 : kind == kKind8 ? 1 : 2;
}

}  // namespace

uint8_t KindOfFontType(uint32_t fontType) {
    if (fontType & TRUETYPE_FONTTYPE) return kTrueTypeKind;
    if (fontType & 8) return kKind8;
    return kOtherKind;
}

Header NewFileHeader() {
    return Header{kStateChanging, kFirstBlock, uint32_t(kFirstBlock + kTerminatorBytes), 0};
}

void PutHeader(const Header& h, uint8_t* out) {
    std::memcpy(out, kSignature, 4);
    Put32(out + 4, uint32_t(h.state));
    Put32(out + 8, h.firstFree);
    Put32(out + 12, h.indexOffset);
    Put16(out + 16, h.count);
}

bool GetHeader(const uint8_t* in, Header* h) {
    // On a wrong signature *h keeps its former values.
    if (std::memcmp(in, kSignature, 4) != 0) return false;
    h->state = int32_t(Get32(in + 4));
    h->firstFree = Get32(in + 8);
    h->indexOffset = Get32(in + 12);
    h->count = Get16(in + 16);
    return true;
}

void PutBlockHead(const BlockHead& b, uint8_t* out) {
    Put32(out, b.link);
    Put32(out + 4, b.size);
    uint8_t* r = out + kBlockHeadBytes;
    Put32(r, uint32_t(b.bitmap.type));
    Put32(r + 4, uint32_t(b.bitmap.width));
    Put32(r + 8, uint32_t(b.bitmap.height));
    Put32(r + 12, uint32_t(b.bitmap.widthBytes));
    Put16(r + 16, b.bitmap.planes);
    Put16(r + 18, b.bitmap.bitsPixel);
    Put32(r + 20, 0);  // the pointer slot of 32-bit Windows, unused
}

BlockHead GetBlockHead(const uint8_t* in) {
    BlockHead b;
    b.link = Get32(in);
    b.size = Get32(in + 4);
    const uint8_t* r = in + kBlockHeadBytes;
    b.bitmap.type = int32_t(Get32(r));
    b.bitmap.width = int32_t(Get32(r + 4));
    b.bitmap.height = int32_t(Get32(r + 8));
    b.bitmap.widthBytes = int32_t(Get32(r + 12));
    b.bitmap.planes = Get16(r + 16);
    b.bitmap.bitsPixel = Get16(r + 18);
    return b;
}

void PutEntry(const Entry& e, uint8_t* out) {
    std::memset(out, 0, kEntryBytes);
    // At most 31 bytes are copied into the cleared record, so a zero always ends the name; a
    // longer name is cut.
    std::memcpy(out, e.name.data(), std::min(e.name.size(), kNameBytes - 1));
    out[32] = e.kind;
    Put32(out + 37, e.offset);  // 33..36: the handle slot, stored as 0
}

Entry GetEntry(const uint8_t* in) {
    Entry e;
    e.name.assign(reinterpret_cast<const char*>(in),
                  strnlen(reinterpret_cast<const char*>(in), kNameBytes - 1));
    e.kind = in[32];
    e.offset = Get32(in + 37);
    return e;
}

int CompareEntries(const std::string& nameA, uint8_t kindA, const std::string& nameB,
                   uint8_t kindB) {
    const int byName = lstrcmpiA(nameA.c_str(), nameB.c_str());
    // A kind of 0 on either side leaves the names alone to decide, which suits a search but not
    // sorting.
    if (byName != 0 || kindA == kAnyKind || kindB == kAnyKind) return byName;
    return KindRank(kindA) - KindRank(kindB);
}

bool HeaderFits(const Header& h, uint64_t fileSize) {
    const uint64_t areaEnd = uint64_t(h.indexOffset) - kTerminatorBytes;
    // With nothing stored the index starts at 18 + 4 = 22 and areaEnd is 18, so a first free
    // offset of 18 passes: it is the terminator's own place.
    if (h.indexOffset < kFirstBlock + kTerminatorBytes) return false;
    if (uint64_t(h.indexOffset) + uint64_t(h.count) * kEntryBytes > fileSize) return false;
    return h.firstFree >= kFirstBlock && h.firstFree <= areaEnd;
}

bool BlockFits(const Header& h, uint64_t offset, uint64_t bits) {
    if (h.indexOffset < kFirstBlock + kTerminatorBytes || offset < kFirstBlock) return false;
    // With the index at 100 the terminator is at 96: a block at 18 with 46 bytes of bits ends at
    // 18 + 32 + 46 = 96 and fits, one with 47 does not.
    return offset + kBlockOverhead + bits <= uint64_t(h.indexOffset) - kTerminatorBytes;
}

bool RecordAgrees(const BlockHead& b) {
    const BitmapRecord& r = b.bitmap;
    if (r.planes != 1 || r.bitsPixel != 1 || r.width <= 0 || r.height <= 0) return false;
    if (r.widthBytes <= 0 || int64_t(r.widthBytes) * 8 < r.width) return false;
    // Rows may be wider than needed: width 10, 2 bytes a row and height 16 need a size of 32. The
    // product is taken in 64 bits, so it cannot overflow.
    return int64_t(r.height) * r.widthBytes == int64_t(b.size);
}

}  // namespace fontcache
