// Ending the edit of the active field and its record.
#include "app/docwindow/record_commits.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_exit.h"
#include "app/docwindow/field_store.h"
#include "app/docwindow/record_drawing.h"
#include "app/docwindow/redraw_calls.h"
#include "app/docwindow/validation_failure.h"
#include "app/files/file_flushes.h"
#include "app/records/field_writes.h"
#include "app/records/record_edits.h"
#include "app/records/relation_table.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/work_slot.h"
#include "app/support/errors.h"
#include "engine/key_path.h"

using namespace catalog;

namespace {

constexpr KeyPath kCheckedFieldsKey{top::kRecordChecks};
// The first of the field checks' failures (the last is kValueEmpty).
constexpr int16_t kFirstCheckFailure = 500;

// Whether the node holds a value of the field (any repetition): its key,
// or a later key that starts with the field's key.
bool HoldsValue(slots::Slot node, const uint8_t* field) {
    if (SlotKeyExists(node, field)) return true;
    uint8_t next[256] = {};
    return SlotNextKey(node, next) && next[0] > field[0] && next[1] == field[1] &&
           std::memcmp(next + 2, field + 2, size_t(field[0] - 1)) == 0;
}

// The active text field's place, text and selection.
struct TypedField {
    DocumentRecord* document = nullptr;
    int32_t row = 1;
    int16_t object = -1, repetition = 1;
    std::string text;
    int32_t start = 0, end = 0;
};

TypedField KeepTypedField() {
    const ActiveFieldState& a = ActiveField();
    QTEHandle e = EditState().editor;
    if (a.objectKind != kObjectText || !e || a.object < 0) return {};
    TypedField t{a.document, std::max<int32_t>(a.portalRow, 1), a.object, a.repetition,
                 ActiveFieldText()};
    QTEGetSelRange(&t.start, &t.end, e);
    return t;
}

// A record commit refused with its edit ended: the field is entered again
// with the text the user typed, so that the next exit stores it again.
void PutTypedFieldBack(const TypedField& t, int16_t error) {
    const bool checkFailed = error >= kFirstCheckFailure && error <= kValueEmpty;
    if (!t.document || checkFailed || DocumentHoldsActiveField(t.document)) return;
    int16_t extra = 1;
    if (EnterFieldAt(t.document, t.row, t.object, t.repetition, 1, &extra) != 0) return;
    if (ActiveFieldText() == t.text || !TypeIntoActiveField(t.text)) return;
    QTESetSelect(t.start, t.end, EditState().editor);
}

}  // namespace

int16_t ValidateRecordFields(RelationInstance* r, uint8_t*,
                             void (*callBack)(FieldRefRecord*, int16_t*)) {
    if (r->requestMode || !(RecordIsModified(r) || RecordIsNew(r))) return 0;
    DocumentRecord* d = r->document;
    WorkSlot list;
    if (!SlotFindLevel(d->workingFile, kCheckedFieldsKey.data(), list.slot)) return 0;
    uint8_t field[256] = {};
    while (SlotNextKey(list.slot, field)) {
        FieldRefRecord ref;
        const KeyPath none{};
        if (!ResolveFieldRefByParts(d, none.data(), field, &ref)) continue;
        if (ref.summary.fieldClass != kFieldData && ref.summary.fieldClass != kFieldGlobal)
            continue;
        if (!(ref.summary.options2 & kValidateNotEmpty)) continue;
        slots::Slot node = slots::kNoSlot;
        const bool global = ref.summary.fieldClass == kFieldGlobal;
        bool held = false;
        if (OpenRecordNode(r, global ? 1 : 0, &node)) {
            held = HoldsValue(node, field);
            CloseRecordNode(r, &node);
        }
        if (held) continue;
        int16_t error = kValueEmpty;
        if (callBack) callBack(&ref, &error);
        if (error == 1) error = RevertFieldValue(r, &ref);
        if (error != 0) return error;
    }
    return 0;
}

bool CommitRecord(uint8_t commit, uint8_t validate, uint8_t redraw, RelationInstance* instance) {
    ActiveFieldState& a = ActiveField();
    if (a.editLock) return false;
    if (!a.editInstance) return ExitCurrentField(0);
    const bool same = SameRelationInstance(instance, a.editInstance);
    int16_t error = 0;
    if (validate) {
        // Into the record the caller deletes or reverts, a failed check
        // refuses quietly: the answer told a running script already.
        error = StoreActiveFieldValue(1, 1, same ? 1 : 0);
        if (error != kQuietlyRefused) ReportError(error);
        if (error == 1 || error == kQuietlyRefused) error = 0;
        // A failed check or a refused store keeps the field active with
        // its text: nothing typed is lost by leaving.
        if (error != 0 && !same) return false;
    }
    // What the user sees in the field, to put back should the record's
    // commit be refused (a lock given up at the question ends the edit
    // unwritten).
    const TypedField typed = commit && !same ? KeepTypedField() : TypedField{};
    EndFieldDisplay();
    CloseFieldEditor();
    RedrawEditedRecord();
    if (!commit) return error == 0;
    error = CommitEditChain(1, 1, validate && error == 0 ? 1 : 0, redraw, instance);
    ReportError(error);
    if (error != 0) PutTypedFieldBack(typed, error);
    return error == 0;
}

int16_t CommitEditChain(uint8_t all, uint8_t closePortal, uint8_t validate, uint8_t redraw,
                        RelationInstance* instance) {
    ActiveFieldState& a = ActiveField();
    // A commit refused (the user gave up waiting for the write lock) still
    // ends its edit; the chain goes on and reports it at the end.
    int16_t refused = 0;
    for (;;) {
        if (a.portalInstance) a.editInstance = a.portalInstance;
        RelationInstance* edited = a.editInstance;
        if (!edited) return refused;
        if (validate) {
            if (SameRelationInstance(edited, instance)) {
                // The caller deletes or reverts this record anyway.
                if (ValidateRecordFields(edited, nullptr, nullptr) != 0) RevertRecordEdit(edited);
            } else if (const int16_t error =
                           ValidateRecordFields(edited, nullptr, HandleValidationFailure)) {
                return error;
            }
        }
        if (const int16_t ended = EndRecordEdit(edited); refused == 0) refused = ended;
        FlushAtNextIdle();
        RememberLastRecord(edited, nullptr, 0);
        if (!a.portalInstance) {
            DocumentRecord* d = a.document;
            EndFieldEdit();
            if (d && d->currentInstance) DrawRelationRecord(d->currentInstance, redraw ? 2 : 4, 5);
            return refused;
        }
        RelationInstance* portal = a.portalInstance;
        a.editInstance = RelationSource(portal);
        if (!closePortal) return refused;  // the portal stays open on its row
        a.portalInstance = nullptr;
        CloseRelationInstance(&portal);
        if (!all) return refused;
    }
}

void RememberLastRecord(RelationInstance* r, DocumentRecord* document, uint8_t shift) {
    if (!r) return;
    DocumentRecord* file = RelationFile(r);
    std::array<uint8_t, 8> key = r->recordKey;
    if (!shift) {
        if (!r->requestMode && file) file->lastRecordKey = key;
        return;
    }
    if (r->requestMode) {
        SetKey(key, kNoRecordKey.data());
        file = document;
    }
    if (!file) return;
    if (key != file->lastRecordKey) {
        file->previousRecordKey = file->lastRecordKey;
    }
}
