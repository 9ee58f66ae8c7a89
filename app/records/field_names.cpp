// Field names for display, and the document's field state.
#include "app/records/field_names.h"

#include <array>
#include <cstring>

#include "app/files/host_locks.h"
#include "app/records/field_records.h"
#include "app/records/field_refs.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/host_call.h"
#include "app/slots/key_paths.h"
#include "app/support/shell_strings.h"
#include "engine/field_defs.h"
#include "records/relation_targets.h"
#include "toolbox/intl_text.h"

using namespace catalog;

namespace {

// Some of these number a list and some a string within one: the 16 of kFieldMissing is an index in
// list 4, that of kUnknownList is a list.
constexpr int16_t kMissingList = 4;
constexpr int16_t kFileMissing = 15;
constexpr int16_t kFieldMissing = 16;
constexpr int16_t kUnknownList = 16;
constexpr int16_t kUnknown = 17;

}  // namespace

// `name` is filled on every path: empty for an empty key, else the name or a message from list 4.
// Text in `name` is therefore no sign of success; only the result is.
bool GetFieldName(DocumentRecord* d, const uint8_t* field, uint8_t* name) {
    name[0] = 0;
    if (field[0] == 0) return false;
    if (!d) {
        GetIndexedString(name, kMissingList, kFileMissing);
        return false;
    }
    slots::Slot slot = slots::kNoSlot;
    bool found = false;
    if (OpenFieldsLevel(d, &slot)) {
        const KeyPath key = KeyPath().Add(KeyPathView::At(field)).Add(kFieldNameKind);
        found = SlotGet(slot, key.data(), name);
        // Every successful OpenFieldsLevel needs this call, or the cached slot stays marked busy.
        CloseFieldsLevel(slot);
    }
    if (!found) GetIndexedString(name, kMissingList, kFieldMissing);
    return found;
}

// Gives "relation::field", or the field's name alone without a relation. With a relation the
// result is true only if both names are found.
bool FieldDisplayName(DocumentRecord* d, const uint8_t* relation, const uint8_t* field,
                      uint8_t* text) {
    if (relation[0] == 0) return GetFieldName(d, field, text);
    constexpr size_t kJoinedMax = 254;
    DocumentRecord* target = nullptr;
    uint8_t part[256];
    bool found = false;
    if (fieldrefs::RelatedDocument(d, relation, &target)) {
        found = fieldrefs::RelationName(d, relation, text);
        if (!GetFieldName(target, field, part)) found = false;
    } else {
        GetIndexedString(text, kMissingList, kFileMissing);
        GetIndexedString(part, kUnknownList, kUnknown);
    }
    // A Pascal string holds 255 bytes. Lengths of up to 253 together leave room for the two
    // colons; beyond that `text` keeps the first part alone.
    if (text[0] + part[0] < kJoinedMax) {
        const uint8_t colons[] = {2, ':', ':'};
        PStrAppend(text, colons);
        PStrAppend(text, part);
    }
    return found;
}

bool ObjectDisplayName(DocumentRecord* d, const uint8_t* qualified, uint8_t* text) {
    uint8_t field[kFieldRefRoom], relation[kFieldRefRoom];
    // SplitFieldRef changes the reference in place, so it gets a copy. The reference must fit
    // kFieldRefRoom together with its length byte.
    std::memcpy(field, qualified, qualified[0] + 1u);
    uint16_t repetition = 1;
    SplitFieldRef(field, relation, &repetition);
    const bool found = FieldDisplayName(d, relation, field, text);
    // The first repetition is left unmarked; repetition 3 appends "-3".
    if (repetition >= 2) {
        uint8_t number[256];
        NumToString(repetition, number);
        PStrAppendChar(text, '-');
        PStrAppend(text, number);
    }
    return found;
}

// Changes `name`: it is canonicalized and a relation prefix is cut off. On false `field` is empty,
// and *target is null if the prefix led to no document.
bool ParseFieldPath(DocumentRecord* d, uint8_t* name, DocumentRecord** target, uint8_t* relation,
                    uint8_t* field) {
    constexpr uint8_t kNameMax = 60;
    *target = d;
    relation[0] = 0;
    field[0] = 0;
    CanonicalizeName(name);
    for (uint8_t i = 1; i < name[0]; ++i) {
        if (name[i] != ':' || name[i + 1] != ':') continue;
        uint8_t relationName[256];
        // For "Ab::Cd" the first colon is at i = 3, so two bytes make the relation name, and
        // deleting i + 1 = 4 bytes leaves "Cd".
        relationName[0] = uint8_t(i - 1);
        std::memcpy(relationName + 1, name + 1, relationName[0]);
        if (!fieldrefs::RelationByName(d, relationName, relation) ||
            !fieldrefs::RelatedDocument(d, relation, target))
            *target = nullptr;
        PStrDelete(name, 1, int16_t(i + 1));
        break;
    }
    if (!*target || name[0] < 1 || name[0] > kNameMax) return false;
    // The name index 3, 1, keyed by the name as one component.
    const KeyPath index{top::kFields, fields::kNames};
    const KeyPath key{std::span<const uint8_t>(name + 1, name[0])};
    slots::Slot work = slots::kNoSlot;
    NewSlot(&work);
    const bool found = SlotFindLevel((*target)->databaseFile, index.data(), work) &&
                       SlotGet(work, key.data(), field);
    SlotFreeId(work);
    if (!found) field[0] = 0;
    return found;
}

bool FieldRefDisplayName(const FieldRefRecord& ref, uint8_t* name) {
    if (ref.fieldKey[0] == 0) {
        GetIndexedString(name, kUnknownList, kUnknown);
        return false;
    }
    const bool found = GetFieldName(ref.resolved, ref.fieldKey.data(), name);
    constexpr KeyPath kCatalogZero{kBeforeFirst};
    // GetFieldName has written its message by now; a key equal to kBeforeFirst gets empty text
    // instead.
    if (!found && SameKey(ref.fieldKey.data(), kCatalogZero.data())) name[0] = 0;
    return found;
}

// `resolved` is compared as a pointer, so two references with a null `resolved` and equal key and
// repetition count as the same.
bool SameFieldRef(const FieldRefRecord& a, const FieldRefRecord& b) {
    if (&a == &b) return true;
    return SameKey(a.fieldKey.data(), b.fieldKey.data()) && a.resolved == b.resolved &&
           a.repetition == b.repetition;
}

namespace {

constexpr uint8_t kFlushDefinitionsRequest = 40;

void FlushSlotDefinitions(slots::Slot slot, const uint8_t* key) {
    const slots::FileSlot s = SlotEntry(slot);
    if (s.kind == slots::SlotKind::kLocal || s.kind == slots::SlotKind::kOpener)
        FD_FlushDefinitions(s.handle, key);
}

}  // namespace

void FlushFieldDefinitions(DocumentRecord* d, const uint8_t* field) {
    // Null and the empty string both mean the definitions of every field.
    const uint8_t* key = field && field[0] ? field : nullptr;
    FlushSlotDefinitions(d->writableFile, key);
    if (IsSingleSlotDoc(d)) {
        FlushSlotDefinitions(d->workingFile, key);
        return;
    }
    // A guest's host caches the definitions of the file it holds; only one
    // field's definitions are ever dropped there for a guest.
    if (!key) return;
    std::array<uint8_t, 4 + 256> request{};
    std::memcpy(&request[4], key, 1u + key[0]);
    // Four leading bytes, the key's length byte and the key: a key of 2 bytes gives 7.
    uint16_t length = uint16_t(key[0] + 5);
    HostCall(request, d->workingFile, kFlushDefinitionsRequest, &length);
}

void RefreshDocumentFieldState(DocumentRecord* d) {
    ForgetFieldsLevel(d);
    UpdateDocumentFieldFlags(d);
}

// The null key means all fields, and with it FlushFieldDefinitions returns before the host
// request, so a guest's host is not asked for anything.
void ReleaseDocumentFieldState(DocumentRecord* d) {
    ForgetFieldsLevel(d);
    FlushFieldDefinitions(d, nullptr);
}
