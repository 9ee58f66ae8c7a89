// The Lookup dialog on the dialog manager.
#include "app/commands/lookup_dialog.h"

#include <array>
#include <cstring>

#include "app/calc/field_dependencies.h"
#include "app/commands/relationship_menu.h"
#include "app/records/field_catalog.h"
#include "app/records/field_definitions.h"
#include "app/records/field_lists.h"
#include "app/records/field_names.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/records/named_errors.h"
#include "app/records/relationships.h"
#include "app/slots/key_paths.h"
#include "app/support/dialog_items.h"
#include "app/support/errors.h"
#include "app/support/pascal_strings.h"
#include "app/support/resource_access.h"

namespace {

using namespace field_options;

// Lets the user choose the relationship and the field that a lookup copies from, and what happens
// when no record matches. RunLookupDialog sets up the dialog and runs its loop, while LookupRun
// holds the controls and works directly on the caller's FieldEditRecord. The relationship and
// source field are therefore changed while the dialog is open, and Cancel has to copy the saved
// lookup back. OK passes through CheckLookupOptions, which stores the remaining choices or keeps
// the dialog open.
constexpr int16_t kDialogId = 5513;
constexpr int16_t kContainerNames = 10, kNothing = 1;
constexpr int16_t kMatchesItself = 3055, kMoreRepetitions = 3205, kContainerMix = 3209;
constexpr int16_t kValueLimit = 255;

enum : int16_t {
    kOk = 1,
    kCancel = 2,
    kRelationship = 3,
    kFields = 6,
    // The first and last relationship items bound the range that Enable switches as a whole, so a
    // new item that depends on a relationship belongs between them. The first is the field list
    // itself.
    kFirstRelationshipItem = 6,
    kDoNotCopy = 8,
    kNextLower = 9,
    kNextHigher = 10,
    kUseValue = 11,
    kValue = 12,
    kCopyEmptyBox = 13,
    kLastRelationshipItem = 14,
    kMatchText = 19,
    kCopyFromText = 20,
};

// CheckLookupOptions compares this with the repetitions of the related field. SetEntryRepetitions
// keeps it at 1 or more.
int32_t g_entryRepetitions = 1;

// The no-match choices and the flag each stores.
struct NoMatchChoice {
    int16_t item;
    uint8_t flag;
};
// Not copying has no row here: it is stored as the absence of these flags, and is what the dialog
// shows when none of them is set.
constexpr NoMatchChoice kNoMatchChoices[] = {
    {kNextLower, kLookupNextLower}, {kNextHigher, kLookupNextHigher}, {kUseValue, kLookupUseText}};

// The record is the caller's and must outlive the run. RunLookupDialog disposes of the dialog, the
// list and the menu; this type has no destructor for them.
struct LookupRun {
    FieldEditRecord& r;
    DialogPtr dialog = nullptr;
    ListHandle fields = nullptr;
    MenuHandle relations = nullptr;
    bool container = false;

    uint8_t* Relation() { return r.lookup.relationship.data(); }
    uint8_t* CopyFrom() { return r.lookup.copiedFrom.data(); }

    // The texts of a chosen relationship; hidden without one.
    void ShowTexts() {
        if (Relation()[0] == 0) {
            HideDialogItem(kMatchText);
            HideDialogItem(kCopyFromText);
            return;
        }
        ShowDialogItem(kMatchText);
        ShowDialogItem(kCopyFromText);
        DocumentRecord* target = nullptr;
        std::array<uint8_t, relations::kKeyRoom> here{}, there{};
        std::array<uint8_t, 256> hereName{}, thereName{}, file{};
        // A relationship counts as open only with a target document, since the names are then read
        // from it. Otherwise they come from what this document knows of the relationship, so the
        // texts can still be filled.
        const bool open = OpenRelationship(r.document, Relation(), &target, here.data(),
                                           there.data(), nullptr, 1) == 0 &&
                          target;
        ObjectDisplayName(r.document, here.data(), hereName.data());
        if (open) {
            ObjectDisplayName(target, there.data(), thereName.data());
            GetFileDisplayName(&target->spec, file.data());
        } else {
            FieldDisplayName(r.document, Relation(), there.data(), thereName.data());
            RelationshipName(r.document, Relation(), file.data());
        }
        ParamText(r.name, hereName.data(), thereName.data(), file.data());
    }

    // Matches the items to the current choices. It reads the list selection and the radio group,
    // so both must be set before the call. OK needs a selected field.
    void Enable() {
        const bool related = Relation()[0] != 0;
        for (int16_t item = kFirstRelationshipItem; item <= kLastRelationshipItem; ++item)
            SetItemEnabled(item, related);
        int32_t row = -1;
        SetItemEnabled(kOk, GetListSelection(fields, &row));
        // The range above has just enabled the value's field along with the rest, so it is
        // narrowed here: a container field never takes a typed value, others only while that
        // choice is on. Without a relationship the choice itself is disabled, and so is the field.
        if (container && related)
            SetItemEnabled(kValue, false);
        else
            SetItemEnabled(kValue, IsItemEnabled(kUseValue) &&
                                       GetRadioGroup(kDoNotCopy, kUseValue) == kUseValue);
    }

    // The user's choices checked and stored; false keeps the dialog open.
    bool CheckLookupOptions() {
        std::array<uint8_t, 256> key{};
        int16_t length = 0;
        if (GetListSelectionData(fields, key.data(), &length))
            SetKey({CopyFrom(), kFieldIdRoom}, key.data());
        DocumentRecord* target = nullptr;
        if (FindRelationship(r.document, Relation(), true, &target) && target) {
            std::array<uint8_t, relations::kKeyRoom> here{}, there{};
            GetRelationFields(r.document, Relation(), here.data(), there.data());
            // The lookup is triggered by the match field on this side, so that field may be
            // neither the looked-up field itself nor one that the dependency check refuses.
            if (SameKey(here.data(), r.field) ||
                !CheckDependencies(r.document, r.field, here.data())) {
                int16_t code = kMatchesItself;
                ReportNamedError(r.document, r.field, &code, nullptr);
                return false;
            }
            ResetFieldAuxRecord(r.document);
            const int32_t own = EntryRepetitions();
            // Asks only when the related field has more repetitions than this one, such as 5
            // against 3; equal or fewer pass without a question.
            if (GetFieldRepetitionCount(target, CopyFrom()) > own &&
                !Confirm(target, kMoreRepetitions))
                return false;
            uint8_t relatedClass = 0, relatedType = 0;
            GetFieldClassType(target, CopyFrom(), &relatedClass, &relatedType);
            // Asks when exactly one of the two fields is a container; two containers or two others
            // pass.
            if ((relatedType == kFieldContainer) != container && !Confirm(target, kContainerMix))
                return false;
        }
        uint8_t flags = 0;
        const int16_t chosen = GetRadioGroup(kDoNotCopy, kUseValue);
        for (const NoMatchChoice& c : kNoMatchChoices)
            if (c.item == chosen) flags = c.flag;
        // Cleared first so that a text from an earlier choice does not outlive a change to another
        // one.
        r.lookupText[0] = 0;
        if (flags == kLookupUseText && !container) GetItemText(kValue, r.lookupText);
        // The flag is the reverse of the box: it is set when the box is not checked.
        // RunLookupDialog turns it round in the same way when it fills the dialog.
        if (!GetCheckBox(kCopyEmptyBox)) flags |= kLookupCopyEmpty;
        r.lookup.flags = flags;
        return true;
    }

    // ^0 the related field's name, ^1 this field's; true when confirmed.
    bool Confirm(DocumentRecord* target, int16_t question) {
        int16_t code = question;
        ReportNamedError(target, CopyFrom(), &code, r.name);
        // The code goes in as the question and comes back as 0 when the user agrees.
        return code == 0;
    }
};

}  // namespace

void SetEntryRepetitions(int32_t repetitions) {
    g_entryRepetitions = repetitions < 1 ? 1 : repetitions;
}

int32_t EntryRepetitions() {
    return g_entryRepetitions;
}

bool RunLookupDialog(FieldEditRecord* record) {
    // Only the lookup is saved, because lookupText is not written until CheckLookupOptions has
    // passed, and Cancel never gets there.
    const LookupRecord saved = record->lookup;
    LookupRun run{*record};
    run.container = record->definition.type == kFieldContainer;
    ParamText(record->name, nullptr, nullptr, nullptr);
    run.dialog = OpenDialog(kDialogId, 0);
    if (!run.dialog) return false;
    RegisterButtonGroup(kDoNotCopy, kUseValue, 0, 0);
    SetEditItemLimit(kValue, kValueLimit);
    if (!SetupFieldChooser(record->document, run.dialog, kFields, run.Relation(), run.CopyFrom(),
                           &run.fields)) {
        DisposeDialog(&run.dialog);
        return false;
    }
    InstallUserItem(kFields, run.fields);
    BuildRelationshipMenu(record->document, kRelationship, run.dialog, &run.relations, false,
                          run.Relation());
    run.ShowTexts();
    const uint8_t flags = record->lookup.flags;
    int16_t choice = kDoNotCopy;
    for (const NoMatchChoice& c : kNoMatchChoices)
        if (flags & c.flag) choice = c.item;
    SetRadioGroup(kDoNotCopy, kUseValue, choice);
    SetCheckBox(kCopyEmptyBox, !(flags & kLookupCopyEmpty));
    std::array<uint8_t, 256> nothing{};
    // A container field shows a fixed text from the program's strings in place of a typed value;
    // Enable keeps that item disabled.
    if (run.container) GetIndexedString(nothing.data(), kContainerNames, kNothing);
    SetItemText(kValue, run.container ? nothing.data() : record->lookupText);
    run.Enable();

    int16_t hit = 0;
    while (hit != kOk && hit != kCancel) {
        ModalDialog(run.dialog, &hit);
        switch (hit) {
            case kRelationship:
                if (ReadRelationshipPopup(record->document, kRelationship, run.dialog,
                                          run.relations, false, run.Relation())) {
                    // The chosen field belongs to the former relationship's file, so it is cleared
                    // and the list is filled again. OK stays disabled until a row is selected.
                    SetKey({run.CopyFrom(), kFieldIdRoom}, nullptr);
                    FillFieldChooserList(record->document, run.Relation(), nullptr, run.fields);
                    run.ShowTexts();
                }
                break;
            case kDoNotCopy:
            case kNextLower:
            case kNextHigher:
            case kUseValue:
                SetRadioGroup(kDoNotCopy, kUseValue, hit);
                break;
            case kOk:
                // Clearing hit keeps the loop running, so the user can correct the choices.
                if (!run.CheckLookupOptions()) hit = 0;
                break;
            default:
                break;
        }
        // A hit in the value's own field changes none of the choices that Enable looks at, so
        // nothing is updated.
        if (hit == kValue) continue;
        run.Enable();
        // Choosing the value option selects the whole text, ready to be typed over. The test
        // leaves out container fields, whose value item is disabled.
        if (hit == kUseValue && IsItemEnabled(kValue)) SelectEditText(run.dialog, kValue, 0, 32767);
    }
    if (hit == kCancel) record->lookup = saved;
    DisposeRelationshipMenu(&run.relations);
    DisposeListControl(&run.fields);
    DisposeDialog(&run.dialog);
    return hit == kOk;
}
