// The list control's data links: rows of keys shown by display kind, and
// index words read through a record set.
#include "app/records/list_data.h"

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
#include "app/support/list_link_services.h"
#include "engine/intl.h"

namespace {

using shell::ListDataLink;

constexpr uint8_t kRelationshipKind = 4;  // named-object kind of relationships

bool HasRow(const shell::ListRecord* list, int32_t row) {
    return list && row >= 0 && row < list->rowCount;
}

void CopyText(uint8_t* to, const uint8_t* from) {
    std::memcpy(to, from, from[0] + 1u);
}

// Back before the set's first word.
void RewindIndexEntries(ListDataLink* link) {
    RecordSetCheck(link->set);
    link->setRow = -1;
    link->entry[0] = 0;
}

// The index word of the row: steps the set forward to it (from the start
// again when the row lies before the last one read). False when the set
// ends before it.
const uint8_t* IndexEntry(ListDataLink* link, int32_t row) {
    if (row < link->setRow || link->setRow < 0) RewindIndexEntries(link);
    while (link->setRow < row) {
        if (!RecordSetNextWord(link->set, link->entry.data())) {
            RewindIndexEntries(link);
            return nullptr;
        }
        ++link->setRow;
    }
    return link->entry.data();
}

// The row's key or text: its stored cell, or the set's entry.
bool RowData(shell::ListRecord* list, int32_t row, uint8_t* text) {
    text[0] = 0;
    if (!HasRow(list, row)) return false;
    if (list->dataLink && list->dataLink->set) {
        const uint8_t* e = IndexEntry(list->dataLink, row);
        if (e) CopyText(text, e);
        return true;
    }
    GetListCell(list, row, text);
    return true;
}

// The list's link, made on first use; none when memory runs out.
ListDataLink* TakeLink(shell::ListRecord* list) {
    if (!list->dataLink) list->dataLink = new (std::nothrow) ListDataLink;
    return list->dataLink;
}

// The link's own slot at the caller's position (freed with the link).
void TakePosition(ListDataLink* link, slots::Slot slot) {
    if (link->slot == slots::kNoSlot) NewSlot(&link->slot);
    SlotCopyPtr(slot, link->slot);
}

// ---- Row texts by display kind ----

using RowTextFn = bool (*)(const ListDataLink&, const uint8_t* key, uint8_t* text);

bool FieldRowText(const ListDataLink& l, const uint8_t* key, uint8_t* text) {
    return GetFieldName(l.document, key, text);
}
// The level holds a field reference under the row's key.
bool QualifiedFieldRowText(const ListDataLink& l, const uint8_t* key, uint8_t* text) {
    uint8_t ref[256];
    return SlotGet(l.slot, key, ref) && ObjectDisplayName(l.document, ref, text);
}
bool SortEntryRowText(const ListDataLink& l, const uint8_t* key, uint8_t* text) {
    std::array<uint8_t, kSortEntryBytes> bytes{};
    if (!SlotGetFixed(l.slot, key, bytes)) return false;
    const SortEntry e = ReadSortEntry(bytes);
    return FieldDisplayName(l.document, e.relationKey.data(), e.fieldKey.data(), text);
}
// The slot stands on the kind's name level: the value under the key.
bool NamedObjectRowText(const ListDataLink& l, const uint8_t* key, uint8_t* text) {
    return SlotGet(l.slot, key, text);
}
bool RelationshipRowText(const ListDataLink& l, const uint8_t* key, uint8_t* text) {
    return GetObjectName(l.document, kRelationshipKind, key, text, false);
}
// The word of a row: a set's entry is a returned key whose one component
// is the word; without a set the row holds the word itself.
const uint8_t* EntryWord(const ListDataLink& l, const uint8_t* entry) {
    return !l.set || entry[0] == 0 ? entry : entry + 1;
}

// A Text index word in display form. The set's index key is the
// catalogue component {1, k} followed by the field key's components.
bool TextEntryRowText(const ListDataLink& l, const uint8_t* key, uint8_t* text) {
    CopyText(text, EntryWord(l, key));
    if (!l.set) return true;
    const uint8_t* index = l.set->indexKey.data();
    std::array<uint8_t, 16> field{};
    field[0] = uint8_t(index[0] - 2);
    std::memcpy(field.data() + 1, index + 3, field[0]);
    SlotTextIndexToStr(l.set->indexSlot, field.data(), text);
    return true;
}

// A Number, Date or Time index entry in the document's formats (the
// field type is the conversion's value kind).
bool ValueEntryRowText(const ListDataLink& l, const uint8_t* key, uint8_t* text) {
    if (!l.document) return false;
    Intl_IndexToStr(l.fieldType, EntryWord(l, key), &l.document->format, text);
    return true;
}

struct KindText {
    int16_t kind;
    RowTextFn text;
};
constexpr KindText kRowTexts[] = {
    {0, FieldRowText},          {16, FieldRowText},     {4, FieldRowText},
    {9, QualifiedFieldRowText}, {2, SortEntryRowText},  {14, NamedObjectRowText},
    {15, RelationshipRowText},  {3, TextEntryRowText},  {5, ValueEntryRowText},
    {6, ValueEntryRowText},     {7, ValueEntryRowText},
};

// Whether the row shows the text the link reads for it.
bool LinkedRowText(shell::ListRecord* list, int32_t row, uint8_t* text) {
    uint8_t key[256];
    text[0] = 0;
    if (!RowData(list, row, key)) return false;
    // A row whose record is gone shows what the kind's reader leaves
    // (such as "<Field Missing>"); it is still a row.
    const ListDataLink* link = list->dataLink;
    for (const KindText& k : kRowTexts)
        if (link && k.kind == link->displayKind) {
            k.text(*link, key, text);
            return true;
        }
    CopyText(text, key);  // not attached: the row's own text
    return true;
}

class ListDataLinks final : public ListLinkServices {
  public:
    bool RowData(shell::ListRecord& list, int32_t row, uint8_t* data) override {
        return ::RowData(&list, row, data);
    }
    bool RowText(shell::ListRecord& list, int32_t row, uint8_t* text) override {
        if (!LinkedRowText(&list, row, text)) return false;
        // In columns mode the linked text fills the first column.
        if ((list.style & shell::kListColumns) && !list.columnLayout.empty()) {
            uint8_t cells[256] = {};
            AppendTextCell(text, cells);
            CopyText(text, cells);
        }
        return true;
    }
    void Release(shell::ListRecord& list) override {
        if (!list.dataLink) return;
        if (list.dataLink->slot != slots::kNoSlot) SlotFreeId(list.dataLink->slot);
        delete list.dataLink;
        list.dataLink = nullptr;
    }
};

ListDataLinks g_links;

}  // namespace

void InstallListDataLinks() {
    InstallListLinkServices(&g_links);
}

bool AttachListData(ListHandle list, DocumentRecord* document, slots::Slot slot, slots::Slot,
                    int16_t displayKind) {
    ListDataLink* link = list ? TakeLink(list) : nullptr;
    if (!link) return false;
    link->document = document;
    link->displayKind = displayKind;
    link->set = nullptr;
    TakePosition(link, slot);
    return true;
}

bool AttachIndexEntries(ListHandle list, DocumentRecord* document, RecordSet* set, const uint8_t*,
                        uint8_t fieldType) {
    // Field types 1 Text, 2 Number, 3 Date, 4 Time.
    constexpr int16_t kKinds[] = {3, 5, 6, 7};
    if (!list || fieldType < 1 || fieldType > 4) return false;
    ListDataLink* link = TakeLink(list);
    if (!link) return false;
    link->document = document;
    link->displayKind = kKinds[fieldType - 1];
    link->fieldType = fieldType;
    link->set = set;
    link->setRow = -1;
    if (set) RecordSetCheck(set);
    return true;
}

int32_t LoadListFromData(ListHandle list, const uint8_t* key) {
    if (!list) return -1;
    uint8_t data[256];
    for (int32_t r = 0; RowData(list, r, data); ++r)
        if (SameKey(data, key)) return r;
    return -1;
}

bool ListRowText(ListHandle list, int32_t row, uint8_t* text) {
    return LinkedRowText(list, row, text);
}

bool ListRowData(ListHandle list, int32_t row, uint8_t* data) {
    return RowData(list, row, data);
}

int16_t ListDisplayKind(ListHandle list) {
    return list && list->dataLink ? list->dataLink->displayKind : -1;
}
