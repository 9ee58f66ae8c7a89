// The text of a linked row by the link's kind: named objects, fields with
// their indicator, index values, field definitions, pairs of fields,
// passwords, plain texts, values of a second level and relationships.
// Each reads through a slot of its own at the walk slot's place, so that
// reading a row never moves the walk away from it.
#include <array>
#include <cstring>

#include "app/files/documents.h"
#include "app/files/password_rows.h"
#include "app/records/field_definitions.h"
#include "app/records/field_names.h"
#include "app/records/field_options.h"
#include "app/records/find_criteria.h"
#include "app/records/named_objects.h"
#include "app/records/record_sets.h"
#include "app/records/relationships.h"
#include "app/records/sort_orders.h"
#include "app/slots/key_paths.h"
#include "app/slots/work_slot.h"
#include "app/support/pascal_strings.h"
#include "app/support/shell_strings.h"
#include "engine/intl.h"
#include "records/list_links.h"

namespace listlink {

namespace {

using shell::ListDataLink;

constexpr int16_t kMissingList = 4, kFileMissing = 15, kRelationshipMissing = 17, kItemMissing = 19;

// What a kind's text is made from: the link, the row's key, a slot at the
// walk slot's place (none for sets), and the cells to append to.
struct Row {
    ListDataLink& link;
    const uint8_t* key;
    slots::Slot read;
    uint8_t* cells;
    void Text(const uint8_t* text) const { AppendTextCell(text, cells); }
    // The value stored under the row's key ("the stored row text").
    bool Stored(uint8_t* value) const {
        value[0] = 0;
        return read != slots::kNoSlot && SlotGet(read, key, value);
    }
};

void Missing(int16_t entry, uint8_t* text) {
    GetIndexedString(text, kMissingList, entry);
}

// 0, 1, 12, 13: the text under the record's key 1; 16: the same after
// "::", as a field seen through a relationship is named.
void NamedObject(const Row& r) {
    uint8_t name[256] = {};
    KeyPath path;
    path.Add(KeyPathView::At(r.key)).Add(uint8_t{1});
    if (r.read != slots::kNoSlot && path.ok()) SlotGet(r.read, path.data(), name);
    if (r.link.linkKind == kLinkRelatedName) {
        uint8_t related[256] = {2, ':', ':'};
        PStrAppend(related, name);
        r.Text(related);
        return;
    }
    r.Text(name);
}

// 2: the field after the entry's first byte, and the indicator's cell.
void FieldWithIndicator(const Row& r) {
    std::array<uint8_t, kSortEntryBytes> bytes{};
    uint8_t name[256] = {};
    if (r.read == slots::kNoSlot || !SlotGetFixed(r.read, r.key, bytes)) {
        r.Text(name);
        return;
    }
    const SortEntry e = ReadSortEntry(bytes);
    FieldDisplayName(r.link.document, e.relationKey.data(), e.fieldKey.data(), name);
    r.Text(name);
    uint8_t cell = (e.flags & kSortAscending) ? 0 : (e.flags & kSortDescending) ? 1 : 2;
    if (e.flags & kSortSkip) cell = uint8_t(cell + 3);
    AppendBitmapCell(cell, kFieldIndicatorBitmap, r.cells);
}

// 3, 5, 6, 7: the index key without its first byte as text.
void IndexValue(const Row& r) {
    uint8_t text[256] = {};
    const uint8_t* word = r.key[0] > 0 ? r.key + 1 : r.key;
    std::memcpy(text, word, std::min<size_t>(word[0], 255 - 1) + 1u);
    const ListDataLink& l = r.link;
    if (l.linkKind == kLinkTextIndex) {
        if (const RecordSet* set = l.recordSet) {
            // The set's index key: the catalogue component {1, k}, then
            // the field key's components.
            const uint8_t* index = set->indexKey.data();
            std::array<uint8_t, 16> field{};
            field[0] = uint8_t(index[0] - 2);
            std::memcpy(field.data() + 1, index + 3, field[0]);
            SlotTextIndexToStr(set->indexSlot, field.data(), text);
        }
    } else if (l.document) {
        // Kinds 5, 6, 7 are the conversions' value kinds 2, 3, 4.
        Intl_IndexToStr(uint8_t(l.linkKind - 3), word, &l.document->format, text);
    }
    r.Text(text);
}

// 4: name, type and options of the field.
void FieldDefinition(const Row& r) {
    uint8_t text[256];
    DocumentRecord* d = r.link.document;
    ObjectDisplayName(d, r.key, text);
    r.Text(text);
    uint8_t fieldClass = 0, type = 0;
    GetFieldClassType(d, r.key, &fieldClass, &type);
    constexpr int16_t kTypeNames = 2;
    GetIndexedString(text, kTypeNames, field_options::TypeButton(fieldClass, type));
    r.Text(text);
    FieldOptionsText(d, r.key, text);
    r.Text(text);
}

// 8: two references apart by zero bytes: "A by B".
void FieldPair(const Row& r) {
    uint8_t stored[256], text[256] = {}, second[256];
    if (r.Stored(stored) && stored[0] > 0 && stored[1] < stored[0]) {
        ObjectDisplayName(r.link.document, stored + 1, text);
        size_t at = 2u + stored[1];
        while (at <= stored[0] && stored[at] == 0) ++at;
        if (at <= stored[0] && at + stored[at] <= stored[0]) {
            ObjectDisplayName(r.link.document, stored + at, second);
            const uint8_t by[] = {4, ' ', 'b', 'y', ' '};
            PStrAppend(text, by);
            PStrAppend(text, second);
        }
    }
    r.Text(text);
}

// 9: the field whose reference is the stored row text; 17: whose
// reference is the row's key.
void FieldRef(const Row& r, bool fromKey) {
    uint8_t stored[256], text[256] = {};
    if (fromKey)
        ObjectDisplayName(r.link.document, r.key, text);
    else if (r.Stored(stored))
        ObjectDisplayName(r.link.document, stored, text);
    r.Text(text);
}

void Password(const Row& r) {
    uint8_t text[256] = {};
    if (r.read != slots::kNoSlot) PasswordRowText(r.link.document, r.read, r.key, text);
    r.Text(text);
}

void PlainText(const Row& r) {
    uint8_t text[256];
    r.Stored(text);
    r.Text(text);
}

// 14: the value under the key in the second level.
void SecondLevel(const Row& r) {
    uint8_t text[256] = {};
    const slots::Slot values = r.link.valueSlot;
    bool found = false;
    if (values != slots::kNoSlot) {
        WorkSlot read;
        SlotCopyPtr(values, read.slot);
        found = SlotGet(read.slot, r.key, text);
    }
    if (!found) Missing(kItemMissing, text);
    r.Text(text);
}

// The document whose file the relationship names, when it is open.
DocumentRecord* OpenRelatedDocument(DocumentRecord* d, const uint8_t* key,
                                    RelationshipRecord* record) {
    DocumentRecord* target = nullptr;
    if (!GetRelationshipRecord(d, key, record)) return nullptr;
    if (FindRelationship(d, key, false, &target) && target) return target;
    RelationshipEntry entry{};
    entry.record = *record;
    FileSpec spec{};
    if (!ResolveRelatedFile(d, entry, &spec, true)) return nullptr;
    return FindOpenFileBySpec(&spec, false, false);
}

// 15: name; "field = ::related field"; the related file's name.
void Relationship(const Row& r) {
    DocumentRecord* d = r.link.document;
    uint8_t name[256], match[256] = {}, file[256], there[256];
    if (!GetObjectName(d, objects::kRelationship, r.key, name, false))
        Missing(kRelationshipMissing, name);
    r.Text(name);
    RelationshipRecord record;
    DocumentRecord* target = d ? OpenRelatedDocument(d, r.key, &record) : nullptr;
    if (!target) {
        const uint8_t blank[] = {1, ' '};
        r.Text(blank);
        Missing(kFileMissing, file);
        r.Text(file);
        return;
    }
    GetFieldName(d, record.matchHere, match);
    GetFieldName(target, record.matchThere, there);
    const uint8_t equals[] = {5, ' ', '=', ' ', ':', ':'};
    PStrAppend(match, equals);
    PStrAppend(match, there);
    r.Text(match);
    GetFileDisplayName(&target->spec, file);
    r.Text(file);
}

void KindCells(const Row& r) {
    switch (r.link.linkKind) {
        case kLinkNamedObject:
        case 1:
        case 12:
        case 13:
        case kLinkRelatedName:
            return NamedObject(r);
        case kLinkFieldIndicator:
            return FieldWithIndicator(r);
        case kLinkTextIndex:
        case kLinkNumberIndex:
        case kLinkDateIndex:
        case kLinkTimeIndex:
            return IndexValue(r);
        case kLinkFieldDefinition:
            return FieldDefinition(r);
        case kLinkFieldPair:
            return FieldPair(r);
        case kLinkFieldRef:
            return FieldRef(r, false);
        case kLinkCachedField:
            return FieldRef(r, true);
        case kLinkPassword:
            return Password(r);
        case kLinkPlainText:
            return PlainText(r);
        case kLinkSecondLevel:
            return SecondLevel(r);
        case kLinkRelationship:
            return Relationship(r);
        default:
            return;
    }
}

}  // namespace

void BuildRowCells(ListDataLink& link, const uint8_t* key, uint8_t* cells) {
    cells[0] = 0;
    if (link.walkSlot == slots::kNoSlot) {
        KindCells(Row{link, key, slots::kNoSlot, cells});
        return;
    }
    WorkSlot read;
    SlotCopyPtr(link.walkSlot, read.slot);
    KindCells(Row{link, key, read.slot, cells});
}

}  // namespace listlink
