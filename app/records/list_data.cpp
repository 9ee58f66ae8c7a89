// The list control's data links: attaching a list to a level, a record
// set or a value-list reader, and the services through which the list
// reads a linked row's text and key.
#include "app/records/list_data.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "app/files/password_rows.h"
#include "app/records/record_sets.h"
#include "app/records/value_lists.h"
#include "app/slots/key_paths.h"
#include "app/slots/work_slot.h"
#include "app/support/list_link_services.h"
#include "records/list_links.h"

namespace {

using listlink::Form;
using shell::ListDataLink;
using shell::ListRecord;

// Ties a list to one of three sources (a slot walk, a record set or a value-list reader) by
// filling its ListDataLink, and reads rows back through it. Each attach function starts from
// TakeLink, which clears the old source and the cached row, and then sets its own. Row reads go
// through PositionOnRow, which moves that source and keeps the cache in step with it. Searches
// over a key walk or a set work on a copied slot or a saved place, so the link stays where it was.
void CopyText(uint8_t* to, const uint8_t* from) {
    std::memcpy(to, from, from[0] + 1u);
}

void FreeSlot(slots::Slot* slot) {
    if (*slot != slots::kNoSlot) SlotFreeId(*slot);
    *slot = slots::kNoSlot;
}

// The list's link, made on first use and cleared for a new attach; none
// when memory runs out.
ListDataLink* TakeLink(ListRecord* list) {
    if (!list) return nullptr;
    if (!list->dataLink) list->dataLink = new (std::nothrow) ListDataLink;
    ListDataLink* l = list->dataLink;
    if (l) {
        // Both slots stay as they are, so a new attach can reuse them; each attach function frees
        // the ones its source does not need.
        l->recordSet = nullptr;
        l->reader = nullptr;
        l->cachedRow = -1;
        l->cachedKey[0] = 0;
        l->setName[0] = 0;
    }
    return l;
}

void DropLink(ListRecord* list) {
    ListDataLink* l = list->dataLink;
    if (!l) return;
    // The slots go before the link, which holds the only ids by which they are freed here.
    FreeSlot(&l->walkSlot);
    FreeSlot(&l->valueSlot);
    delete l;
    list->dataLink = nullptr;
}

// The slot (made when missing) at the caller's slot's place; false when
// no slot could be had.
bool TakeSlotAt(slots::Slot* own, slots::Slot from) {
    // A slot from an earlier attach is kept and only moved, so attaching again takes no further
    // one.
    if (*own == slots::kNoSlot) NewSlot(own);
    if (*own == slots::kNoSlot) return false;
    SlotCopyPtr(from, *own);
    return true;
}

// The first text cell of a row text of cells.
void FirstTextCell(const uint8_t* cells, uint8_t* text) {
    text[0] = 0;
    // In the cells {7, 255, x, y, z, 2, 'H', 'i'} the bitmap cell moves at from 1 to 5, where the
    // length 2 gives "Hi".
    for (size_t at = 1; at <= cells[0];) {
        if (cells[at] == 255) {  // a bitmap cell: 255, resource, cell
            at += 4;
            continue;
        }
        // A cell's length is cut to the bytes left in the row: at 5 in a row of 7, at most 2
        // characters are copied.
        const size_t n = std::min<size_t>(cells[at], cells[0] - at);
        text[0] = uint8_t(n);
        std::memcpy(text + 1, cells + at + 1, n);
        return;
    }
}

// False means only that the row is out of range. A linked row whose record is missing gives true
// with empty data, which lets FindListRowForKey go on past it.
bool RowData(ListRecord& list, int32_t row, uint8_t* data) {
    data[0] = 0;
    if (row < 0 || row >= list.rowCount) return false;
    if (listlink::FormOf(list) == Form::kNone) return GetListCell(&list, row, data) || true;
    listlink::PositionOnRow(list, row, data);
    return true;
}

// The drawing state the field and file routines may change, kept.
struct DrawingStateKept {
    ListRecord* list = shell::CurrentList;
    int16_t baseline = shell::ListBaselineOffset;
    // Runs on every return of RowText after the guard is made, the early one for a missing record
    // included.
    ~DrawingStateKept() {
        shell::CurrentList = list;
        shell::ListBaselineOffset = baseline;
    }
};

bool RowText(ListRecord& list, int32_t row, uint8_t* text) {
    text[0] = 0;
    if (row < 0 || row >= list.rowCount) return false;
    const Form form = listlink::FormOf(list);
    if (form == Form::kNone) return GetListCell(&list, row, text) || true;
    const DrawingStateKept kept;
    uint8_t key[256];
    if (!listlink::PositionOnRow(list, row, key)) return true;  // a missing record: empty
    // A reader's key is already its display text, so no cells are built.
    if (form == Form::kReader) {
        CopyText(text, key);
        return true;
    }
    uint8_t cells[256];
    listlink::BuildRowCells(*list.dataLink, key, cells);
    // A list with columns gets the whole row of cells; any other gets the first text alone, so a
    // field definition's name, type and options shrink to the name.
    if ((list.style & shell::kListColumns) && !list.columnLayout.empty())
        CopyText(text, cells);
    else
        FirstTextCell(cells, text);
    return true;
}

class ListDataLinks final : public ListLinkServices {
  public:
    bool RowData(ListRecord& list, int32_t row, uint8_t* data) override {
        // The :: is needed: the member's name hides the free function, and without it the call
        // would find the member itself.
        return ::RowData(list, row, data);
    }
    bool RowText(ListRecord& list, int32_t row, uint8_t* text) override {
        return ::RowText(list, row, text);
    }
    void Release(ListRecord& list) override { DropLink(&list); }
};

ListDataLinks g_links;

// The key walk's row of the key, counted on a copy of the walk slot.
int32_t WalkRowOfKey(const ListDataLink& l, const uint8_t* key) {
    if (l.walkSlot == slots::kNoSlot) return -1;
    WorkSlot walk;
    // Stepping the link's own slot would part it from cachedRow, from which WalkToRow counts its
    // steps.
    SlotCopyPtr(l.walkSlot, walk.slot);
    listlink::WalkBeforeFirst(walk.slot);
    uint8_t at[256];
    for (int32_t row = 0; SlotNextKey(walk.slot, at); ++row)
        if (SameKey(at, key)) return row;
    return -1;
}

// The set's row of the word, its place kept.
int32_t SetRowOfKey(const ListDataLink& l, const uint8_t* key) {
    RecordSet* set = l.recordSet;
    RecordSetSavePosition(set);
    // Starts the set over, so that the first word read is row 0.
    RecordSetCheck(set);
    uint8_t word[kReturnedKeyRoom] = {};
    int32_t found = -1;
    // found is tested before the next step, and the loop ends instead of returning, so the set's
    // place is restored on a match too.
    for (int32_t row = 0; found < 0 && RecordSetNextWordEntry(set, word, nullptr); ++row)
        if (SameKey(word, key)) found = row;
    RecordSetRestorePosition(set);
    return found;
}

}  // namespace

void InstallListDataLinks() {
    InstallListLinkServices(&g_links);
}

bool AttachListData(ListHandle list, DocumentRecord* document, slots::Slot slot,
                    slots::Slot secondSlot, int16_t kind) {
    // Tested before TakeLink, so a refusal leaves the list's present link untouched.
    if (kind == kLinkPassword && !MayShowPasswords(document)) return false;
    ListDataLink* l = TakeLink(list);
    if (!l) return false;
    const bool slotsTaken = TakeSlotAt(&l->walkSlot, slot) &&
                            (secondSlot == slots::kNoSlot || TakeSlotAt(&l->valueSlot, secondSlot));
    // By now TakeLink has cleared the earlier source, so the whole link is dropped rather than
    // left half filled.
    if (!slotsTaken) {
        DropLink(list);
        return false;
    }
    // A second level left from an earlier attach would otherwise still be there for the row texts
    // to read.
    if (secondSlot == slots::kNoSlot) FreeSlot(&l->valueSlot);
    l->document = document;
    l->linkKind = uint8_t(kind);
    // Puts the walk before its first key, to agree with the empty cache. The list's style is not
    // set here: without kListRecordRows, FormOf answers kNone.
    listlink::RewindLink(*l);
    return true;
}

bool AttachRecordSetToList(ListHandle list, DocumentRecord* document, RecordSet* set,
                           const uint8_t* name, uint8_t kind) {
    // Field types 1 Text, 2 Number, 3 Date, 4 Time.
    constexpr uint8_t kKinds[] = {kLinkTextIndex, kLinkNumberIndex, kLinkDateIndex, kLinkTimeIndex};
    // The range check also guards the table below: kind 3 reads kKinds[2], the date index, while 0
    // or 5 would fall outside it.
    if (!list || !set || kind < 1 || kind > 4) return false;
    ListDataLink* l = TakeLink(list);
    if (!l) return false;
    // Without a walk slot, BuildRowCells makes the texts from the word and the set alone.
    FreeSlot(&l->walkSlot);
    FreeSlot(&l->valueSlot);
    l->document = document;
    l->linkKind = kKinds[kind - 1];
    l->recordSet = set;
    if (name) SetKey(l->setName, name);
    RecordSetCheck(set);
    list->style = shell::kListRecordRows;
    list->listFlags = 0;
    list->sorted = kind == 1;
    return true;
}

bool AttachValueListReader(ListHandle list, DocumentRecord* document, ValueListReader* reader) {
    constexpr uint16_t kCustomItems =
        shell::kListSeparators | shell::kListStoredRows | shell::kListDisabledRows;
    if (!list || !reader) return false;
    ListDataLink* l = TakeLink(list);
    if (!l) return false;
    FreeSlot(&l->walkSlot);
    FreeSlot(&l->valueSlot);
    l->document = document;
    l->reader = reader;
    ResetValueListReader(reader);
    const bool fromField = ValueListUsesField(reader);
    // Neither style needs kListRecordRows, since FormOf looks for a reader before it looks at the
    // style.
    list->style = fromField ? 0 : kCustomItems;
    list->listFlags = shell::kListPopup;
    // A field's values come in its index's order unless a second field orders them.
    list->sorted = fromField && !ValueListOrderedBySecondField(reader);
    return true;
}

int32_t FindListRowForKey(ListHandle list, const uint8_t* key) {
    if (!list) return -1;
    const Form form = listlink::FormOf(*list);
    if (form == Form::kKeyWalk) return WalkRowOfKey(*list->dataLink, key);
    if (form == Form::kRecordSet) return SetRowOfKey(*list->dataLink, key);
    uint8_t data[256];
    // RowData gives false past the last row, which ends the loop. For a reader the comparison is
    // with display texts, and its position moves along. The first match wins.
    for (int32_t r = 0; RowData(*list, r, data); ++r)
        if (SameKey(data, key)) return r;
    return -1;
}

bool ReadRowName(ListHandle list, int32_t row, uint8_t* text) {
    text[0] = 0;
    uint8_t key[256];
    if (!list || !list->dataLink || list->dataLink->walkSlot == slots::kNoSlot ||
        !GetListCell(list, row, key))
        return false;
    KeyPath path;
    // The name lies one level down, under the row's key followed by the component 1.
    path.Add(KeyPathView::At(key)).Add(uint8_t{1});
    WorkSlot read;
    SlotCopyPtr(list->dataLink->walkSlot, read.slot);
    return path.ok() && SlotGet(read.slot, path.data(), text);
}

bool ListRowText(ListHandle list, int32_t row, uint8_t* text) {
    text[0] = 0;
    if (!list) return false;
    uint8_t cells[256];
    if (!RowText(*list, row, cells)) return false;
    // The same test as in RowText: with columns, cells holds a whole row, of which only the first
    // text is wanted.
    if ((list->style & shell::kListColumns) && !list->columnLayout.empty() && list->dataLink)
        FirstTextCell(cells, text);
    else
        CopyText(text, cells);
    return true;
}

bool ListRowData(ListHandle list, int32_t row, uint8_t* data) {
    data[0] = 0;
    return list && RowData(*list, row, data);
}

void RewindListData(ListHandle list) {
    // Also empties the cached key, from which a repeated read of the same row is otherwise
    // answered.
    if (list && list->dataLink) listlink::RewindLink(*list->dataLink);
}

int16_t ListDisplayKind(ListHandle list) {
    // linkKind is an unsigned byte, so -1 cannot be mistaken for a kind.
    return list && list->dataLink ? list->dataLink->linkKind : -1;
}
