// The list control's rows, flags and selection, and its attached data.
#include "app/records/list_control.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "app/files/documents.h"
#include "app/records/field_names.h"
#include "app/records/find_criteria.h"
#include "app/records/named_objects.h"
#include "app/records/record_sets.h"
#include "app/records/sort_orders.h"
#include "app/slots/key_paths.h"
#include "engine/intl.h"

namespace {

using shell::ListControl;
using shell::ListRow;

// Models a list control without drawing it: rows with flags, one selected row, and an optional
// source that supplies row keys and display texts. A row's key comes from its stored cell or, when
// a record set is attached, from stepping that set to the row's word; ListRowText then picks a
// reader by display kind to turn the key into text. Attaching a source does not create rows, so
// the caller adds them separately. The selection is a row index or -1, and changes to rows, flags
// or the filter adjust it. Click and key calls return the dialog item to act on.
constexpr uint8_t kRelationshipKind = 4;  // named-object kind of relationships

bool HasRow(const ListControl* list, int32_t row) {
    return list && row >= 0 && row < int32_t(list->rows.size());
}

// The row test comes first because the lookup that follows indexes the rows directly. Without a
// filter, the row's own flag decides alone.
bool Selectable(const ListControl* list, int32_t row) {
    return HasRow(list, row) && !list->rows[size_t(row)].notSelectable &&
           (!list->rowFilter || list->rowFilter(*list, row));
}

void CopyText(uint8_t* to, const uint8_t* from) {
    // Texts carry their length in the first byte, so length + 1 bytes are copied, up to 256. The
    // target needs room for that.
    std::memcpy(to, from, from[0] + 1u);
}

// Back before the set's first word.
void RewindIndexEntries(ListControl* list) {
    RecordSetCheck(list->set);
    list->setRow = -1;
    list->entry[0] = 0;
}

// The index word of the row: steps the set forward to it (from the start
// again when the row lies before the last one read). False when the set
// ends before it.
const uint8_t* IndexEntry(ListControl* list, int32_t row) {
    // With row 5 read last, row 7 takes two steps, while row 3 rewinds to -1 and takes four.
    // Reading rows in ascending order is therefore much cheaper than going backwards.
    if (row < list->setRow || list->setRow < 0) RewindIndexEntries(list);
    while (list->setRow < row) {
        if (!RecordSetNextWord(list->set, list->entry.data())) {
            // The set has run out, so its place no longer matches setRow; rewinding brings the two
            // back together for the next read.
            RewindIndexEntries(list);
            return nullptr;
        }
        ++list->setRow;
    }
    // Points into the list's own buffer, which the next read overwrites; RowData copies it out at
    // once.
    return list->entry.data();
}

// The row's key or text: its stored cell, or the set's entry.
bool RowData(ListControl* list, int32_t row, uint8_t* text) {
    text[0] = 0;
    if (!HasRow(list, row)) return false;
    if (list->set) {
        const uint8_t* e = IndexEntry(list, row);
        // The row count decides whether a row exists. If the set ends early, the row still counts
        // and its text is empty.
        if (e) CopyText(text, e);
        return true;
    }
    const std::string& d = list->rows[size_t(row)].data;
    // The cell includes its length byte, so it is copied whole. A newly added row has no bytes yet
    // and keeps the zero length set above.
    if (!d.empty()) std::memcpy(text, d.data(), d.size());
    return true;
}

// The list's own slot at the caller's position (freed with the list).
void TakePosition(ListControl* list, slots::Slot slot) {
    // The slot is made on the first attach and reused by later ones. Holding a copy of the
    // position keeps the list independent of where the caller's slot moves next.
    if (list->slot == slots::kNoSlot) NewSlot(&list->slot);
    SlotCopyPtr(slot, list->slot);
}

// ---- Row texts by display kind ----

using RowTextFn = bool (*)(const ListControl&, const uint8_t* key, uint8_t* text);

bool FieldRowText(const ListControl& l, const uint8_t* key, uint8_t* text) {
    return GetFieldName(l.document, key, text);
}
// The level holds a field reference under the row's key.
bool QualifiedFieldRowText(const ListControl& l, const uint8_t* key, uint8_t* text) {
    uint8_t ref[256];
    // When the level has no value under the key, the text stays as the caller prepared it, which
    // in ListRowText is empty.
    return SlotGet(l.slot, key, ref) && ObjectDisplayName(l.document, ref, text);
}
bool SortEntryRowText(const ListControl& l, const uint8_t* key, uint8_t* text) {
    std::array<uint8_t, kSortEntryBytes> bytes{};
    if (!SlotGetFixed(l.slot, key, bytes)) return false;
    const SortEntry e = ReadSortEntry(bytes);
    return FieldDisplayName(l.document, e.relationKey.data(), e.fieldKey.data(), text);
}
// The slot stands on the kind's name level: the value under the key.
bool NamedObjectRowText(const ListControl& l, const uint8_t* key, uint8_t* text) {
    return SlotGet(l.slot, key, text);
}
bool RelationshipRowText(const ListControl& l, const uint8_t* key, uint8_t* text) {
    return GetObjectName(l.document, kRelationshipKind, key, text, false);
}
// The word of a row: a set's entry is a returned key whose one component
// is the word; without a set the row holds the word itself.
const uint8_t* EntryWord(const ListControl& l, const uint8_t* entry) {
    // For the entry {4, 3, 'c', 'a', 't'}, the outer length 4 covers the component, and stepping
    // over it leaves the word {3, 'c', 'a', 't'}. An empty entry has no component to step to.
    return !l.set || entry[0] == 0 ? entry : entry + 1;
}

// A Text index word in display form. The set's index key is the
// catalogue component {1, k} followed by the field key's components.
bool TextEntryRowText(const ListControl& l, const uint8_t* key, uint8_t* text) {
    CopyText(text, EntryWord(l, key));
    // Without a set there is no index to convert through, so the word is shown as it stands.
    if (!l.set) return true;
    const uint8_t* index = l.set->indexKey.data();
    std::array<uint8_t, 16> field{};
    // Drops the two catalogue bytes: index key {4, 1, k, 1, 9} gives field key {2, 1, 9}. The
    // index key must be 2 to 17 bytes long, as the field buffer holds 15 bytes after its length.
    field[0] = uint8_t(index[0] - 2);
    std::memcpy(field.data() + 1, index + 3, field[0]);
    SlotTextIndexToStr(l.set->indexSlot, field.data(), text);
    return true;
}

// A Number, Date or Time index entry in the document's formats (the
// field type is the conversion's value kind).
bool ValueEntryRowText(const ListControl& l, const uint8_t* key, uint8_t* text) {
    // The formats belong to the document, so without one there is nothing to convert with.
    if (!l.document) return false;
    Intl_IndexToStr(l.fieldType, EntryWord(l, key), &l.document->format, text);
    return true;
}

// Pairs a display kind with the reader that turns a row's key into text.
struct KindText {
    int16_t kind;
    RowTextFn text;
};
// Kinds 5, 6 and 7 share a reader because the list's field type tells them apart. A kind without
// an entry here makes ListRowText show the row's own data.
constexpr KindText kRowTexts[] = {
    {0, FieldRowText},          {16, FieldRowText},     {4, FieldRowText},
    {9, QualifiedFieldRowText}, {2, SortEntryRowText},  {14, NamedObjectRowText},
    {15, RelationshipRowText},  {3, TextEntryRowText},  {5, ValueEntryRowText},
    {6, ValueEntryRowText},     {7, ValueEntryRowText},
};

}  // namespace

// Returns null when memory runs out. The rectangle is read in the order top, left, bottom, right;
// a null one leaves the control's initial bounds.
ListHandle NewListControl(DialogPtr, const int16_t* rect, int16_t item, int16_t fontNumber,
                          int16_t fontSize, int16_t fontStyle, int16_t lineKind, int16_t) {
    auto* list = new (std::nothrow) ListControl;
    if (!list) return nullptr;
    list->item = item;
    list->fontNumber = fontNumber;
    list->fontSize = fontSize;
    list->fontStyle = fontStyle;
    list->lineKind = lineKind;
    if (rect) {
        list->top = rect[0];
        list->left = rect[1];
        list->bottom = rect[2];
        list->right = rect[3];
    }
    return list;
}

// Clears the caller's pointer as well, so a repeated call through the same variable does nothing.
// The slot goes first, since its number is lost with the control.
void DisposeListControl(ListHandle* list) {
    if (!list || !*list) return;
    if ((*list)->slot != slots::kNoSlot) SlotFreeId((*list)->slot);
    delete *list;
    *list = nullptr;
}

int32_t CountListRows(ListHandle list) {
    return list ? int32_t(list->rows.size()) : 0;
}

bool AddListRows(ListHandle list, int32_t before, int32_t count) {
    if (!list || count < 0) return false;
    const int32_t size = int32_t(list->rows.size());
    // A position outside the rows means append.
    if (before < 0 || before > size) before = size;
    try {
        list->rows.insert(list->rows.begin() + before, size_t(count), ListRow{});
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Keeps the same row selected: inserting 2 rows before row 3 moves a selection of 3 to 5. No
    // selection, -1, lies below any valid position and stays put.
    if (list->selected >= before) list->selected += count;
    return true;
}

void DeleteListRows(ListHandle list, int32_t first, int32_t count) {
    if (!list || first < 0 || first >= int32_t(list->rows.size())) return;
    // A negative count deletes through the last row, and a count past the end is cut to it.
    const int32_t end = count < 0 ? int32_t(list->rows.size())
                                  : std::min(int32_t(list->rows.size()), first + count);
    list->rows.erase(list->rows.begin() + first, list->rows.begin() + end);
    // Deleting 3 rows from row 2 makes end 5: a selection of 7 becomes 4, one of 2 to 4 is
    // dropped, and one of 1 stays.
    if (list->selected >= end)
        list->selected -= end - first;
    else if (list->selected >= first)
        list->selected = -1;
}

// Stores the length byte along with the text, which is the form RowData copies back. While a set
// is attached, reads come from the set and not from this cell.
void SetListCell(ListHandle list, int32_t row, const uint8_t* text) {
    if (HasRow(list, row))
        list->rows[size_t(row)].data.assign(reinterpret_cast<const char*>(text), text[0] + 1u);
}

bool GetListCell(ListHandle list, int32_t row, uint8_t* text) {
    return RowData(list, row, text);
}

// Sets the row to -1 for a null list as well as for no selection.
bool GetListSelection(ListHandle list, int32_t* row) {
    *row = list ? list->selected : -1;
    return *row >= 0;
}

bool GetListSelectionData(ListHandle list, uint8_t* key, int16_t* length) {
    int32_t row = -1;
    *length = 0;
    key[0] = 0;
    if (!GetListSelection(list, &row)) return false;
    GetListCell(list, row, key);
    *length = key[0];
    return true;
}

void SelectListRow(ListHandle list, int32_t row, uint8_t select) {
    if (!list) return;
    if (!select) {
        // Deselecting a row other than the selected one changes nothing; a negative row clears
        // whatever is selected.
        if (list->selected == row || row < 0) list->selected = -1;
        return;
    }
    // A refused row leaves the earlier selection in place instead of clearing it.
    if (Selectable(list, row)) list->selected = row;
}

uint8_t ListLastAction(ListHandle list) {
    return list ? list->lastAction : 0;
}

void SetListDoubleClickItem(ListHandle list, int16_t item) {
    if (list) list->doubleClickItem = item;
}

void SetListDeleteKeyItem(ListHandle list, int16_t item) {
    if (list) list->deleteKeyItem = item;
}

int16_t ClickListRow(ListHandle list, int32_t row) {
    SelectListRow(list, row, 1);
    // Recorded even when the row was refused, so the caller must read the selection to learn
    // whether it changed.
    list->lastAction = kListSelected;
    return list->item;
}

int16_t DoubleClickListRow(ListHandle list, int32_t row) {
    const int16_t item = ClickListRow(list, row);
    const bool refused = list->rowFilter && HasRow(list, row) && !list->rowFilter(*list, row);
    // Falls back to the list's own item when the filter refuses the row, no double-click item is
    // set, or that item is disabled. The row has been through the single-click path by then.
    return !refused && list->doubleClickItem != 0 && IsItemEnabled(list->doubleClickItem)
               ? list->doubleClickItem
               : item;
}

int16_t PressListKey(ListHandle list, uint8_t key) {
    // Backspace, Clear (the Macintosh set's escape code) and Delete.
    constexpr uint8_t kBackspace = 8, kClear = 27, kDelete = 127;
    const bool deletes = key == kBackspace || key == kClear || key == kDelete;
    // The rows are not touched here; returning the delete item leaves the deletion to whoever
    // handles that item.
    return deletes && list->deleteKeyItem != 0 ? list->deleteKeyItem : list->item;
}

int16_t DragListRow(ListHandle list, int32_t from, int32_t to) {
    if (HasRow(list, from) && HasRow(list, to)) {
        ListRow row = list->rows[size_t(from)];
        list->rows.erase(list->rows.begin() + from);
        // The target is the row's final index, counted after removal: moving row 0 of A B C D to 2
        // gives B C D, then B C A D. The row was copied first because erasing destroys the
        // original.
        list->rows.insert(list->rows.begin() + to, std::move(row));
        list->selected = to;
    }
    list->lastAction = kListRowMoved;
    return list->item;
}

void SetListRowFlag(ListHandle list, int32_t row, uint8_t kind, bool on) {
    if (!HasRow(list, row)) return;
    ListRow& r = list->rows[size_t(row)];
    if (kind == shell::kRowNotSelectable) {
        r.notSelectable = on;
        if (on && list->selected == row) list->selected = -1;
    } else if (kind == shell::kRowSummaryEntry) {
        r.summaryEntry = on;
    } else if (kind == shell::kRowHeader) {
        r.header = on;
    } else if (kind == shell::kRowFilteredHeader) {
        r.filteredHeader = on;
    }
    // A flag can change the filter's answer, as filteredHeader does under RefuseFilteredHeaders,
    // so the selected row is tested again whichever flag was set.
    if (list->selected == row && !Selectable(list, row)) list->selected = -1;
}

bool GetListRowFlag(ListHandle list, int32_t row, uint8_t kind) {
    if (!HasRow(list, row)) return false;
    const ListRow& r = list->rows[size_t(row)];
    switch (kind) {
        case shell::kRowNotSelectable:
            return r.notSelectable;
        case shell::kRowSummaryEntry:
            return r.summaryEntry;
        case shell::kRowHeader:
            return r.header;
        case shell::kRowFilteredHeader:
            return r.filteredHeader;
        default:
            return false;
    }
}

void SetListRowFilter(ListHandle list, shell::ListRowFilter filter, bool headerDrawing) {
    if (!list) return;
    list->rowFilter = filter;
    list->headerDrawing = headerDrawing;
    // A new filter applies to the existing selection at once, not just to later clicks. A null
    // filter lifts the restriction.
    if (list->selected >= 0 && !Selectable(list, list->selected)) list->selected = -1;
}

// A row filter, where true means the row may be selected. Rows outside the list also give true,
// which does not make them selectable because Selectable checks existence first.
bool RefuseFilteredHeaders(const shell::ListControl& list, int32_t row) {
    return row < 0 || size_t(row) >= list.rows.size() || !list.rows[size_t(row)].filteredHeader;
}

// Drawing is the window layer's; the model has nothing to redraw.
void InvalListRow(ListHandle, int32_t) {}
void DrawListFocus(ListHandle) {}
void ScrollListToSelection(ListHandle) {}

void SetListDrawing(ListHandle list, bool on) {
    if (list) list->drawing = on;
}

void SetListOptions(ListHandle list, uint8_t a, uint8_t b, uint8_t c) {
    if (list) list->options = {a, b, c};
}

void SetListColumns(ListHandle list, std::vector<shell::ListColumn> columns) {
    if (list) list->columns = std::move(columns);
}

void InstallUserItem(int16_t item, ListHandle list) {
    SetItemListControl(item, list);
}

ListHandle GetItemList(int16_t item) {
    return GetItemListControl(item);
}

bool AttachListData(ListHandle list, DocumentRecord* document, slots::Slot slot, slots::Slot,
                    int16_t displayKind) {
    if (!list) return false;
    list->document = document;
    list->displayKind = displayKind;
    // Dropping the set sends RowData back to the stored cells, which hold the keys that the kind's
    // reader looks up.
    list->set = nullptr;
    TakePosition(list, slot);
    return true;
}

// The list keeps a pointer to the set and uses the set's own reading place, so the set must stay
// alive while attached, and stepping it elsewhere would put rows and words out of line. With a
// null set, the rows hold the words themselves.
bool AttachIndexEntries(ListHandle list, DocumentRecord* document, RecordSet* set, const uint8_t*,
                        uint8_t fieldType) {
    // Field types 1 Text, 2 Number, 3 Date, 4 Time.
    constexpr int16_t kKinds[] = {3, 5, 6, 7};
    if (!list || fieldType < 1 || fieldType > 4) return false;
    list->document = document;
    // Number, type 2, picks the second entry and so display kind 5.
    list->displayKind = kKinds[fieldType - 1];
    list->fieldType = fieldType;
    list->set = set;
    // Forces the first read to rewind, which also empties the entry left from an earlier set.
    list->setRow = -1;
    if (set) RecordSetCheck(set);
    return true;
}

int32_t LoadListFromData(ListHandle list, const uint8_t* key) {
    if (!list) return -1;
    uint8_t data[256];
    // Walks from row 0 until RowData reports no such row, so duplicates yield the lowest row. The
    // ascending order suits an attached set, which moves one word per row.
    for (int32_t r = 0; RowData(list, r, data); ++r)
        if (SameKey(data, key)) return r;
    return -1;
}

bool ListRowText(ListHandle list, int32_t row, uint8_t* text) {
    uint8_t key[256];
    text[0] = 0;
    if (!RowData(list, row, key)) return false;
    // A row whose record is gone shows what the kind's reader leaves
    // (such as "<Field Missing>"); it is still a row.
    for (const KindText& k : kRowTexts)
        if (k.kind == list->displayKind) {
            // The reader's result is ignored on purpose of the rule above: true means that the row
            // exists, not that its text was found.
            k.text(*list, key, text);
            return true;
        }
    CopyText(text, key);  // not attached: the row's own text
    return true;
}
