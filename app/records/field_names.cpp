// Field names for display, and the document's field state.
#include "app/records/field_names.h"

#include <cstring>

#include "app/records/field_records.h"
#include "app/shell/shell_strings.h"
#include "engine/field_defs.h"

namespace {

constexpr int16_t kMissingList = 4;
constexpr int16_t kFileMissing = 15;
constexpr int16_t kFieldMissing = 16;
constexpr int16_t kUnknownList = 16;
constexpr int16_t kUnknown = 17;

}  // namespace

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
        uint8_t key[64];
        key[0] = uint8_t(field[0] + 2);
        std::memcpy(key + 1, field + 1, field[0]);
        key[1 + field[0]] = 1;
        key[2 + field[0]] = kFieldNameKind;
        found = SlotGet(slot, key, name);
        CloseFieldsLevel(slot);
    }
    if (!found) GetIndexedString(name, kMissingList, kFieldMissing);
    return found;
}

bool FieldRefDisplayName(const FieldRefRecord& ref, uint8_t* name) {
    if (ref.fieldKey[0] == 0) {
        GetIndexedString(name, kUnknownList, kUnknown);
        return false;
    }
    const bool found = GetFieldName(ref.resolved, ref.fieldKey.data(), name);
    const uint8_t catalogZero[] = {2, 1, 0};
    if (!found && std::memcmp(ref.fieldKey.data(), catalogZero, sizeof catalogZero) == 0)
        name[0] = 0;
    return found;
}

bool SameFieldRef(const FieldRefRecord& a, const FieldRefRecord& b) {
    if (&a == &b) return true;
    return std::memcmp(a.fieldKey.data(), b.fieldKey.data(), a.fieldKey[0] + 1u) == 0 &&
           a.resolved == b.resolved && a.repetition == b.repetition;
}

void FlushFieldDefinitions(DocumentRecord* d, const uint8_t* field) {
    const uint8_t* key = field && field[0] ? field : nullptr;
    const slots::FileSlot fifth = SlotEntry(d->writableFile);
    if (fifth.kind == slots::SlotKind::kLocal || fifth.kind == slots::SlotKind::kOpener)
        FD_FlushDefinitions(fifth.handle, key);
}

void RefreshDocumentFieldState(DocumentRecord* d) {
    ForgetFieldsLevel(d);
    UpdateDocumentFieldFlags(d);
}

void ReleaseDocumentFieldState(DocumentRecord* d) {
    ForgetFieldsLevel(d);
    FlushFieldDefinitions(d, nullptr);
}
