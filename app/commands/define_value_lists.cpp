// Define Value Lists: the command and the item handler of the list dialog.
#include "app/commands/define_value_lists.h"

#include <algorithm>
#include <cstring>

#include "app/files/documents.h"
#include "app/records/field_lists.h"
#include "app/records/field_names.h"
#include "app/records/file_references.h"
#include "app/records/flavor_lists.h"
#include "app/records/list_data.h"
#include "app/records/named_errors.h"
#include "app/records/named_objects.h"
#include "app/records/value_lists.h"
#include "app/support/asking_alerts.h"
#include "app/support/dialog_items.h"
#include "app/support/errors.h"
#include "app/support/memory_calls.h"
#include "app/support/pascal_strings.h"
#include "app/support/shell_strings.h"
#include "toolbox/intl_text.h"

namespace {

constexpr int16_t kDialog = 8200;
constexpr int16_t kLockRefused = 305;  // the reporter names the lock's holder
constexpr OSType kDefinitionFlavor = FourChars("VDEF");
constexpr OSType kValuesFlavor = FourChars("LIST");

// Items of dialog 8200 beside the engine's.
enum : int16_t {
    kDone = 1,
    kCreate = 2,
    kSave = 4,
    kList = 7,
    kCountLabel = 8,
    kName = 10,
    kValues = 12,
    kCustom = 13,
    kFromField = 14,
    kHelp = 16,
    kSpecifyField = 18,
    kFields = 19,
};
// Bits of the kind state's enabled-items byte.
enum : uint8_t { kValuesOn = 1, kHelpOn = 2, kFieldsOn = 4 };

constexpr int16_t kNameInvalid = 3152;
constexpr int16_t kSaveChanges = 3501;
constexpr int16_t kNameLimit = 60;
constexpr uint16_t kValuesEditOptions = 3;
constexpr int16_t kLabelDrawing = 1;
// Placeholders (STR_ 4) and the description of the fields (STR_ 950).
constexpr int16_t kMissingList = 4, kFileMissing = 15, kFieldMissing = 16, kListMissing = 20;
constexpr int16_t kDescriptionList = 950, kValuesFieldText = 3, kSecondFieldText = 7, kFileText = 8;

// The flavour list keeps the handle as an integer, so it is cast back here. Callers test the
// result for null, which stands for a missing flavour, and do not dispose of it.
Handle FlavorHandleOf(const FlavorList& values, OSType type) {
    return reinterpret_cast<Handle>(uintptr_t(FindFlavor(values, type)));
}

// The flags are the first two bytes, high byte first on every host: bytes 01 02 read as 0x0102.
uint16_t FlagsOf(const ValueListDefinitionBytes& d) {
    return uint16_t(d[0] << 8 | d[1]);
}
void SetFlagsOf(ValueListDefinitionBytes& d, uint16_t flags) {
    d[0] = uint8_t(flags >> 8);
    d[1] = uint8_t(flags);
}
// A length byte that would not fit the key room gives the empty key instead of an overrun. A
// length of 4 copies 5 bytes, the length byte included.
FileReferenceKey SourceOf(const ValueListDefinitionBytes& d) {
    FileReferenceKey key{};
    if (d[kSourceFileAt] < key.size())
        std::memcpy(key.data(), d.data() + kSourceFileAt, 1u + d[kSourceFileAt]);
    return key;
}

// Works on a copy, so the caller's name keeps the spelling it was typed with.
std::array<uint8_t, 256> Canonical(const uint8_t* name) {
    std::array<uint8_t, 256> c{};
    PStrCopy(name, c.data());
    CanonicalizeName(c.data());
    return c;
}

// The length byte is compared together with the text, so names of different lengths already differ
// at the first byte. The match is exact, byte for byte; callers that want a looser match pass both
// names through Canonical first.
bool SameText(const uint8_t* a, const uint8_t* b) {
    return std::memcmp(a, b, 1u + a[0]) == 0;
}

// The handler's copy of the current definition for one message: loaded
// from the "VDEF" flavour, and when changed written back (setting the
// state's changed byte) when the message is done.
struct DefinitionCopy {
    NamedItemsDialogState* s;
    ValueListDefinitionBytes bytes{};
    // False when the flavour is missing or has another size. The bytes then stay zero, so Flags()
    // is 0 and the list counts as one with custom values.
    bool present = false;
    bool changed = false;

    explicit DefinitionCopy(NamedItemsDialogState* state) : s(state) {
        const Handle h = FlavorHandleOf(s->currentValues, kDefinitionFlavor);
        present = h && GetHandleSize(h) == bytes.size();
        if (present) std::memcpy(bytes.data(), *h, bytes.size());
    }
    ~DefinitionCopy() { WriteBack(); }
    // The mark is cleared first, so a write made early in a message is not repeated by the
    // destructor. The flavour is looked up again and its size checked, because the current values
    // may have been altered since the copy was loaded.
    void WriteBack() {
        if (!changed) return;
        changed = false;
        const Handle h = FlavorHandleOf(s->currentValues, kDefinitionFlavor);
        if (!h || GetHandleSize(h) != bytes.size()) return;
        std::memcpy(*h, bytes.data(), bytes.size());
        s->changed = 1;
    }
    uint16_t Flags() const { return FlagsOf(bytes); }
    void SetFlags(uint16_t flags) {
        SetFlagsOf(bytes, flags);
        changed = true;
    }
};

// The cast is unchecked: kindState must hold the ValueListDialogState that DefineValueListsCommand
// hands to the dialog engine.
ValueListDialogState* Kind(NamedItemsDialogState* s) {
    return static_cast<ValueListDialogState*>(s->kindState);
}

bool HasCurrent(const NamedItemsDialogState* s) {
    return s->currentId[0] != 0;
}

// Both marks have to go together. With the item still marked as changed, the next hit on the name
// in ItemHit could set nameEdited again.
void NameTaken(NamedItemsDialogState* s) {
    Kind(s)->nameEdited = 0;
    SetItemChanged(kName, false);
}

// The list was stored: the stored reference's extra use goes.
void KeepUseChanges(DocumentRecord* d, ValueListDialogState* k) {
    if (!k->usesPending) return;
    ReleaseFileReferenceUse(d, k->storedSource.data());
    k->usesPending = false;
}

// The list's changes are discarded: its use of the reference it names now
// goes, and the extra use becomes the stored list's own again.
void UndoUseChanges(DocumentRecord* d, ValueListDialogState* k, const FileReferenceKey& now) {
    if (!k->usesPending) return;
    ReleaseFileReferenceUse(d, now.data());
    k->usesPending = false;
}

// Item 19: the values field, the second field and the file, or
// "<Field Missing>".
void DescribeFields(const ValueListDialogState& k) {
    std::array<uint8_t, 256> text{};
    if (k.valuesFieldName[0] == 0) {
        GetIndexedString(text.data(), kMissingList, kFieldMissing);
        SetItemText(kFields, text.data());
        return;
    }
    // ParamText replaces the texts that belong to the dialog, so they are saved here and put back
    // once the substitution is done.
    SavedParamTexts saved;
    SaveDialogParamText(&saved);
    ParamText(nullptr, k.fileName.data(), k.valuesFieldName.data(), k.secondFieldName.data());
    std::array<uint8_t, 256> part{};
    GetIndexedString(text.data(), kDescriptionList, kValuesFieldText);
    // The optional parts are joined on before the single substitution, so a list without a second
    // field, or with its source in this document, gets a shorter sentence rather than one with
    // gaps.
    if (k.secondFieldName[0]) {
        GetIndexedString(part.data(), kDescriptionList, kSecondFieldText);
        PStrAppend(text.data(), part.data());
    }
    if (k.fileName[0]) {
        GetIndexedString(part.data(), kDescriptionList, kFileText);
        PStrAppend(text.data(), part.data());
    }
    SubstituteParams(text.data());
    RestoreDialogParamText(saved);
    SetItemText(kFields, text.data());
}

// 32767 is the largest 16-bit position, so the selection reaches the end of the text whatever its
// length.
void SelectWhole(int16_t item) {
    SetEditSelection(item, 0, 32767);
    SelectDialogItem(item);
}

// Brings the dialog in line with the current list. With rewriteName false the name item is left
// alone, which keeps a name the user is still typing.
void ShowCurrent(NamedItemsDialogState* s, const DefinitionCopy& copy, bool rewriteName) {
    ValueListDialogState* k = Kind(s);
    DocumentRecord* d = s->document;
    if (rewriteName) {
        std::array<uint8_t, 256> name{};
        if (s->currentName[0])
            PStrCopy(s->currentName.data(), name.data());
        else if (HasCurrent(s))
            GetIndexedString(name.data(), kMissingList, kListMissing);
        SetItemText(kName, name.data());
    }
    std::array<uint8_t, 256> file{}, values{}, second{};
    if (!HasCurrent(s)) {
        static const uint8_t kEmpty[] = {0};
        SetItemText(kValues, kEmpty);
        SetRadioGroup(kCustom, kFromField, kCustom);
        SetItemEnabled(kValues, false);
    } else {
        Handle list = FlavorHandleOf(s->currentValues, kValuesFlavor);
        SetItemTextHandle(kValues, list);
        // Cleared before the lookup, so a source that cannot be opened does not leave the previous
        // list's document behind.
        k->source = nullptr;
        if (copy.present) {
            DocumentRecord* source = nullptr;
            if (OpenValueListSource(d, copy.bytes.data(), true, false, &source) && source) {
                k->source = source;
                // A file name is filled in just for a source outside this document; DescribeFields
                // leaves the file part out when the name is empty.
                if (source != d) PStrCopy(FileSpecName(&source->spec), file.data());
                ObjectDisplayName(source, copy.bytes.data() + kValuesFieldAt, values.data());
                if (copy.Flags() & kShowSecondField)
                    ObjectDisplayName(source, copy.bytes.data() + kSecondFieldAt, second.data());
            } else {
                // The source could not be opened: the name kept with the reference is shown if it
                // can be read, otherwise the placeholder for a missing file. The field names stay
                // empty, so the description becomes the missing field text.
                const FileReferenceKey reference = SourceOf(copy.bytes);
                if (!ReadReferenceName(d, objects::kFileReference, reference.data(), file.data()))
                    GetIndexedString(file.data(), kMissingList, kFileMissing);
            }
        }
        SetRadioGroup(kCustom, kFromField, copy.Flags() & kValuesFromField ? kFromField : kCustom);
        SetItemEnabled(kValues, true);
    }
    // The description is rebuilt when one of the three names differs from what was last shown. The
    // cache and item 19 must therefore change together.
    if (!SameText(file.data(), k->fileName.data()) ||
        !SameText(values.data(), k->valuesFieldName.data()) ||
        !SameText(second.data(), k->secondFieldName.data())) {
        k->fileName = file;
        k->valuesFieldName = values;
        k->secondFieldName = second;
        DescribeFields(*k);
    }
    SetEditSelection(kValues, 0, 0);
    // After Create the user goes on to type the values; in other cases the name is selected.
    SelectWhole(s->lastItem == kCreate ? kValues : kName);
}

// Recomputes the buttons and the enabled items from the current list, the typed name and the
// change marks. It does not alter the list itself.
void Update(NamedItemsDialogState* s) {
    ValueListDialogState* k = Kind(s);
    uint8_t enabled = 0;
    if (!HasCurrent(s)) {
        SetDefaultAndCancel(kCreate, kDone);
        SetItemEnabled(kSave, false);
        for (int16_t item : {kCustom, kFromField, kSpecifyField}) SetItemEnabled(item, false);
    } else {
        std::array<uint8_t, 256> typed{};
        GetItemText(kName, typed.data());
        const auto current = Canonical(s->currentName.data());
        const auto asTyped = Canonical(typed.data());
        // The current list's own name already exists, so validation alone would reject it. The
        // second test accepts a typed name that still equals the current one in canonical form. No
        // error is reported here, as this is a check of the state and not an attempt to save.
        const bool acceptable =
            ValidateValueListName(s->document, typed.data(), false) ||
            IUMagIDString(asTyped.data() + 1, current.data() + 1, asTyped[0], current[0]) == 0;
        const bool edited = k->nameEdited != 0;
        // An edited name decides alone: with a name that is not acceptable, Save stays off even if
        // the values have changed too.
        SetItemEnabled(kSave, edited ? acceptable : s->changed != 0);
        // Save becomes the default when just the contents have changed. Once a name has been typed
        // Create is the default, since the text may be meant for a new list.
        SetDefaultAndCancel(!edited && s->changed ? kSave : kCreate, kDone);
        for (int16_t item : {kCustom, kFromField}) SetItemEnabled(item, true);
        enabled = kHelpOn;
        // Loaded for reading; it is not marked as changed, so its destructor writes nothing.
        const DefinitionCopy copy(s);
        const bool fromField = copy.Flags() & kValuesFromField;
        enabled |= fromField ? kFieldsOn : kValuesOn;
        SetItemEnabled(kSpecifyField, fromField);
    }
    // Only the items whose state changes are touched.
    const struct {
        uint8_t bit;
        int16_t item;
    } kTracked[] = {{kValuesOn, kValues}, {kHelpOn, kHelp}, {kFieldsOn, kFields}};
    // Going from custom values (1 + 2 = 3) to a field (2 + 4 = 6) gives a difference of 5: the
    // values go off, the fields go on and the help is not touched.
    for (const auto& t : kTracked)
        if ((enabled ^ k->enabledItems) & t.bit) SetItemEnabled(t.item, enabled & t.bit);
    k->enabledItems = enabled;
}

// Returns false when the user cancels, to stay on the current list. Choosing to save just sets
// savePending and returns true; the storing itself is done under other messages.
bool Leave(NamedItemsDialogState* s) {
    ValueListDialogState* k = Kind(s);
    s->savePending = 0;
    // A typed name on the way to Create belongs to the new list, so it does not count as a change
    // of the current one.
    if (!s->changed && !(k->nameEdited && s->lastItem != kCreate)) return true;
    ParamText(nullptr, s->currentName.data(), nullptr, nullptr);
    const int16_t answer = ConfirmByCode(kSaveChanges);
    s->refreshCount = 1;
    if (answer == kSaveCancel) return false;
    if (answer == kSaveFirst) {
        s->savePending = 1;
        return true;
    }
    s->changed = 0;
    NameTaken(s);
    // The reference named now has to be read from the current values while they still hold the
    // discarded definition.
    UndoUseChanges(s->document, k, SourceOf(DefinitionCopy(s).bytes));
    return true;
}

// Moves the typed name and values into the current state. Returns false if there is nothing to
// save, the name is refused or the text cannot be had.
bool Save(NamedItemsDialogState* s) {
    ValueListDialogState* k = Kind(s);
    // Remembered here because NameTaken clears the mark before the list is redrawn below.
    const bool nameEdited = k->nameEdited != 0;
    bool go = s->changed || nameEdited;
    if (nameEdited && s->lastItem != kCreate) {
        s->changed = 1;
        std::array<uint8_t, 256> typed{};
        GetItemText(kName, typed.data());
        // Validation is needed just for a new canonical name. A respelling with the same canonical
        // form would be refused because the list itself already holds that name.
        const bool renamed =
            !SameText(Canonical(typed.data()).data(), Canonical(s->currentName.data()).data());
        if (renamed && !ValidateValueListName(s->document, typed.data(), true)) {
            go = false;
        } else {
            TrimTrailingBlanks(typed.data());
            PStrCopy(typed.data(), s->currentName.data());
            NameTaken(s);
        }
    }
    if (!go) return false;
    Handle text = GetItemTextHandle(kValues);
    if (!text) return false;
    if (Handle list = FlavorHandleOf(s->currentValues, kValuesFlavor)) {
        // The size is read back before copying, so a failed resize cannot lead to a write past the
        // end of the handle.
        SetHandleSize(list, GetHandleSize(text));
        if (GetHandleSize(list) == GetHandleSize(text))
            std::memcpy(*list, *text, GetHandleSize(text));
        DisposeHandle(text);
    } else if (!AddScrapFlavor(&s->currentValues, kValuesFlavor, uintptr_t(text), kFlavorHandle)) {
        DisposeHandle(text);
    }
    if (nameEdited) DrawListFocus(s->list);
    return true;
}

// Specify Fields from the dialog. The first change since the list was
// stored holds its stored reference by one use more until the change is
// kept or discarded.
bool SpecifyFields(NamedItemsDialogState* s, DefinitionCopy& copy) {
    ValueListDialogState* k = Kind(s);
    const bool first = !k->usesPending;
    if (first) {
        k->storedSource = SourceOf(copy.bytes);
        // Taken before SpecifyValueListFields runs, so the stored reference has a use to spare if
        // that call gives one up.
        if (!AddFileReferenceUse(s->document, k->storedSource.data())) {
            ReportError(kLockRefused);
            return false;
        }
    }
    if (!SpecifyValueListFields(s->document, copy.bytes.data())) {
        // Only the first change took the extra use, so a later one that is cancelled leaves it for
        // the earlier, still pending change.
        if (first) ReleaseFileReferenceUse(s->document, k->storedSource.data());
        return false;
    }
    k->usesPending = true;
    copy.changed = true;
    return true;
}

// Changes go into the copy, whose destructor writes them back when the handler returns. The result
// is false only when choosing From Field fails to get a field.
bool ItemHit(NamedItemsDialogState* s, int16_t item, DefinitionCopy& copy) {
    ValueListDialogState* k = Kind(s);
    switch (item) {
        case kName:
            if (HasCurrent(s) && IsItemChanged(kName)) {
                std::array<uint8_t, 256> typed{};
                GetItemText(kName, typed.data());
                // Typing the old name back exactly withdraws the edit; a difference in capitals
                // still counts as one.
                if (SameText(typed.data(), s->currentName.data()))
                    NameTaken(s);
                else
                    k->nameEdited = 1;
            }
            return true;
        case kValues:
            if (IsItemChanged(kValues)) s->changed = 1;
            return true;
        case kCustom:
            // Only the flag goes. The chosen fields stay in the definition, so switching back does
            // not ask for them again.
            copy.SetFlags(copy.Flags() & ~kValuesFromField);
            SetRadioGroup(kCustom, kFromField, kCustom);
            return true;
        case kFromField: {
            std::array<uint8_t, 256> typed{};
            GetItemText(kName, typed.data());
            copy.SetFlags(copy.Flags() | kValuesFromField);
            bool changed = true;
            // An empty key means no field has been chosen yet, so From Field has to ask for one
            // before it can take effect.
            if (copy.bytes[kValuesFieldAt] == 0) {
                changed = SpecifyFields(s, copy);
                if (changed) {
                    // Written now rather than by the destructor, so the current values and the
                    // changed mark are up to date before the dialog is shown again.
                    copy.WriteBack();
                    ShowCurrent(s, copy, false);
                } else {
                    SetFlagsOf(copy.bytes, copy.Flags() & ~kValuesFromField);
                    // SetFlags above marked the copy as changed. Taking the mark back cancels the
                    // write, so a refused choice leaves the list as it was.
                    copy.changed = false;
                }
                SetItemText(kName, typed.data());
                SelectWhole(kName);
            }
            SetRadioGroup(kCustom, kFromField,
                          copy.Flags() & kValuesFromField ? kFromField : kCustom);
            return changed;
        }
        case kSpecifyField:
            if (SpecifyFields(s, copy)) {
                copy.WriteBack();
                ShowCurrent(s, copy, false);
            }
            return true;
        default:
            return true;
    }
}

}  // namespace

// A usable name is not empty in canonical form and is not held by another value list of the
// document. The report shows the name as typed, not its canonical form.
bool ValidateValueListName(DocumentRecord* d, const uint8_t* name, bool report) {
    const auto canonical = Canonical(name);
    if (canonical[0] != 0 && !NamedObjectNameExists(d, objects::kValueList, canonical.data()))
        return true;
    if (report) {
        int16_t code = kNameInvalid;
        ReportNamedError(d, nullptr, &code, name);
    }
    return false;
}

// Builds the values of a new list: a zeroed definition, which means custom values with no fields
// and no source, and an empty list text. The current name is set last, so a failure leaves it
// unchanged.
bool CreateValueListValues(NamedItemsDialogState* s) {
    std::array<uint8_t, 256> name{};
    GetItemText(kName, name.data());
    if (!ValidateValueListName(s->document, name.data(), true)) return false;
    Handle definition = NewHandleClear(uint32_t(kValueListDefinitionSize));
    Handle values = NewHandle(0);
    if (!definition || !values ||
        !AddScrapFlavor(&s->currentValues, kDefinitionFlavor, uintptr_t(definition),
                        kFlavorHandle)) {
        DisposeHandle(definition);
        DisposeHandle(values);
        return false;
    }
    if (!AddScrapFlavor(&s->currentValues, kValuesFlavor, uintptr_t(values), kFlavorHandle)) {
        // The definition already belongs to the current values at this point, so just the values
        // handle is still ours to dispose of.
        DisposeHandle(values);
        return false;
    }
    TrimTrailingBlanks(name.data());
    PStrCopy(name.data(), s->currentName.data());
    return true;
}

// Set-up, done and create are answered before a definition is loaded, as Create first has to build
// one. The other messages share a single copy, written back on return if changed. Codes not listed
// are item numbers and go to ItemHit.
bool ValueListItemHandler(int16_t message, NamedItemsDialogState* s) {
    ValueListDialogState* k = Kind(s);
    DocumentRecord* d = s->document;
    switch (message) {
        case kNamedSetUp: {
            SetEditItemLimit(kName, kNameLimit);
            InstallItemDrawProc(kCountLabel, kLabelDrawing, 1);
            InstallItemDrawProc(kHelp, kLabelDrawing, 0);
            RegisterButtonGroup(kCustom, kFromField, 1, 0);
            SetEditItemOptions(kValues, kValuesEditOptions);
            std::array<uint8_t, 256> missing{};
            GetIndexedString(missing.data(), kMissingList, kFieldMissing);
            SetItemText(kFields, missing.data());
            // Empty names match the missing field text just set, so ShowCurrent rewrites the item
            // only once there is something else to show.
            k->valuesFieldName.fill(0);
            k->secondFieldName.fill(0);
            k->fileName.fill(0);
            // The starting state is 2 + 4 = 6. With no current list the first Update computes 0,
            // and the difference of 6 turns the help and the fields off.
            k->enabledItems = kHelpOn | kFieldsOn;
            return true;
        }
        case kNamedDone:
            return true;
        case kNamedCreate: {
            const bool made = CreateValueListValues(s);
            s->refreshCount = 1;
            NameTaken(s);
            return made;
        }
        default:
            break;
    }
    DefinitionCopy copy(s);
    switch (message) {
        case kNamedMakeList:
            if (!NewObjectOrderList(d, s->dialog, kList, &s->list, objects::kValueList, true) ||
                !s->list)
                return false;
            // A double click in the list acts as a hit on the Specify Field item.
            SetListDoubleClickItem(s->list, kSpecifyField);
            return true;
        case kNamedShow:
            // Saving on the way to Create keeps the name typed for the new list.
            ShowCurrent(s, copy, !(s->savePending && s->lastItem == kCreate));
            return true;
        case kNamedItemsHit:
            Update(s);
            return true;
        case kNamedLeaving:
            return Leave(s);
        case kNamedSave:
            return Save(s);
        case kNamedCreated:
        case kNamedRestored:
            KeepUseChanges(d, k);
            return true;
        case kNamedDuplicate:
            // The copy holds a use of its own; not counted, no copy is made.
            if (copy.present && !AddFileReferenceUse(d, SourceOf(copy.bytes).data())) {
                ReportError(kLockRefused);
                return false;
            }
            NameTaken(s);
            return true;
        case kNamedDelete: {
            // The stored definition's use goes; unsaved changes of it are
            // given back first.
            const FileReferenceKey now = copy.present ? SourceOf(copy.bytes) : FileReferenceKey{};
            // Must be read before UndoUseChanges, which clears the pending mark. With a pending
            // change from A to B, B is released first and then A; without one, just the reference
            // named now is released.
            const FileReferenceKey stored = k->usesPending ? k->storedSource : now;
            UndoUseChanges(d, k, now);
            ReleaseFileReferenceUse(d, stored.data());
            s->refreshCount = 1;
            NameTaken(s);
            return true;
        }
        case kNamedClosing:
        case kNamedDeleted:
            return true;
        default:
            return ItemHit(s, message, copy);
    }
}

// Without the design privilege the command does nothing and shows no message. The state is a
// local, so it lasts just as long as the dialog call that uses it.
void DefineValueListsCommand(DocumentRecord* d, uint8_t* key) {
    if (!(d->privileges & kPrivilegeDesign)) return;
    ValueListDialogState state;
    DefineNamedItemsDialog(d, kDialog, ValueListItemHandler, objects::kValueList, key, &state);
}
