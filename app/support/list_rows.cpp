// The list control's row storage: entries in one block in row order, an
// offset table, the row flags, and the column layouts and cells.
#include <algorithm>
#include <cstring>
#include <new>

#include "app/support/drawing_calls.h"
#include "app/support/list_control.h"
#include "support/list_geometry.h"

namespace {

using shell::ListRecord;

// Growths until the one that fails (0: none fails).
int32_t g_failGrowthIn = 0;

// Makes room for size elements; false (nothing changed) when memory runs
// out. Every call that asks for more elements counts as a growth.
template <typename T>
bool Reserve(std::vector<T>& v, size_t size) {
    if (size <= v.size()) return true;
    // A setting of 3 lets two growths pass and fails the third; the count then rests at 0 and
    // later growths go through.
    if (g_failGrowthIn > 0 && --g_failGrowthIn == 0) return false;
    try {
        // Only capacity is gained and size() stays, so the caller's later insert needs no
        // allocation. Doubling keeps repeated small additions cheap.
        if (size > v.capacity()) v.reserve(std::max(size, v.capacity() * 2));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool Stored(const ListRecord* list) {
    return list && (list->style & shell::kListStoredRows);
}

// Entry makes no range check, so the public calls that take a row go through this test first.
bool HasStoredRow(const ListRecord* list, int32_t row) {
    return Stored(list) && row >= 0 && row < int32_t(list->rowOffsets.size());
}

int32_t GapLength(const ListRecord* list) {
    return list->gapEnd - list->gapStart;
}

// Where the row's entry starts in rowStorage.
size_t Physical(const ListRecord* list, int32_t row) {
    // Rows before gapRow store their offset from the block's start, the others their distance from
    // its end. In a block of 100 bytes a stored 30 means byte 30 before the gap and byte 70 after
    // it. A row past the last gives the block's size.
    const auto size = int32_t(list->rowStorage.size());
    if (row >= int32_t(list->rowOffsets.size())) return size_t(size);
    const int32_t o = list->rowOffsets[size_t(row)];
    return size_t(row < list->gapRow ? o : size - o);
}

// An entry is a length byte, a flags byte, four value bytes if kRowHasValue is set, then the text;
// the length byte counts all that follows it. The pointer goes stale when the gap moves or the
// block grows.
uint8_t* Entry(ListRecord* list, int32_t row) {
    return list->rowStorage.data() + Physical(list, row);
}

size_t ValueBytes(uint8_t flags) {
    return flags & shell::kRowHasValue ? 4 : 0;
}

// Moves the gap to lie before row's entry (row = the row count: after the
// last), converting the offsets of the rows it passes.
void MoveGap(ListRecord* list, int32_t row) {
    uint8_t* data = list->rowStorage.data();
    const auto size = int32_t(list->rowStorage.size());
    std::vector<int32_t>& o = list->rowOffsets;
    if (row < list->gapRow) {
        const auto from = int32_t(Physical(list, row));
        // The entries from row up to the gap slide to the gap's far end. With size 100, gap 40 to
        // 60 and the row at 30, bytes 30 to 39 go to 50 to 59, and offset 30 becomes 100 - (30 +
        // 20) = 50, a distance from the end.
        const int32_t length = list->gapStart - from;
        if (length > 0) std::memmove(data + list->gapEnd - length, data + from, size_t(length));
        for (int32_t r = row; r < list->gapRow; ++r)
            o[size_t(r)] = size - (o[size_t(r)] + GapLength(list));
        list->gapStart -= length;
        list->gapEnd -= length;
    } else if (row > list->gapRow) {
        const auto to = int32_t(Physical(list, row));
        const int32_t length = to - list->gapEnd;
        if (length > 0) std::memmove(data + list->gapStart, data + list->gapEnd, size_t(length));
        // The reverse conversion: with size 100 and a 20-byte gap, distance 50 means byte 50,
        // which slides down to 100 - 50 - 20 = 30.
        for (int32_t r = list->gapRow; r < row; ++r)
            o[size_t(r)] = size - o[size_t(r)] - GapLength(list);
        list->gapStart += length;
        list->gapEnd += length;
    }
    // Set last, because Physical and both loops still need the old boundary.
    list->gapRow = row;
}

// Takes count bytes at the gap's start for the entries before it; the
// block grows (doubling) when the gap is short. Every call counts as a
// growth for the tests' failures. False (nothing changed) when memory runs
// out.
bool TakeGap(ListRecord* list, int32_t count) {
    if (g_failGrowthIn > 0 && --g_failGrowthIn == 0) return false;
    if (GapLength(list) < count) {
        std::vector<uint8_t>& s = list->rowStorage;
        const size_t back = s.size() - size_t(list->gapEnd);
        // Adds at least count bytes, so the gap suffices whatever it held before. An empty block
        // grows to 64 bytes for a small request, one of 100 bytes to 264.
        const size_t grown = s.size() + std::max(size_t(count), s.size() + 64);
        std::vector<uint8_t> bigger;
        try {
            bigger.resize(grown);
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (list->gapStart > 0) std::memcpy(bigger.data(), s.data(), size_t(list->gapStart));
        if (back > 0) std::memcpy(bigger.data() + grown - back, s.data() + list->gapEnd, back);
        s = std::move(bigger);
        list->gapEnd = int32_t(grown - back);  // rows after the gap keep their distance
    }
    // The bytes taken hold leftovers until the caller writes them.
    list->gapStart += count;
    return true;
}

// Replaces `length` bytes of the row's entry from `from` (1 is the flags
// byte) with `count` new bytes and rewrites the length byte; the gap comes
// to lie right after the entry, so nothing else moves. The caller keeps the
// entry within 255 bytes after its length byte. False (nothing changed)
// when memory runs out.
bool ReplaceEntryBytes(ListRecord* list, int32_t row, size_t from, size_t length,
                       const uint8_t* bytes, size_t count) {
    MoveGap(list, row + 1);
    // Kept as an index, not a pointer, because TakeGap may replace the block. The row now lies
    // before the gap, so its offset from the start survives that growth.
    const size_t at = Physical(list, row) + from;
    // The entry ends at gapStart, so this is what follows the replaced bytes. It has to be worked
    // out before gapStart changes.
    const size_t tail = size_t(list->gapStart) - at - length;
    if (count > length && !TakeGap(list, int32_t(count - length))) return false;
    if (count < length) list->gapStart -= int32_t(length - count);
    uint8_t* data = list->rowStorage.data();
    if (tail > 0) std::memmove(data + at + count, data + at + length, tail);
    if (count) std::memcpy(data + at, bytes, count);
    uint8_t* entry = Entry(list, row);
    // With flags and five characters the length byte is 6; replacing the five by three gives 6 + 3
    // - 5 = 4.
    entry[0] = uint8_t(entry[0] + int32_t(count) - int32_t(length));
    return true;
}

// High byte first, so 258 is stored as 0, 0, 1, 2. Single bytes are written because an entry's
// value may lie at any address.
void PutValue(uint8_t* to, int32_t value) {
    const auto v = uint32_t(value);
    to[0] = uint8_t(v >> 24);
    to[1] = uint8_t(v >> 16);
    to[2] = uint8_t(v >> 8);
    to[3] = uint8_t(v);
}

int32_t GetValue(const uint8_t* from) {
    return int32_t(uint32_t(from[0]) << 24 | uint32_t(from[1]) << 16 | uint32_t(from[2]) << 8 |
                   from[3]);
}

// The one-bit flag kinds and their bits.
struct FlagBit {
    uint8_t kind;
    uint8_t bit;
};
constexpr FlagBit kFlagBits[] = {
    {shell::kRowNotSelectable, shell::kRowDisabled},  {shell::kRowNotMovable, shell::kRowNoMove},
    {shell::kRowCheckFixed, shell::kRowFixedCheck},   {shell::kRowHeader, shell::kRowBold},
    {shell::kRowFilteredHeader, shell::kRowNoSelect},
};

// A kind outside the table gives 0, on which the flag calls below read 0 or change nothing.
uint8_t BitOfKind(uint8_t kind) {
    for (const FlagBit& f : kFlagBits)
        if (f.kind == kind) return f.bit;
    return 0;
}

// Zero is stored as no value at all: the four bytes are taken out and the flag cleared.
// GetListRowFlag answers 0 for such a row, so readers see no difference.
void SetRowValue(ListRecord* list, int32_t row, int32_t value) {
    uint8_t* entry = Entry(list, row);
    uint8_t bytes[4];
    PutValue(bytes, value);
    if (value == 0) {
        if (!(entry[1] & shell::kRowHasValue)) return;
        // Shrinking asks for no memory, so the result can be ignored. The entry may have moved
        // with the gap, which is why it is looked up again for the flag.
        static_cast<void>(ReplaceEntryBytes(list, row, 2, 4, nullptr, 0));
        Entry(list, row)[1] &= uint8_t(~shell::kRowHasValue);
        return;
    }
    if (entry[1] & shell::kRowHasValue) {
        std::memcpy(entry + 2, bytes, 4);
        return;
    }
    // A text of 251 to 254 bytes gives up its end to the value, so that
    // the entry still fits its length byte.
    const size_t text = size_t(entry[0]) - 1;
    if (text > size_t(shell::kTextWithValueMost) &&
        !ReplaceEntryBytes(list, row, 2 + shell::kTextWithValueMost,
                           text - shell::kTextWithValueMost, nullptr, 0))
        return;
    // The flag is set only once the bytes are in; after a failed growth the row must not claim a
    // value, or its text would be read as one.
    if (ReplaceEntryBytes(list, row, 2, 0, bytes, 4)) Entry(list, row)[1] |= shell::kRowHasValue;
}

// All or nothing: a piece that would pass the limit is left out whole, since half a descriptor
// would upset the reading of those after it.
void AppendBytes(uint8_t* text, const uint8_t* bytes, size_t count, size_t most) {
    if (text[0] + count > most) return;
    std::memcpy(text + 1 + text[0], bytes, count);
    text[0] = uint8_t(text[0] + count);
}

uint8_t High(int32_t v) {
    return uint8_t(uint32_t(v) >> 8);
}
uint8_t Low(int32_t v) {
    return uint8_t(v);
}

}  // namespace

int32_t CountListRows(ListHandle list) {
    return list ? list->rowCount : 0;
}

bool AddListRows(ListHandle list, int32_t at, int32_t count) {
    if (!list || count < 0) return false;
    if (count == 0) return true;
    // Without stored rows there is just a count to raise, and the place does not matter.
    if (!Stored(list)) {
        SetListRowCount(list, list->rowCount + count);
        return true;
    }
    const auto rows = int32_t(list->rowOffsets.size());
    if (at < 0 || at > rows) at = rows;
    // Room for the offsets comes first, so the insert below cannot fail once gap bytes have been
    // taken.
    if (!Reserve(list->rowOffsets, list->rowOffsets.size() + size_t(count))) return false;
    MoveGap(list, at);
    const int32_t position = list->gapStart;
    // Two bytes are the smallest entry: a length byte of 1, counting only the flags, and clear
    // flags.
    if (!TakeGap(list, 2 * count)) {
        list->rowOffsets.shrink_to_fit();
        return false;
    }
    uint8_t* data = list->rowStorage.data();
    list->rowOffsets.insert(list->rowOffsets.begin() + at, size_t(count), 0);
    for (int32_t i = 0; i < count; ++i) {
        data[position + 2 * i] = 1;
        data[position + 2 * i + 1] = 0;
        // Offsets from the start, as the new rows lie before the gap: three rows at position 10
        // get 10, 12 and 14. gapRow must then move past them, or Physical would read these as
        // distances from the end.
        list->rowOffsets[size_t(at + i)] = position + 2 * i;
    }
    list->gapRow = at + count;
    SetListRowCount(list, rows + count);
    return true;
}

void DeleteListRows(ListHandle list, int32_t at, int32_t count) {
    if (!list) return;
    const int32_t rows = Stored(list) ? int32_t(list->rowOffsets.size()) : list->rowCount;
    if (at < 0 || at >= rows || count == 0) return;
    // -1, or a range past the last row: the rows from at to the end.
    const int32_t end = count < 0 ? rows : at + std::min(count, rows - at);
    if (Stored(list)) {
        // With the gap right behind the range, pulling gapStart back to the first deleted entry
        // swallows the whole range without copying. Physical needs the old offsets, so the erase
        // comes after.
        MoveGap(list, end);
        list->gapStart = int32_t(Physical(list, at));
        list->rowOffsets.erase(list->rowOffsets.begin() + at, list->rowOffsets.begin() + end);
        list->gapRow = at;
    }
    const int32_t left = rows - (end - at);
    if (left == 0) {
        list->selectedRow = -1;
        // Clearing the block and the three gap fields together keeps them in step; the next added
        // row starts a new block.
        list->rowStorage.clear();
        list->gapStart = list->gapEnd = list->gapRow = 0;
    }
    SetListRowCount(list, left);
    list->framedRow = std::clamp(list->framedRow, 0, std::max(0, left - 1));
}

bool GetListCell(ListHandle list, int32_t row, uint8_t* text) {
    text[0] = 0;
    if (!HasStoredRow(list, row)) return false;
    const uint8_t* entry = Entry(list, row);
    // Skips the flags byte and any value bytes, so the caller gets the text alone.
    const size_t skip = 1 + ValueBytes(entry[1]);
    const size_t length = entry[0] > skip ? entry[0] - skip : 0;
    std::memcpy(text + 1, entry + 1 + skip, length);
    text[0] = uint8_t(length);
    return true;
}

void SetListCell(ListHandle list, int32_t row, const uint8_t* text) {
    if (!HasStoredRow(list, row)) return;
    uint8_t* entry = Entry(list, row);
    const size_t old = size_t(entry[0]) - 1;  // after the flags byte
    // The row's value stays and the text is limited to what fits beside one, even if the row has
    // none now. With a value and a length byte of 10, old is 9 and the five bytes from 6 on are
    // replaced.
    if (list->style & shell::kListKeepsValue) {
        const size_t value = ValueBytes(entry[1]);
        const size_t length = std::min<size_t>(text[0], shell::kTextWithValueMost);
        static_cast<void>(ReplaceEntryBytes(list, row, 2 + value, old - value, text + 1, length));
        return;
    }
    // The text takes the value's place too: the row carries none after.
    const size_t length = std::min<size_t>(text[0], shell::kTextMost);
    // If memory runs out, the old value bytes are still there, so their flag has to stay too.
    if (ReplaceEntryBytes(list, row, 2, old, text + 1, length))
        Entry(list, row)[1] &= uint8_t(~shell::kRowHasValue);
}

int32_t GetListRowFlag(ListHandle list, int32_t row, uint8_t kind) {
    if (!HasStoredRow(list, row)) return 0;
    const uint8_t* entry = Entry(list, row);
    const uint8_t flags = entry[1];
    // The check state comes back as its bits stand in the flags byte; the other kinds except the
    // value give 0 or 1.
    if (kind == shell::kRowCheckState) return flags & (shell::kRowCheckOne | shell::kRowCheckTwo);
    if (kind == shell::kRowValue) return flags & shell::kRowHasValue ? GetValue(entry + 2) : 0;
    const uint8_t bit = BitOfKind(kind);
    return bit && (flags & bit) ? 1 : 0;
}

void SetListRowFlag(ListHandle list, int32_t row, uint8_t kind, int32_t value) {
    if (!HasStoredRow(list, row)) return;
    // This reference points into the block and must not be used after SetRowValue, which can move
    // the entry.
    uint8_t& flags = Entry(list, row)[1];
    if (kind == shell::kRowCheckState) {
        if (flags & shell::kRowFixedCheck) return;
        // Both bits are cleared first, so 1 and 2 set one bit each, 3 sets both and other values
        // leave the row unchecked.
        flags &= uint8_t(~(shell::kRowCheckOne | shell::kRowCheckTwo));
        if (value == 1 || value == 3) flags |= shell::kRowCheckOne;
        if (value == 2 || value == 3) flags |= shell::kRowCheckTwo;
    } else if (kind == shell::kRowValue) {
        SetRowValue(list, row, value);
    } else if (const uint8_t bit = BitOfKind(kind)) {
        flags &= uint8_t(~bit);
        if (value == 1) flags |= bit;
    }
}

void SetListCheckStates(ListHandle list, int16_t checkBitmap, int16_t checkStates) {
    if (!list) return;
    list->checkBitmap = checkBitmap;
    list->checkStates = std::min<int16_t>(checkStates, 4);
}

void SetListColumnLayout(ListHandle list, const uint8_t* layout) {
    if (!list) return;
    list->columnLayout.clear();
    // The length byte is copied along. A null or empty layout leaves the list with no column
    // layout.
    if (layout && layout[0]) list->columnLayout.assign(layout, layout + layout[0] + 1);
}

void AppendTextColumn(int16_t width, int16_t x, bool rightAligned, uint8_t* layout) {
    // The top bit marks right alignment, so x = 10 is stored as 0x80, 0x0A. The descriptor's first
    // byte counts the five after it, and the second is 0 here but 255 for a bitmap column.
    const int32_t place = rightAligned ? (x | 0x8000) : x;
    const uint8_t d[] = {5, 0, High(place), Low(place), High(width), Low(width)};
    AppendBytes(layout, d, sizeof d, 255);
}

void AppendBitmapColumn(int16_t x, uint8_t defaultCell, int16_t bitmap, uint8_t* layout) {
    const uint8_t d[] = {6, 255, High(bitmap), Low(bitmap), defaultCell, High(x), Low(x)};
    AppendBytes(layout, d, sizeof d, 255);
}

// Unlike the other appends, this one shortens what does not fit: with room for 4 bytes, a text of
// 10 characters becomes a length byte and 3 characters.
void AppendTextCell(const uint8_t* text, uint8_t* rowText) {
    const int room = shell::kEntryMost - rowText[0];
    if (room < 1) return;  // not even the cell's length byte fits
    const auto length = uint8_t(std::min<int>(text[0], room - 1));
    rowText[1 + rowText[0]] = length;
    std::memcpy(rowText + 2 + rowText[0], text + 1, length);
    rowText[0] = uint8_t(rowText[0] + 1 + length);
}

void AppendBitmapCell(uint8_t cell, int16_t bitmap, uint8_t* rowText) {
    // The 255 stands where a text cell has its length byte.
    const uint8_t c[] = {255, High(bitmap), Low(bitmap), cell};
    AppendBytes(rowText, c, sizeof c, shell::kEntryMost);
}

void BoldRowFace(ListHandle, int32_t) {
    TextFace(1);
}

void ItalicRowFace(ListHandle, int32_t) {
    TextFace(2);
}

std::vector<uint8_t> ListEntriesForTest(ListHandle list) {
    std::vector<uint8_t> out;
    for (int32_t r = 0; Stored(list) && r < int32_t(list->rowOffsets.size()); ++r) {
        const uint8_t* entry = Entry(list, r);
        out.insert(out.end(), entry, entry + entry[0] + 1);
    }
    return out;
}

namespace shell {
// No check of the row: the caller passes a valid one and uses the pointer before the next change
// to the storage.
const uint8_t* ListRowEntry(ListRecord* list, int32_t row) {
    return Entry(list, row);
}

std::vector<uint8_t> CopyListEntry(ListRecord* list, int32_t row) {
    // A row that does not exist reads as an empty one: length 1, no flags.
    if (!HasStoredRow(list, row)) return {1, 0};
    const uint8_t* entry = Entry(list, row);
    return {entry, entry + entry[0] + 1};
}

bool ReplaceListEntry(ListRecord* list, int32_t row, const std::vector<uint8_t>& entry) {
    if (!HasStoredRow(list, row) || entry.empty()) return false;
    const size_t old = size_t(Entry(list, row)[0]);
    // The given length byte is skipped; the row's own is worked out from the vector's size, which
    // must be 256 bytes at most.
    return ReplaceEntryBytes(list, row, 1, old, entry.data() + 1, entry.size() - 1);
}
}  // namespace shell

void FailListGrowthForTest(int32_t n) {
    // Reserve and TakeGap share the count, so for AddListRows on stored rows 1 fails the offset
    // table and 2 the entry block.
    g_failGrowthIn = n;
}
