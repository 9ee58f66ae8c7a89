// The container snapshot of undo: the active container field's value key,
// kept as a plain record of the window's file under the current undo key.
// Every stored record holds one use of the object it names, so that the
// object outlives a field change that an undo may take back.
#include <algorithm>
#include <cstring>

#include "app/docwindow/active_field_display.h"
#include "app/docwindow/container_actions.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/undo_actions.h"
#include "app/docwindow/undo_snapshots.h"
#include "app/files/document_record.h"
#include "app/records/field_values.h"
#include "app/records/field_writes.h"
#include "app/records/named_objects.h"
#include "app/slots/key_paths.h"
#include "app/slots/work_slot.h"

namespace {

RelationInstance* ActiveInstance() {
    RelationInstance* i = ActiveField().editInstance;
    return i ? i : EditState().relation;
}

// The active container's value key (empty for an empty field); false when
// it lies in another file or cannot be read.
bool ReadActiveKey(DocumentRecord* w, uint8_t* key) {
    DocumentRecord* holder = nullptr;
    FieldRefRecord ref = EditState().field;
    const int16_t error = GetContainerReference(ActiveInstance(), &ref, &holder, key);
    if (holder != w) return false;
    if (error == kValueNotAKey && key[0] == 0) return true;  // an empty field
    return error == 0;
}

KeyPath UndoKeyPath(uint8_t id) {
    return KeyPath{id};
}

// The container key stored under the undo key id; false when none (a
// layout snapshot's level is no container key).
bool ReadStoredKey(slots::Slot file, uint8_t id, uint8_t* key) {
    if (file == slots::kNoSlot) return false;
    const KeyPath path = UndoKeyPath(id);
    uint8_t value[256] = {};
    WorkSlot level;
    if (SlotFindLevel(file, path.data(), level.slot)) return false;
    if (!SlotGet(file, path.data(), value)) return false;
    if (value[0] < 1 || value[0] > objects::kNameRoom - 1) return false;
    std::memcpy(key, value, size_t(value[0]) + 1);
    return true;
}

void WriteStoredKey(slots::Slot file, uint8_t id, const uint8_t* key) {
    const KeyPath path = UndoKeyPath(id);
    if (key[0])
        SlotPut(file, path.data(), key);
    else
        SlotDelete(file, path.data());
}

}  // namespace

bool HoldsActiveContainer(const DocumentRecord* w) {
    const FieldEditState& s = EditState();
    return w && s.editWindow == w && s.displayKind == kDisplayContainer &&
           DocumentHoldsActiveField(w);
}

bool PrepareContainerUndo(DocumentRecord* w, ContainerUndoValue* v) {
    v->key.fill(0);
    if (!ReadActiveKey(w, v->key.data())) return false;
    return v->key[0] == 0 || AddObjectUse(w, objects::kContainer, v->key.data());
}

void StoreContainerUndo(DocumentRecord* w, const ContainerUndoValue& v) {
    const slots::Slot file = UndoFile(w);
    if (file != slots::kNoSlot) WriteStoredKey(file, CurrentUndoKey(), v.key.data());
}

bool SwapContainerUndo(DocumentRecord* w) {
    const slots::Slot file = UndoFile(w);
    if (file == slots::kNoSlot) return false;
    ContainerUndoValue present;
    if (!PrepareContainerUndo(w, &present)) return false;
    const uint8_t previous = FlipUndoKey();
    WriteStoredKey(file, CurrentUndoKey(), present.key.data());
    uint8_t restored[256] = {};
    const bool stored = ReadStoredKey(file, previous, restored);
    if (stored) SlotDelete(file, UndoKeyPath(previous).data());
    // The stored record's use passes to the field; the field's own use of
    // its present value is released by the write.
    FieldRefRecord ref = EditState().field;
    const int16_t error = SetContainerReference(ActiveInstance(), &ref, restored, 0);
    if (error != 0) {
        // The field kept its value: each record goes back where it was.
        if (stored) WriteStoredKey(file, previous, restored);
        SlotDelete(file, UndoKeyPath(CurrentUndoKey()).data());
        if (present.key[0]) ReleaseObjectUse(w, objects::kContainer, present.key.data());
        FlipUndoKey();
        return false;
    }
    // The edit's copy of the key follows: leaving the field stores that
    // copy, and the clipboard commands read it. The movie or object of the
    // value given up goes; the one of the value back is shown.
    FieldEditState& s = EditState();
    ReleaseContainerContent();
    s.containerKey.fill(0);
    std::memcpy(s.containerKey.data(), restored, std::min<size_t>(restored[0], 5) + 1);
    s.containerDocument = nullptr;
    PrepareContainerField();
    InvalidateActiveField(true);
    return true;
}

void ReleaseStoredContainerUses(DocumentRecord* w) {
    const slots::Slot file = UndoFile(w);
    for (const uint8_t id : {kUndoKeyA, kUndoKeyB}) {
        uint8_t key[256] = {};
        if (ReadStoredKey(file, id, key)) ReleaseObjectUse(w, objects::kContainer, key);
    }
}
