// One field table per stored record kind drives one swap routine.
#include "app/slots/byte_order.h"

#include <array>
#include <utility>

#include "app/slots/big_endian.h"
#include "toolbox/memory.h"
#include "toolbox/para_styles.h"

namespace {

// Reverses the bytes of the numeric fields in stored records, in place, to convert between
// big-endian file order and little-endian memory order. Each record kind has a table of offsets
// and widths that Swap walks, and bytes no table lists stay untouched. Reversal undoes itself, so
// the fixed layouts need no direction. SwapCountedRecord and SwapEntryList do need one, because
// they must read a count before swapping it. Those two also check sizes, whereas the others rely
// on the caller for a long enough buffer.
enum class Width : uint8_t { k16, k32, kRect };
struct Field {
    // Counts from the pointer given to Swap, which for the parts of an attribute record is the
    // start of the part.
    uint16_t offset;
    Width width;
};

template <size_t N>
using Table = std::array<Field, N>;

constexpr Field W(uint16_t at) {
    return {at, Width::k16};
}
constexpr Field L(uint16_t at) {
    return {at, Width::k32};
}
constexpr Field R(uint16_t at) {
    return {at, Width::kRect};
}

void Swap16(uint8_t* p) {
    std::swap(p[0], p[1]);
}
void Swap32(uint8_t* p) {
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}

// An offset must appear once per table, since a second entry would swap the field back.
void Swap(uint8_t* record, std::span<const Field> table) {
    for (const Field& f : table) {
        uint8_t* p = record + f.offset;
        switch (f.width) {
            case Width::k16:
                Swap16(p);
                break;
            case Width::k32:
                Swap32(p);
                break;
            case Width::kRect:
                SwapRectBytes(p);
                break;
        }
    }
}

constexpr Table<5> kObjectEntryHead = {R(0), R(8), W(18), W(20), W(22)};
constexpr Table<2> kObjectEntryField = {W(30), W(32)};         // kinds 0 and 11
constexpr Table<1> kObjectEntryGraphic = {W(30)};              // kinds 1 and 2
constexpr Table<3> kObjectEntryGroup = {L(40), W(44), W(46)};  // kinds 8 and 9
// The kind is a single byte and is in no table, so it reads the same before and after a swap.
constexpr uint16_t kObjectKindAt = 16;

constexpr Table<4> kWordsRect = {W(2), W(4), W(6), R(8)};
constexpr Table<6> kAttrHeader = {W(0), W(2), W(4), W(8), W(14), W(16)};
// Relative to the line part: the word at 18 is byte 36 of an attribute record (18 + 18) and byte
// 308 of a text object's (290 + 18).
constexpr Table<4> kAttrLine = {W(0), W(10), W(12), W(18)};
constexpr Table<1> kAttrFill = {W(4)};
constexpr Table<2> kAttrText = {W(0), W(6)};
// Where the parts of an attribute record begin.
constexpr uint16_t kLineAt = 18, kFillAt = 54, kTextAt = 104;
constexpr uint8_t kKindWithoutParts = 18;
constexpr Table<1> kAttrExtTail = {W(138)};
// The text object's record: the paragraph style at 18, the parts after it.
constexpr uint16_t kTextParaAt = 18, kTextLineAt = 290, kTextFillAt = 326, kTextTextAt = 376;
// These offsets count from the start of the whole record and lie beyond the text part's last word
// at 376 + 6 = 382.
constexpr Table<5> kTextTail = {W(410), W(436), W(438), W(446), W(450)};

constexpr Table<2> kWords2And4 = {W(2), W(4)};
constexpr Table<4> kFourWords = {W(2), W(4), W(6), W(8)};
constexpr Table<1> kLong2 = {L(2)};
constexpr Table<1> kWord2 = {W(2)};
constexpr Table<1> kLong0 = {L(0)};
constexpr Table<1> kWord0 = {W(0)};
constexpr Table<3> kTripleKey = {W(2), W(4), W(6)};
constexpr Table<3> kLongTwoWords = {L(0), W(4), W(6)};
constexpr Table<5> kRectsRecord = {R(4), R(12), L(20), W(26), L(28)};
constexpr Table<3> kThreeWords = {W(6), W(8), W(10)};
constexpr Table<3> kSetupHead = {R(0), W(8), W(10)};
constexpr Table<5> kLongWordsRecord = {L(0), W(12), W(14), W(16), W(18)};
// 59 consecutive longs, at offsets 0 to 232, cover 236 bytes.
constexpr auto kDocumentState = [] {
    Table<59> t{};
    for (uint16_t i = 0; i < t.size(); ++i) t[i] = L(uint16_t(4 * i));
    return t;
}();

// Use-count records: a head, the count, then 8-byte entries.
constexpr Table<4> kCountedHead = {L(2), L(6), L(10), W(14)};
// The count is left out of kCountedHead because SwapCountedRecord has to read it first and then
// swaps it separately.
constexpr uint16_t kCountedCountAt = 16, kCountedEntriesAt = 18, kCountedEntrySize = 8;
constexpr uint16_t kCountedMaxEntries = 12;
// The first four bytes of each entry keep their order.
constexpr Table<1> kCountedEntry = {L(4)};
// Entry lists: the count, then 20-byte entries.
constexpr uint16_t kListEntriesAt = 2, kListEntrySize = 20;
// Bytes 14 to 19 of each 20-byte entry are left alone.
constexpr Table<6> kListEntry = {L(0), W(4), W(6), W(8), W(10), W(12)};

// Reads low byte first, the counterpart of Stored16 for a count already in memory order.
uint16_t Native16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

}  // namespace

void SwapRectBytes(uint8_t* rect) {
    // Reversing four bytes at once also exchanges the two words: 00 0A 00 14, stored as 10 then
    // 20, becomes 14 00 0A 00, which is 20 then 10 in memory. That suits a Rect with left before
    // top, and two separate word swaps would not do it.
    Swap32(rect);
    Swap32(rect + 4);
}

void SwapObjectEntry(uint8_t* entry) {
    Swap(entry, kObjectEntryHead);
    switch (entry[kObjectKindAt]) {
        case 0:
        case 11:
            Swap(entry, kObjectEntryField);
            break;
        case 1:
        case 2:
            Swap(entry, kObjectEntryGraphic);
            break;
        case 8:
        case 9:
            Swap(entry, kObjectEntryGroup);
            break;
        default:
            break;
    }
}

void SwapWordsRect(uint8_t* r) {
    Swap(r, kWordsRect);
}
void SwapAttrHeader(uint8_t* r) {
    Swap(r, kAttrHeader);
}
void SwapAttrLine(uint8_t* r) {
    Swap(r, kAttrLine);
}
void SwapAttrFill(uint8_t* r) {
    Swap(r, kAttrFill);
}
void SwapAttrText(uint8_t* r) {
    Swap(r, kAttrText);
}

void SwapObjectAttributes(uint8_t* r, uint8_t objectKind) {
    SwapAttrHeader(r);
    // This kind has a header and nothing more, so going on would swap bytes that are not its
    // fields.
    if (objectKind == kKindWithoutParts) return;
    SwapAttrLine(r + kLineAt);
    SwapAttrFill(r + kFillAt);
    SwapAttrText(r + kTextAt);
}

void SwapObjectAttributesExt(uint8_t* r) {
    // Kind 0 is passed simply because it is not kKindWithoutParts, so all the parts are swapped.
    SwapObjectAttributes(r, 0);
    Swap(r, kAttrExtTail);
}

void SwapTextObjectAttributes(uint8_t* r) {
    SwapAttrHeader(r);
    // The paragraph style has its own routine; the parts after it are the same as in
    // SwapObjectAttributes at other offsets.
    QTESwapParaStyle(r + kTextParaAt);
    SwapAttrLine(r + kTextLineAt);
    SwapAttrFill(r + kTextFillAt);
    SwapAttrText(r + kTextTextAt);
    Swap(r, kTextTail);
}

void SwapWordPair(uint8_t* v) {
    Swap(v, kWords2And4);
}
void SwapFourWords(uint8_t* r) {
    Swap(r, kFourWords);
}
void SwapLongAt2(uint8_t* v) {
    Swap(v, kLong2);
}
void SwapFileRefFlags(uint8_t* r) {
    Swap(r, kLong2);
}
void SwapKeyNumber(uint8_t* k) {
    // kWord2 serves this function and four more below, so a change to the table alters all five.
    Swap(k, kWord2);
}
void SwapWordAt2(uint8_t* v) {
    Swap(v, kWord2);
}
void SwapWordValue(uint8_t* v) {
    Swap(v, kWord2);
}
void SwapRecord18Word(uint8_t* r) {
    Swap(r, kWord2);
}
void SwapAccessRecord(uint8_t* r) {
    Swap(r, kWord2);
}
void SwapLongAt0(uint8_t* v) {
    Swap(v, kLong0);
}
void SwapWordAt0(uint8_t* v) {
    Swap(v, kWord0);
}
void SwapFirstWord(uint8_t* v) {
    Swap(v, kWord0);
}
void SwapTripleKey(uint8_t* k) {
    Swap(k, kTripleKey);
}
void SwapLongTwoWords(uint8_t* r) {
    Swap(r, kLongTwoWords);
}
void SwapRectsRecord(uint8_t* r) {
    Swap(r, kRectsRecord);
}
void SwapThreeWords(uint8_t* r) {
    Swap(r, kThreeWords);
}
void SwapSetupHead(uint8_t* r) {
    Swap(r, kSetupHead);
}
void SwapLongWordsRecord(uint8_t* r) {
    Swap(r, kLongWordsRecord);
}
void SwapDocumentState(uint8_t* r) {
    Swap(r, kDocumentState);
}

bool SwapCountedRecord(std::span<uint8_t> record, bool toFile) {
    // Also keeps the subtraction below from wrapping round on a short record.
    if (record.size() < kCountedEntriesAt) return false;
    uint8_t* r = record.data();
    // The count is in memory order on the way to the file and in file order on the way back; read
    // the wrong way, 3 would be 768.
    const uint16_t count = toFile ? Native16(r + kCountedCountAt) : Stored16(r + kCountedCountAt);
    // Whole entries that fit: 50 bytes give (50 - 18) / 8 = 4.
    const size_t room = (record.size() - kCountedEntriesAt) / kCountedEntrySize;
    // Tested before the first swap, so a false result leaves the record unchanged.
    if (count > kCountedMaxEntries || count > room) return false;
    Swap(r, kCountedHead);
    Swap16(r + kCountedCountAt);
    for (uint16_t i = 0; i < count; ++i)
        Swap(r + kCountedEntriesAt + kCountedEntrySize * i, kCountedEntry);
    return true;
}

bool SwapEntryList(Handle list, bool fromFile) {
    uint32_t size = 0;
    if (!list || !*list || MemGetHandleSize(list, &size) != 0 || size < kListEntriesAt)
        return false;
    auto* p = reinterpret_cast<uint8_t*>(*list);
    // The flag has the opposite sense to toFile in SwapCountedRecord: true here means the count is
    // still in file order.
    const uint16_t count = fromFile ? Stored16(p) : Native16(p);
    // A 62-byte handle has room for (62 - 2) / 20 = 3 entries. A larger count fails with nothing
    // swapped.
    if (count > (size - kListEntriesAt) / kListEntrySize) return false;
    Swap16(p);
    for (uint16_t i = 0; i < count; ++i) Swap(p + kListEntriesAt + kListEntrySize * i, kListEntry);
    return true;
}

// Works in one direction only, from file to memory, and the record grows: the word at 2 becomes a
// long, so r needs room for 6 bytes.
void WidenWordAt2(uint8_t* r) {
    Swap16(r);
    // The cast to int16_t keeps the sign: FF FE is read as -2 and written back, low byte first, as
    // FE FF FF FF.
    const int32_t value = int16_t(Stored16(r + 2));
    const uint32_t bits = uint32_t(value);
    for (int i = 0; i < 4; ++i) r[2 + i] = uint8_t(bits >> (8 * i));
}
