// Access answers of the privileges, and the truth of calculated values.
#include "app/records/access.h"

#include <algorithm>
#include <span>

#include "app/files/level_transfer.h"
#include "app/files/privileges.h"
#include "app/records/field_definitions.h"
#include "app/records/field_records.h"
#include "app/records/value_accessors.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/work_slot.h"
#include "app/support/languages.h"
#include "engine/key_path.h"

namespace {

namespace pv = catalog::privileges;

constexpr int16_t kFieldLanguageMissing = 2014;
// Bits the whole-file privilege takes with it when the document asks so.
constexpr uint16_t kFullAccessBits =
    kPrivilegeDesignLayouts | kPrivilegeFullAccess | kPrivilegeCreate;

bool HasFullAccess(const DocumentRecord* d) {
    return (d->privileges & kPrivilegeFullAccess) != 0;
}

// The level of a layout (its key a length-prefixed key) and of a field
// (its key a one-segment path).
KeyPath LayoutPath(const uint8_t* key) {
    KeyPath path{catalog::top::kLayouts, catalog::kind::kItems};
    path.Add(std::span<const uint8_t>(key + 1, key[0]));
    return path;
}
KeyPath FieldPath(const uint8_t* field) {
    KeyPath path{catalog::top::kFields, catalog::fields::kDefinitions};
    path.Add(KeyPathView::At(field));
    return path;
}

// The access of the item whose level the path names under the answer:
// everything and an item without a list give 1, a missing record 0.
uint8_t ItemAccess(slots::Slot file, KeyPath path, PrivilegeAnswer answer,
                   const std::vector<PrivilegeKey>& mine) {
    if (answer == PrivilegeAnswer::kNotFound) return kAccessNone;
    if (answer == PrivilegeAnswer::kEverything) return kAccessAllowed;
    WorkSlot list;
    path.Add(pv::kGroupList);
    if (!path.ok() || !SlotFindLevel(file, path.data(), list.slot)) return kAccessAllowed;
    return GroupListAccess(list.slot, mine);
}

}  // namespace

uint8_t FieldIsAccessible(DocumentRecord* document, const uint8_t* field) {
    // The privileges leave their answer in each field's definition, so a
    // value that may not be read is not reached another way either.
    if (!document || !field) return kAccessAllowed;
    if (HasFullAccess(document)) return kAccessAllowed;
    FieldDefSummary summary{};
    GetFieldDefinition(document, field, &summary);
    return summary.access;
}

uint8_t CheckAccessByName(DocumentRecord* d, const uint8_t* name) {
    if (!d || HasFullAccess(d) || !name || name[0] == 0 ||
        (name[0] == 1 && name[1] == catalog::kPastLast))
        return kAccessAllowed;
    const slots::Slot file = d->perUserFile != slots::kNoSlot ? d->perUserFile : d->workingFile;
    const KeyPath path = LayoutPath(name);
    if (!path.ok() || !SlotKeyExists(file, path.data())) return kAccessNone;
    {
        KeyPath list = path;
        list.Add(pv::kGroupList);
        if (!list.ok() || !SlotKeyExists(file, list.data())) return kAccessAllowed;
    }
    std::vector<PrivilegeKey> mine;
    const PrivilegeAnswer answer = LookupPrivilegeRecord(d, &mine);
    if (answer == PrivilegeAnswer::kNotFound) d->privilegesNotFound = 1;
    return ItemAccess(file, path, answer, mine);
}

bool FieldLanguageSupported(const FieldDefSummary& summary) {
    return summary.type != kFieldText || summary.fieldClass == kFieldSummary ||
           summary.fieldClass == kFieldGlobal || IsLanguageOffered(summary.indexLanguage);
}

int16_t UpdateFieldAccessFlags(DocumentRecord* d) {
    // A guest copies only the group names: its host keeps the passwords'
    // records from it, and its own entry is read there.
    const bool guest = SlotEntry(d->workingFile).kind == slots::SlotKind::kGuest;
    const KeyPath privileges = guest ? KeyPath{catalog::top::kPrivileges, pv::kGroups, pv::kEntries}
                                     : KeyPath{catalog::top::kPrivileges};
    CopyLevelAcrossSlots(d->workingFile, d->databaseFile, privileges.data());
    std::vector<PrivilegeKey> mine;
    const PrivilegeAnswer answer = LookupPrivilegeRecord(d, &mine);
    d->privilegesNotFound = answer == PrivilegeAnswer::kNotFound;
    // A missing record grants nothing: no field is given access it would
    // not have had under any password. Every field gets its byte, so that
    // none keeps one computed for an earlier password.
    bool languagesOk = true;
    {
        WorkSlot fields;
        const KeyPath level{catalog::top::kFields, catalog::fields::kDefinitions};
        if (SlotFindLevel(d->databaseFile, level.data(), fields.slot)) {
            uint8_t key[kReturnedKeyRoom + 1] = {};
            while (SlotNextKey(fields.slot, key)) {
                const uint8_t* field = key;  // the field id as a one-segment path
                FieldDefSummary summary{};
                GetFieldDefinition(d, field, &summary);
                summary.access = HasFullAccess(d)
                                     ? uint8_t(kAccessAllowed)
                                     : ItemAccess(d->databaseFile, FieldPath(field), answer, mine);
                PutFieldDefinition(d, field, &summary);
                languagesOk = languagesOk && FieldLanguageSupported(summary);
            }
        }
    }
    if (d->clearFullAccessAfter) d->privileges &= uint16_t(~kFullAccessBits);
    if (answer == PrivilegeAnswer::kNotFound) return 1;
    return languagesOk ? 0 : kFieldLanguageMissing;
}

bool CalcResultIsTrue(const FieldValueAccessor& value) {
    // A result in the short buffer is false only as the one character "0";
    // one in the handle whenever it begins with "0".
    if (value.text) return value.text[0] != 0 && !(value.text[0] == 1 && value.text[1] == '0');
    if (!value.value || value.length <= 0) return false;
    return reinterpret_cast<const uint8_t*>(*value.value)[0] != '0';
}
