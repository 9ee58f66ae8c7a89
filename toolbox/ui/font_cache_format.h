// The font preview cache file's byte layout (internal to QXTOOLS), read and
// written field by field, integers little-endian:
//
//   header (18 bytes)  "ORF4", state (0 consistent, -1 while changing),
//                      first free block, index offset, entry count (16 bits)
//   block area         blocks from offset 18, ended by the terminator, the
//                      32-bit value -1 at (index offset - 4)
//   index              count entries of 41 bytes, sorted; the file ends here
//
// A block: link (0 in use; a free block's next free block, the terminator's
// offset ending the chain), the size of the bits n, the 24-byte BITMAP
// record as 32-bit Windows lays it out (its pointer slot stored as 0), then
// n bytes of bits. An index entry: the face name (32 bytes, zero-padded),
// the kind (4 TrueType, 8, else 2), a 4-byte slot cleared on reading, the
// block's offset.
//
// Nothing read here is trusted: every offset and size is checked against the
// block area before it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Visible outside the library for its tests.
#pragma GCC visibility push(default)
namespace fontcache {

constexpr size_t kHeaderBytes = 18;
constexpr size_t kTerminatorBytes = 4;
constexpr size_t kBlockHeadBytes = 8;  // link, size of the bits
constexpr size_t kBitmapBytes = 24;    // the stored BITMAP record
constexpr size_t kBlockOverhead = kBlockHeadBytes + kBitmapBytes;
constexpr size_t kEntryBytes = 41;
constexpr size_t kNameBytes = 32;
constexpr uint32_t kFirstBlock = kHeaderBytes;
constexpr int32_t kTerminator = -1;
constexpr int32_t kStateChanging = -1;

// Font kinds of index entries; 0 in a search matches every kind.
enum Kind : uint8_t { kAnyKind = 0, kOtherKind = 2, kTrueTypeKind = 4, kKind8 = 8 };
// The kind of an enumerated face from its font type bits.
uint8_t KindOfFontType(uint32_t fontType);

struct Header {
    int32_t state = 0;
    uint32_t firstFree = 0;
    uint32_t indexOffset = 0;
    uint16_t count = 0;
};
// A new file: state -1, nothing free, an empty block area.
Header NewFileHeader();
void PutHeader(const Header& h, uint8_t* out18);
// False when the signature is not "ORF4".
bool GetHeader(const uint8_t* in18, Header* h);

// The stored BITMAP record's fields.
struct BitmapRecord {
    int32_t type = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t widthBytes = 0;
    uint16_t planes = 0;
    uint16_t bitsPixel = 0;
};

struct BlockHead {
    uint32_t link = 0;
    uint32_t size = 0;  // bytes of bits
    BitmapRecord bitmap;
};
void PutBlockHead(const BlockHead& b, uint8_t* out32);
BlockHead GetBlockHead(const uint8_t* in32);

struct Entry {
    std::string name;  // at most 31 characters
    uint8_t kind = 0;
    uint32_t offset = 0;
};
void PutEntry(const Entry& e, uint8_t* out41);
Entry GetEntry(const uint8_t* in41);

// Orders entries: names case-insensitively (lstrcmpiA), then kinds 4, 8,
// others. A kind of 0 compares equal to every kind.
int CompareEntries(const std::string& nameA, uint8_t kindA, const std::string& nameB,
                   uint8_t kindB);

// ---- Checks of what was read -------------------------------------------------------
// The header describes a file of that size: an index inside the file after
// an area with room for its terminator, the first free offset inside the
// area.
bool HeaderFits(const Header& h, uint64_t fileSize);
// A block starting at the offset lies in the area: its head, record and n
// bits end at or before the terminator.
bool BlockFits(const Header& h, uint64_t offset, uint64_t bits);
// The record is a one-plane, one-bit bitmap whose rows hold its width and
// whose bits are exactly the block's size.
bool RecordAgrees(const BlockHead& b);

}  // namespace fontcache
#pragma GCC visibility pop
