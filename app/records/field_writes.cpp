// Writing one field value, the revert buffer of its field, and container
// references.
#include "app/records/field_writes.h"

#include <cstring>

#include "app/records/access.h"
#include "app/records/calc_services.h"
#include "app/records/field_definitions.h"
#include "app/records/field_validation.h"
#include "app/records/field_values.h"
#include "app/records/named_objects.h"
#include "app/records/record_edits.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/records/window_services.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/key_paths.h"
#include "app/slots/long_value_slots.h"
#include "app/support/errors.h"
#include "app/support/memory_calls.h"
#include "engine/records.h"

namespace {

using slots::kNoSlot;
using slots::Slot;

constexpr uint8_t kLongValueMark = 2;
// Beside a styled value's key: its style runs and paragraph styles.
constexpr const KeyPath& kStyleRunsKey = kHexKeyFF00;
constexpr const KeyPath& kParagraphsKey = kHexKeyFF01;

bool IsGlobal(const FieldRefRecord* ref) {
    return ref->summary.fieldClass == kFieldGlobal;
}

// An empty plain value stands for a field without a value; `value` is the
// entry as SlotGet reads it.
bool IsEmptyValue(bool found, const uint8_t* value) {
    return !found || (value[0] == 0 && value[1] != kLongValueMark);
}

bool IsEmptyEntry(Slot slot, const uint8_t* key) {
    uint8_t value[256] = {};
    return IsEmptyValue(SlotGet(slot, key, value), value);
}

// Saves the node's entry under the key into the revert buffer: an empty
// entry for none, a short value as read, a long value's sub-level copied.
void SaveEntry(Slot node, const uint8_t* key, Slot revert) {
    uint8_t value[256] = {};
    const bool found = SlotGet(node, key, value);
    if (IsEmptyValue(found, value)) {
        const uint8_t empty[] = {0};
        SlotPut(revert, key, empty);
    } else if (value[0] != 0) {
        ReportFileAlert(SlotPutSized(revert, key, {value + 1, value[0]}), node);
    } else {
        static_cast<void>(SlotMakeCopyKey(node, key, revert, key, false));
    }
}

int16_t PutStyles(Slot node, const uint8_t* key, const KeyPath& suffix, Handle styles) {
    KeyPath path;
    path.Add(KeyPathView::At(key)).Add(suffix.view());
    return SlotBigPutChecked(node, path.data(), styles, int32_t(GetHandleSize(styles)));
}

// Memory ran out for a copy of the value.
constexpr int16_t kNoMemory = 2;

// The error of the last write on a local node (a file that cannot grow,
// a damaged tree); a guest's writes answer through the host.
int16_t PutError(Slot node) {
    const slots::FileSlot entry = SlotEntry(node);
    return entry.connection == 0 && entry.handle != 0 ? LocalLastError(entry.handle) : 0;
}

// The container object key a node entry holds (empty for none).
void ReadObjectKey(Slot node, const uint8_t* key, uint8_t* name) {
    if (!SlotGet(node, key, name) || name[0] > 5) name[0] = 0;
}

}  // namespace

int16_t StoreFieldValue(RelationInstance* r, FieldRefRecord* ref, FieldValueAccessor* a,
                        uint8_t validate, ErrorCallBack callBack) {
    int16_t error = 0;
    if (!CallValueHook(r, ref, a, &error, r->document->storeHook)) return error;
    if (validate) {
        error = CheckAndConvertValue(r, ref, a, callBack);
    } else {
        TranslateAccessorValue(ref->resolved, ref->summary.type,
                               r->requestMode && ref->summary.type == kFieldDate, a);
    }
    if (error == 0) {
        if (ref->summary.type == kFieldContainer) {
            ContainerReference reference;
            reference.document = a->document;
            BorrowTextBuffer(a);
            CopyKey(reference.key, a->text);
            ReturnTextBuffer(a);
            error = WriteContainerValue(r, ref, reference);
        } else {
            error = WriteFieldValue(r, ref, a);
        }
    }
    FlushTextBuffer(a);
    return error;
}

int16_t CheckAndConvertValue(RelationInstance* r, FieldRefRecord* ref, FieldValueAccessor* a,
                             ErrorCallBack callBack) {
    int16_t error = CheckValueType(r, ref, a, callBack);
    if (error == 0) {
        TranslateAccessorValue(ref->resolved, ref->summary.type,
                               r->requestMode && ref->summary.type == kFieldDate, a);
        error = ValidateFieldValue(r, ref, a, callBack);
    }
    // 1 asks for the old value back; a revert that could not count the old
    // value's use answers the record-in-use refusal instead.
    if (error == 1 && RevertFieldValue(r, ref) != 0) return kRecordInUse;
    return error;
}

namespace {

// Writes the field of the record r stands for (or of its related record):
// the write begun, write(instance, node, key) on the record's node, ended.
template <typename Write>
int16_t WriteOnFieldNode(RelationInstance* r, FieldRefRecord* ref, Write write) {
    RelationInstance* j = nullptr;
    int16_t error = RelatedInstanceFor(r, ref, &j);
    if (error != 0) return error;
    uint8_t key[256];
    ValueKey(j, ref, key);
    Slot node = kNoSlot;
    uint8_t saved = 0;
    error = BeginFieldWrite(j, ref, key, &node, &saved);
    if (error == 0) {
        write(j, node, key);
        error = EndFieldWrite(j, ref, key, node);
    }
    if (j != r) CloseRelationInstance(&j);
    return error;
}

}  // namespace

int16_t WriteFieldValue(RelationInstance* r, FieldRefRecord* ref, FieldValueAccessor* a) {
    // A value the file could not take whole is an error, never a value
    // stored cut short without a word.
    int16_t written = 0;
    const int16_t error =
        WriteOnFieldNode(r, ref, [a, &written](RelationInstance* j, Slot node, const uint8_t* key) {
            if (a->styleRuns && !a->stylesMapped) {
                MapStyleRunFonts(j->document, a);
                a->stylesMapped = 1;
            }
            written = WriteStoredValue(j->document, node, key, a);
        });
    return written != 0 ? written : error;
}

int16_t BeginFieldWrite(RelationInstance* r, FieldRefRecord* ref, const uint8_t* key, Slot* slot,
                        uint8_t* saved) {
    *slot = kNoSlot;
    *saved = 1;
    if (IsGlobal(ref)) {
        // Globals belong to no record: they change outside any edit.
        if (ref->summary.access != kAccessAllowed) return kNotModifiable;
        return OpenRecordNode(r, 1, slot) ? 0 : kNoRelatedRecord;
    }
    const uint8_t access = ref->summary.access;
    if (!(access == kAccessAllowed || (access == kAccessReadOnly && r->requestMode)))
        return kNotModifiable;
    if (const int16_t error = BeginRecordEdit(r, 1)) return error;
    if (!r->editable) {
        EndRecordEdit(r);
        return kNoPermission;
    }
    if (!OpenRecordNode(r, 0, slot)) {
        EndRecordEdit(r);
        return kNoRelatedRecord;
    }
    if (!RecordIsNew(r) || ref->summary.type == kFieldContainer) {
        Slot revert = kNoSlot;
        // A buffer made just now holds no saved value: no look needed.
        const bool made = OpenRevertBuffer(r, &revert);
        *saved = !made && SlotKeyExists(revert, key) ? 1 : 0;
        if (!*saved) SaveEntry(*slot, key, revert);
        CloseRecordNode(r, &revert);
    }
    r->modified = 1;
    if (ref->summary.fieldClass != kFieldStoredCalc) r->bumpModCount = 1;
    return 0;
}

int16_t EndFieldWrite(RelationInstance* r, FieldRefRecord* ref, const uint8_t*, Slot slot) {
    CloseRecordNode(r, &slot);
    int16_t error = 0;
    FieldChanged(r, ref, &error, 0);
    return IsGlobal(ref) ? 0 : EndRecordEdit(r);
}

int16_t WriteStoredValue(DocumentRecord*, Slot node, const uint8_t* key, FieldValueAccessor* a) {
    const bool fromText = a->text != nullptr;
    const int32_t length = fromText ? a->text[0] : a->length;
    if (length <= kShortValueMax && !a->styleRuns) {
        if (length == 0) {
            SlotDelete(node, key);
            return PutError(node);
        }
        // A put replaces whatever the entry held: a long value's sub-level,
        // with its styles, goes with it.
        uint8_t value[256];
        value[0] = uint8_t(length);
        std::memcpy(value + 1, fromText ? a->text + 1 : reinterpret_cast<uint8_t*>(*a->value),
                    size_t(length));
        SlotPut(node, key, value);
        return PutError(node);
    }
    // The long form replaces whatever the entry held, old styles included.
    SlotDelete(node, key);
    Handle bytes = a->value;
    if (fromText) {
        bytes = NewHandle(uint32_t(length));
        if (!bytes) return kNoMemory;
        std::memcpy(*bytes, a->text + 1, size_t(length));
    }
    int16_t error = SlotBigPutChecked(node, key, bytes, length);
    if (fromText) DisposeHandle(bytes);
    if (error == 0 && a->styleRuns) {
        error = PutStyles(node, key, kStyleRunsKey, a->styleRuns);
        if (error == 0 && a->paragraphs)
            error = PutStyles(node, key, kParagraphsKey, a->paragraphs);
    }
    return error;
}

void FieldChanged(RelationInstance* r, FieldRefRecord* ref, int16_t* error, uint8_t) {
    if (!r->fieldChangeHook) return;
    DocumentRecord* d = r->document;
    if (r->requestMode) {
        if (r->notifyWindows) Windows().InvalidateFieldInWindow(d, r->recordKey.data(), 0, 0, 0);
        return;
    }
    const uint8_t fieldClass = ref->summary.fieldClass;
    if (fieldClass != kFieldData && fieldClass != kFieldGlobal) return;
    // A global is every record's value: the sets of every source go.
    ForgetSetsMatchingOn(d, fieldClass == kFieldGlobal ? nullptr : r->recordKey.data(),
                         ref->fieldKey.data());
    const uint8_t global = fieldClass == kFieldGlobal ? 1 : 0;
    *error = Calc().RecalcDependents(r, ref->fieldKey.data(), ref->repetition, r->recalcDependents,
                                     global, 0);
    if (!r->notifyWindows) return;
    Calc().NotifyRelatedFieldChange(d, r, ref->fieldKey.data(), ref->repetition, global);
    Windows().RefreshRelatedDisplay(r, r->relationKey.data(), ref->fieldKey.data(), ref->repetition,
                                    1, global, 0);
    if (d->redrawRelatedRows) Windows().DrawRelationRecord(r, 0, -1);
}

int16_t RevertFieldValue(RelationInstance* r, FieldRefRecord* ref) {
    RelationInstance* j = nullptr;
    if (RelatedInstanceFor(r, ref, &j) != 0) return 0;
    int16_t refused = 0;
    uint8_t key[256];
    ValueKey(j, ref, key);
    Slot revert = kNoSlot;
    OpenRevertBuffer(j, &revert);
    if (SlotKeyExists(revert, key)) {
        Slot node = kNoSlot;
        if (OpenRecordNode(j, IsGlobal(ref) ? 1 : 0, &node)) {
            if (!RestoreFieldValue(j, revert, node, kNoSlot, key)) refused = kRecordInUse;
            CloseRecordNode(j, &node);
        }
        SlotDelete(revert, key);
    }
    CloseRecordNode(j, &revert);
    DocumentRecord* d = j->document;
    const ValueHook hook = d->readHook;
    d->readHook = nullptr;
    int16_t error = 0;
    FieldChanged(j, ref, &error, 0);
    d->readHook = hook;
    if (j != r) CloseRelationInstance(&j);
    return refused;
}

bool RestoreFieldValue(RelationInstance* r, Slot revert, Slot node, Slot, const uint8_t* key) {
    DocumentRecord* d = r->document;
    uint8_t fieldClass = 0, type = 0;
    GetFieldClassType(d, key, &fieldClass, &type);
    uint8_t restored[256] = {};
    if (type == kFieldContainer) {
        uint8_t current[256];
        ReadObjectKey(node, key, current);
        ReadObjectKey(revert, key, restored);
        // The object the field held before its change gave up this use when
        // the field changed: the restored reference takes it back. Not
        // counted (the count lock given up at the question), the field
        // keeps its current value and use: an uncounted reference could
        // outlive its object.
        if (!SameKey(current, restored)) {
            if (restored[0] && !AddObjectUse(d, objects::kContainer, restored)) return false;
            if (current[0]) ReleaseObjectUse(d, objects::kContainer, current);
        }
    }
    if (IsEmptyEntry(revert, key))
        SlotDelete(node, key);
    else
        static_cast<void>(SlotMakeCopyKey(revert, key, node, key, true));
    return true;
}

// ---- Containers -------------------------------------------------------------------------

int16_t SetContainerReference(RelationInstance* r, FieldRefRecord* ref, const uint8_t* name,
                              uint8_t addUse) {
    if (!IsGlobal(ref) && r->requestMode) return kNotModifiable;
    // A use that could not be counted (the count lock given up at the
    // question) leaves the field as it was: an uncounted reference could
    // outlive its object.
    bool uncounted = false;
    const int16_t error =
        WriteOnFieldNode(r, ref, [&](RelationInstance* j, Slot node, const uint8_t* key) {
            DocumentRecord* d = j->document;
            uint8_t previous[256];
            ReadObjectKey(node, key, previous);
            const bool clear = !name || name[0] == 0;
            const bool same = !clear && SameKey(previous, name);
            if (clear) {
                SlotDelete(node, key);
            } else {
                if (addUse && !same && !AddObjectUse(d, objects::kContainer, name)) {
                    uncounted = true;
                    return;
                }
                SlotPut(node, key, name);
            }
            if (previous[0] && !same) ReleaseObjectUse(d, objects::kContainer, previous);
        });
    return error == 0 && uncounted ? kRecordInUse : error;
}

int16_t WriteContainerValue(RelationInstance* r, FieldRefRecord* ref,
                            const ContainerReference& reference) {
    const uint8_t* name = reference.key.data();
    if (name[0] == 0) return SetContainerReference(r, ref, nullptr, 1);
    DocumentRecord* own = ref->resolved;
    if (!reference.document || reference.document == own)
        return SetContainerReference(r, ref, name, reference.document ? 1 : 0);
    // An object of another file becomes an object of the field's file,
    // counted once for this field.
    uint8_t copy[256] = {};
    if (!CopyNamedObject(reference.document, own, objects::kContainer, name, copy)) return 2;
    const int16_t error = SetContainerReference(r, ref, copy, 0);
    if (error != 0) ReleaseObjectUse(own, objects::kContainer, copy);
    return error;
}

int16_t StoreContainerObject(RelationInstance* r, FieldRefRecord* ref, FlavorList* scrap) {
    DocumentRecord* own = ref->resolved;
    uint8_t name[256] = {};
    // Storing turns the items into lengths: the caller's list keeps its memory.
    FlavorList stored = *scrap;
    PrepareFlavorList(&stored);
    if (const int16_t refused =
            SaveNamedObject(own, objects::kContainer, name, &stored, true, false))
        return refused;
    if (name[0] == 0) return 2;
    const int16_t error = SetContainerReference(r, ref, name, 0);
    if (error != 0) ReleaseObjectUse(own, objects::kContainer, name);
    return error;
}
