// Field lists and field choosers, and the lists of stored objects.
#include "app/records/field_lists.h"

#include <cstring>
#include <functional>

#include "app/files/documents.h"
#include "app/records/field_catalog.h"
#include "app/records/named_objects.h"
#include "app/records/relationships.h"
#include "app/records/sort_orders.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/typed_slots.h"
#include "app/slots/work_slot.h"
#include "app/support/cursors.h"
#include "engine/key_path.h"
#include "records/list_links.h"

using namespace catalog;

namespace {

using slots::Slot;

// Paths from a document's file slot. A field's id is the value under kNameIndex and kOrderList,
// but the key itself under kFieldsLevel and under a category of kCategories.
constexpr KeyPath kNameIndex{top::kFields, fields::kNames};
constexpr KeyPath kCategories{top::kFields, fields::kCategories};
constexpr KeyPath kOrderList{top::kFields, fields::kOrder};
constexpr KeyPath kFieldsLevel{top::kFields, fields::kDefinitions};

constexpr uint8_t kRelationshipKind = 4;
constexpr int16_t kBusyCursor = 4;
constexpr int16_t kSortOrderPicture = 560;
// Width taken from the sort order list's text column for its picture
// column, and under the alternative interface metric.
constexpr int16_t kOrderPictureRoom = 44, kOrderPictureRoomAlt = 50;
constexpr int16_t kDefineFieldsTypeWidth = 1500;

// Fonts of the program's settings: the dialog font and the list font.
struct ListFont {
    int16_t number, size, style;
};
constexpr ListFont kDialogFont{0, 9, 0};
constexpr ListFont kListFont{0, 10, 0};

constexpr uint8_t kFieldListOptions[] = {0x88, 0x03, 0x00};
constexpr uint8_t kSortListOptions[] = {0x92, 0x07, 0x00};
constexpr uint8_t kDefineFieldsOptions[] = {0x82, 0x07, 0x00};
constexpr uint8_t kRelationshipOptions[] = {0x02, 0x07, 0x00};
constexpr uint8_t kObjectOrderOptions[] = {0x02, 0x03, 0x00};

// Field orders of the Define Fields "View by" choice.
enum : uint8_t { kByCreation = 0, kByName = 1, kByType = 2, kByCustom = 3 };

bool gAlternativeMetric = false;

ListHandle MakeList(DialogPtr dialog, int16_t item, const ListFont& font, uint8_t barFlags,
                    const uint8_t* options) {
    ListHandle list =
        NewListControl(dialog, nullptr, item, font.number, font.size, font.style, barFlags, false);
    if (list) SetListOptions(list, options[0], options[1], options[2]);
    return list;
}

// The three columns of the Define Fields and relationship lists.
void SetThreeColumns(ListHandle list, const int16_t* rect) {
    // For an item 400 wide the calls below pass a width of 397 at 0, 1500 at 397 and 0 at 1897, so
    // each column starts where the one before it ends.
    const int16_t width = int16_t(rect[3] - rect[1]);
    const int16_t first = int16_t(width - 3);
    uint8_t layout[256] = {};
    AppendTextColumn(first, 0, false, layout);
    AppendTextColumn(kDefineFieldsTypeWidth, first, false, layout);
    AppendTextColumn(0, int16_t(first + kDefineFieldsTypeWidth), false, layout);
    SetListColumnLayout(list, layout);
}

// Relationship convention of the choosers: none → own fields as another
// file's (kind 16); empty → own fields (kind 0); other → the related file.
DocumentRecord* ResolveChooserTarget(DocumentRecord* document, const uint8_t* relationship,
                                     int16_t* kind) {
    *kind = kListOtherFields;
    if (!relationship) return document;
    if (relationship[0] == 0) {
        *kind = kListOwnFields;
        return document;
    }
    DocumentRecord* target = nullptr;
    // Null when the relationship is not found, whatever was put in `target`. The kind does not
    // show this, so callers test the returned document.
    return FindRelationship(document, relationship, true, &target) ? target : nullptr;
}

// Writes each key of the walk into the next row.
struct RowWriter {
    ListHandle list;
    int32_t row = 0;
    void Put(const uint8_t* key) {
        // Rows added in advance are used first, and a row is appended only when they run out. With
        // 5 rows present the sixth key finds row 5 >= 5 and adds one.
        if (row >= CountListRows(list)) AddListRows(list, -1, 1);
        SetListCell(list, row++, key);
    }
};

// walk: a copy of the level's slot whose next key is the level's first.
void WalkFromStart(Slot level, Slot walk) {
    SlotCopyPtr(level, walk);
    listlink::WalkBeforeFirst(walk);
}

// The number of an order entry's key, read by SlotNextLongKey into memory
// order behind the key's two count bytes.
int32_t OrderNumber(const uint8_t* key) {
    int32_t number = 0;
    std::memcpy(&number, key + 2, sizeof number);
    return number;
}

}  // namespace

// Makes a list bound to `slot` with blank rows; the cells are left to the caller. A rowCount of -1
// asks for one row per key of the level, and 0 gives an empty list, not a failure. A later step
// that fails disposes of the list.
bool FillFieldListControl(DialogPtr dialog, DocumentRecord* document, Slot slot,
                          int16_t displayKind, int16_t item, const uint8_t* options, bool smallFont,
                          int32_t rowCount, ListHandle* list) {
    *list = MakeList(dialog, item, smallFont ? kDialogFont : kListFont, shell::kListVerticalBar,
                     options);
    if (!*list) return false;
    // No permission list without the document's leave to show it; the
    // empty list stays.
    if (displayKind == kListFieldPermissions) return false;
    if (rowCount == -1) {
        rowCount = 0;
        WorkSlot walk;
        WalkFromStart(slot, walk.slot);
        uint8_t key[kReturnedKeyRoom + 1] = {};
        while (SlotNextKey(walk.slot, key)) ++rowCount;
    }
    if (rowCount > 0 && !AddListRows(*list, 0, rowCount)) {
        DisposeListControl(list);
        return false;
    }
    if (!AttachListData(*list, document, slot, slots::kNoSlot, displayKind)) {
        DisposeListControl(list);
        return false;
    }
    return true;
}

// Calls `visit` with one field id after another until it returns true. True therefore means that a
// visit stopped the walk; false covers both a completed walk and a level that does not exist.
bool VisitFieldsInOrder(Slot file, uint8_t order,
                        const std::function<bool(const uint8_t*)>& visit) {
    WorkSlot walk, inner;
    uint8_t key[kReturnedKeyRoom + 1] = {}, value[256];
    switch (order) {
        case kByName:
            if (SlotFindLevel(file, kNameIndex.data(), walk.slot))
                while (SlotNext(walk.slot, key, value))
                    if (visit(value)) return true;
            break;
        // Two nested walks: `walk` keeps its place among the categories while `inner` runs through
        // the ids of one, so the fields come out grouped by category.
        case kByType:
            if (SlotFindLevel(file, kCategories.data(), walk.slot))
                while (SlotNextKey(walk.slot, key)) {
                    if (!SlotFindLevel(walk.slot, key, inner.slot)) continue;
                    uint8_t id[kReturnedKeyRoom + 1] = {};
                    while (SlotNextKey(inner.slot, id))  // not the category's placeholder
                        if (id[1] != 0 && visit(id)) return true;
                }
            break;
        // Only ids entered in the order level are visited, so this can give fewer than the fields
        // level has.
        case kByCustom:
            if (SlotFindLevel(file, kOrderList.data(), walk.slot))
                while (SlotNextNumbered(walk.slot, key, value))
                    if (visit(value)) return true;
            break;
        // kByCreation and unknown values both come here and take the keys of the fields level as
        // they stand.
        default:
            if (SlotFindLevel(file, kFieldsLevel.data(), walk.slot))
                while (SlotNextKey(walk.slot, key))
                    if (visit(key)) return true;
            break;
    }
    return false;
}

// The cursor and the drawing switch are paired with calls at the end, so an early return in
// between would leave the busy cursor up and the list not drawing.
void FillFieldRows(DocumentRecord* d, ListHandle list) {
    PushCursor(kBusyCursor);
    SetListDrawing(list, false);
    DeleteListRows(list, 0, -1);
    const int32_t count = FieldCount(d);
    // One call adds the rows for the whole count. If the count is 12 and the chosen order holds 10
    // ids, rows 10 and 11 stay blank and are deleted after the walk.
    if (count > 0) AddListRows(list, 0, count);
    RowWriter rows{list};
    VisitFieldsInOrder(d->databaseFile, d->fieldListOrder, [&rows](const uint8_t* id) {
        rows.Put(id);
        return false;
    });
    // Rows counted in advance that no key filled are not shown.
    DeleteListRows(list, rows.row, -1);
    SetListDrawing(list, true);
    PopCursor();
}

// The list is made with no rows and then filled by FillFieldChooserList. A relationship that
// cannot be resolved still gives an empty list and a true result, so the dialog has its control.
bool SetupFieldChooser(DocumentRecord* document, DialogPtr dialog, int16_t item,
                       const uint8_t* relationship, const uint8_t* selected, ListHandle* list) {
    *list = nullptr;
    if (!document) return false;
    int16_t kind = kListOtherFields;
    DocumentRecord* target = ResolveChooserTarget(document, relationship, &kind);
    WorkSlot fields;
    if (target) {
        SlotEnterLevel(target->databaseFile, kFieldsLevel.data(), fields.slot);
        if (!FillFieldListControl(dialog, target, fields.slot, kind, item, kFieldListOptions, true,
                                  0, list))
            return false;
        FillFieldChooserList(document, relationship, selected, *list);
    } else {
        SlotEnterLevel(document->databaseFile, kFieldsLevel.data(), fields.slot);
        if (!FillFieldListControl(dialog, document, fields.slot, kListOtherFields, item,
                                  kFieldListOptions, true, 0, list))
            return false;
        FillFieldChooserList(nullptr, nullptr, nullptr, *list);
    }
    return true;
}

void FillFieldChooserList(DocumentRecord* document, const uint8_t* relationship,
                          const uint8_t* selected, ListHandle list) {
    int16_t kind = kListOtherFields;
    DocumentRecord* target =
        document ? ResolveChooserTarget(document, relationship, &kind) : nullptr;
    // A null document or an unresolved relationship empties the list, so no ids of an earlier
    // target remain in it.
    if (!target || !list) {
        if (list) DeleteListRows(list, 0, -1);
        DrawListFocus(list);
        return;
    }
    {
        WorkSlot fields;
        SlotEnterLevel(target->databaseFile, kFieldsLevel.data(), fields.slot);
        // Rebinding comes before the rows are filled, so that the ids and the file they belong to
        // change together.
        AttachListData(list, target, fields.slot, slots::kNoSlot, kind);
    }
    FillFieldRows(target, list);
    // The rows hold field ids, so the search works only after they are filled. A null or empty
    // `selected` ends with nothing selected.
    const int32_t row = selected && selected[0] ? FindListRowForKey(list, selected) : -1;
    SelectListRow(list, -1, 0);
    if (row >= 0) SelectListRow(list, row, 1);
    ScrollListToSelection(list);
    DrawListFocus(list);
}

// Builds the field list and the order list of one dialog. `work` holds the sort entries;
// *summaryCount returns how many of them have kSortSkip, and those rows form a block at the bottom
// of the order list. When a later step fails, the lists made before it are disposed of.
bool SetupSortLists(DocumentRecord* document, DialogPtr dialog, Slot work, int16_t fieldItem,
                    int16_t orderItem, bool noOrderOptions, int16_t* summaryCount,
                    ListHandle* fieldList, ListHandle* orderList) {
    *orderList = nullptr;
    *summaryCount = 0;
    // The empty relationship, unlike null, makes ResolveChooserTarget choose kListOwnFields.
    if (!SetupFieldChooser(document, dialog, fieldItem, kEmptyString, nullptr, fieldList))
        return false;
    (*fieldList)->style |= shell::kListDisabledRows;
    int16_t rect[4];
    GetItemRect(orderItem, rect);
    *orderList =
        MakeList(dialog, orderItem, kDialogFont, shell::kListVerticalBar, kSortListOptions);
    if (!*orderList) {
        DisposeListControl(fieldList);
        return false;
    }
    const int16_t room = gAlternativeMetric ? kOrderPictureRoomAlt : kOrderPictureRoom;
    // An item 200 wide leaves 200 - 44 - 3 = 153 for the text, or 147 with the alternative room.
    // The room is kept free even when noOrderOptions leaves out the picture column.
    const int16_t textWidth = int16_t(rect[3] - rect[1] - room - 3);
    uint8_t layout[256] = {};
    AppendTextColumn(textWidth, 0, false, layout);
    if (!noOrderOptions) AppendBitmapColumn(textWidth, 0, kSortOrderPicture, layout);
    SetListColumnLayout(*orderList, layout);

    WorkSlot walk;
    WalkFromStart(work, walk.slot);
    uint8_t key[kReturnedKeyRoom + 1] = {};
    std::array<uint8_t, kSortEntryBytes> raw{};
    // The buffer is zeroed before every read so that no byte of the previous entry can remain in
    // it.
    for (raw.fill(0); SlotNextFixed(walk.slot, key, raw); raw.fill(0)) {
        const SortEntry entry = ReadSortEntry(raw);
        const int32_t rows = CountListRows(*orderList);
        // A skipped entry goes to the end, any other just above the skipped block. With entries A,
        // S (skipped), B: A goes to 0, S to 1, then B to 2 - 1 = 1, which gives A, B, S.
        const int32_t at = (entry.flags & kSortSkip) ? rows : rows - *summaryCount;
        AddListRows(*orderList, at, 1);
        SetListCell(*orderList, at, key);
        if (entry.flags & kSortSkip) {
            // The bottom block is marked not movable, because *summaryCount describes the last
            // rows only while they stay there.
            SetListRowFlag(*orderList, at, shell::kRowNotMovable, 1);
            ++*summaryCount;
        }
    }
    if (!AttachListData(*orderList, document, work, slots::kNoSlot, kListSortEntries)) {
        DisposeListControl(fieldList);
        DisposeListControl(orderList);
        return false;
    }
    return true;
}

bool NewDefineFieldsList(DocumentRecord* document, DialogPtr dialog, int16_t item,
                         const int16_t* rect, ListHandle* list) {
    *list = MakeList(dialog, item, kDialogFont, shell::kListVerticalBar | shell::kListHorizontalBar,
                     kDefineFieldsOptions);
    if (!*list) return false;
    SetThreeColumns(*list, rect);
    WorkSlot fields;
    SlotEnterLevel(document->databaseFile, kFieldsLevel.data(), fields.slot);
    return AttachListData(*list, document, fields.slot, slots::kNoSlot, kListDefineFields);
}

// Goes over the relationship level twice: FillFieldListControl counts the keys (-1) and adds that
// many blank rows, then the loop below puts each value in the row its key names.
bool NewRelationshipList(DocumentRecord* document, DialogPtr dialog, int16_t item,
                         const int16_t* rect, ListHandle* list) {
    WorkSlot level;
    OpenObjectLevel(document, kRelationshipKind, false, level.slot);
    if (!FillFieldListControl(dialog, document, level.slot, kListRelationships, item,
                              kRelationshipOptions, true, -1, list))
        return false;
    SetThreeColumns(*list, rect);
    WorkSlot walk;
    WalkFromStart(level.slot, walk.slot);
    uint8_t key[kReturnedKeyRoom + 1] = {}, value[256];
    while (SlotNextLongKey(walk.slot, key, value)) {
        // The number is used as a row index, so it must lie between 0 and the row count less one.
        // Keys 0, 1 and 2 fill the three rows counted for them.
        const int32_t number = OrderNumber(key);
        SetListCell(*list, number, value);
    }
    return true;
}

// Each row is inserted at the number of its entry, so the entries have to come in rising order
// from 0. The result is true on every path; a caller learns that no list was made from a null
// *list.
bool NewObjectOrderList(DocumentRecord* document, DialogPtr dialog, int16_t item, ListHandle* list,
                        uint8_t kind, bool editingCopy) {
    WorkSlot level, names;
    OpenObjectLevel(document, kind, editingCopy, level.slot);
    OpenObjectNames(document, kind, editingCopy, names.slot);
    *list = MakeList(dialog, item, kDialogFont, shell::kListVerticalBar, kObjectOrderOptions);
    if (!*list) return true;
    bool allAdded = true;
    uint8_t key[kReturnedKeyRoom + 1] = {}, value[256];
    while (SlotNextLongKey(level.slot, key, value)) {
        const int32_t number = OrderNumber(key);
        if (!AddListRows(*list, number, 1)) {
            allAdded = false;
            continue;
        }
        SetListCell(*list, number, value);
    }
    // The rows hold the objects' keys; their names are read in the names level.
    if (allAdded) AttachListData(*list, document, level.slot, names.slot, kListOrderedObjects);
    return true;
}
