// The Edit Relationship dialog (8005): the name, the related file, the two
// match fields, the options and the sort order of one relationship.
#include <array>

#include "app/commands/define_relationships.h"
#include "app/commands/sort_dialog.h"
#include "app/files/documents.h"
#include "app/records/calc_services.h"
#include "app/records/field_lists.h"
#include "app/records/named_errors.h"
#include "app/records/relationship_loading.h"
#include "app/slots/key_paths.h"
#include "app/support/dialog_items.h"
#include "app/support/errors.h"
#include "app/support/shell_strings.h"

namespace {

constexpr int16_t kEditDialog = 8005;
enum : int16_t {
    kOk = 1,
    kCancel = 2,
    kName = 4,
    kSpecifyFile = 6,
    kFileName = 10,
    kListHere = 11,
    kListThere = 12,
    kDeleteRelated = 13,
    kAllowCreation = 15,
    kSortRelated = 17,
    kSpecifySort = 19,
};
// The items that need a related document: 10 to 19.
constexpr int16_t kFirstRelatedItem = 10, kLastRelatedItem = 19;
constexpr int16_t kNoDesignAccess = 3157, kLookupCycle = 3156;
constexpr uint16_t kDesignPrivilege = 0x10;
constexpr int16_t kMissingList = 4, kFileMissing = 15;

// One table serves both directions: the boxes are set from the record's options on opening, and
// the options are gathered from the boxes on OK.
struct OptionBox {
    int16_t item;
    uint16_t bit;
};
constexpr OptionBox kOptionBoxes[] = {{kDeleteRelated, relations::kDeleteRelated},
                                      {kAllowCreation, relations::kAllowCreation},
                                      {kSortRelated, relations::kSortRelated}};

using Id = std::array<uint8_t, relations::kKeyRoom>;

// A related document whose password lacks the design privilege is refused
// (reported).
bool MayEdit(DocumentRecord* related) {
    // No related document passes, so a relationship whose file is missing can still be opened and
    // given another one.
    if (!related || (related->privileges & kDesignPrivilege)) return true;
    ParamText(FileSpecName(&related->spec), nullptr, nullptr, nullptr);
    ReportError(kNoDesignAccess);
    return false;
}

// Holds the working choices while the dialog is open. The match fields are copies, and the record
// and name are rewritten only on OK, so Cancel leaves both as they were.
struct EditState {
    DocumentRecord* document;
    const uint8_t* key;
    // The document found on opening. Rebuild compares it with the current choice to tell whether
    // the file reference has to change.
    DocumentRecord* startRelated = nullptr;
    DocumentRecord* related = nullptr;
    Id here{}, there{};
    ListHandle listHere = nullptr, listThere = nullptr;

    void ShowFileName() {
        std::array<uint8_t, 256> name{};
        if (related)
            PStrCopy(FileSpecName(&related->spec), name.data());
        else
            GetIndexedString(name.data(), kMissingList, kFileMissing);
        SetItemText(kFileName, name.data());
    }

    // Runs before each wait for a click. Specify File stays on so that a missing file can be
    // replaced; OK needs a related document and a field on both sides.
    void Enable() {
        SetItemEnabled(kSpecifyFile, true);
        for (int16_t item = kFirstRelatedItem; item <= kLastRelatedItem; ++item)
            SetItemEnabled(item, related != nullptr);
        SetItemEnabled(kOk, related && here[0] != 0 && there[0] != 0);
    }

    // With nothing selected the field is emptied, and the next Enable turns OK off.
    static void TakeField(ListHandle list, Id& field) {
        std::array<uint8_t, 256> key{};
        int16_t length = 0;
        if (GetListSelectionData(list, key.data(), &length))
            SetKey(field, key.data());
        else
            field.fill(0);
    }

    void SpecifyFile() {
        FileSpec spec{};
        if (!ChooseRelatedFile(document, &spec)) return;
        DocumentRecord* chosen = OpenRelatedFile(document, false, &spec);
        // The order matters: MayEdit lets null pass, so null is tested first, and picking the same
        // document again neither reports an error nor resets the field.
        if (!chosen || chosen == related || !MayEdit(chosen)) return;
        related = chosen;
        // The old key named a field of the previous document, so the user has to pick again before
        // OK comes back on.
        there.fill(0);
        FillFieldChooserList(related, nullptr, nullptr, listThere);
        ShowFileName();
    }

    // Specify Sort on the related document over the edit level; true on OK.
    bool SortStep(uint8_t* sortChanged) {
        int16_t action = kSortNothing;
        if (!RunSortDialog(related, document->scratchFile, RelationshipSortLevel(),
                           kSortSpecify | kSortNoRelationships | kSortNoSummaryBox, &action))
            return false;
        *sortChanged = 1;
        return true;
    }

    // Leaves the name without trailing blanks in the caller's buffer, which becomes the
    // relationship's name if the checks pass. "Orders" followed by two blanks shrinks from length
    // 8 to 6.
    bool Validate(const RelationshipRecord& record, uint8_t* name) {
        GetItemText(kName, name);
        while (name[0] > 0 && name[name[0]] == ' ') --name[0];
        if (!CheckRelationshipName(document, name, key)) return false;
        // The lookup check is made only when this side's match field differs from the recorded
        // one; an unchanged field is not tested again.
        if (related && !SameKey(here.data(), record.matchHere) &&
            Calc().CheckMatchFieldLookup(document, key, record.matchHere, here.data())) {
            int16_t code = kLookupCycle;
            ReportNamedError(document, here.data(), &code, nullptr);
            return false;
        }
        return CheckMatchFields(document, here.data(), related, there.data());
    }

    void Rebuild(RelationshipRecord* record) {
        // A copy, because FillRelationRecord below writes the same record that the key comes from.
        Id reference{};
        SetKey(reference, record->fileReference);
        // The use of the file moves only when the related document changed: the old reference is
        // released and one for the new file chosen. Otherwise the old key is kept.
        if (related != startRelated) {
            ReleaseRelatedFileUse(document, record->fileReference);
            FileSpec spec = related->spec;
            ChooseRelatedFileReference(document, &spec, reference.data());
        }
        // Starts from zero, so a cleared box also clears its bit.
        uint16_t options = 0;
        for (const OptionBox& box : kOptionBoxes)
            if (GetCheckBox(box.item)) options |= box.bit;
        FillRelationRecord(record, here.data(), reference.data(), there.data(), nullptr, options,
                           false);
    }
};

}  // namespace

// Edits the record and name in place and returns true only after a confirmed OK. A false result
// covers Cancel, a related file that may not be edited and a dialog that did not open.
bool EditRelationshipDialog(DocumentRecord* d, const uint8_t* key, RelationshipRecord* record,
                            uint8_t* name, uint8_t* sortChanged) {
    static const uint8_t kNoKey[] = {0};
    // A null key is replaced by an empty one, so the later checks have a key to read.
    EditState e{d, key ? key : kNoKey};
    SetKey(e.here, record->matchHere);
    SetKey(e.there, record->matchThere);
    RelationshipEntry entry{};
    entry.record = *record;
    FileSpec spec{};
    // A file that cannot be found leaves the related document null and the dialog still opens,
    // with the placeholder as file name.
    if (ResolveRelatedFile(d, entry, &spec, false)) e.related = OpenRelatedFile(d, false, &spec);
    if (!MayEdit(e.related)) return false;
    e.startRelated = e.related;

    DialogPtr dialog = OpenDialog(kEditDialog, 0);
    if (!dialog) return false;
    SetupFieldChooser(d, dialog, kListHere, kNoKey, e.here.data(), &e.listHere);
    // Without a related document the chooser is set up on this one so that the list control
    // exists, and is then refilled for no document.
    SetupFieldChooser(e.related ? e.related : d, dialog, kListThere, nullptr, e.there.data(),
                      &e.listThere);
    if (!e.related) FillFieldChooserList(nullptr, nullptr, nullptr, e.listThere);
    InstallUserItem(kListHere, e.listHere);
    InstallUserItem(kListThere, e.listThere);
    e.ShowFileName();
    for (const OptionBox& box : kOptionBoxes) SetCheckBox(box.item, record->options & box.bit);
    SetItemText(kName, name);

    bool ok = false;
    for (bool open = true; open;) {
        e.Enable();
        int16_t item = 0;
        ModalDialog(dialog, &item);
        switch (item) {
            case kListHere:
                EditState::TakeField(e.listHere, e.here);
                break;
            case kListThere:
                EditState::TakeField(e.listThere, e.there);
                break;
            case kSpecifyFile:
                e.SpecifyFile();
                break;
            case kDeleteRelated:
            case kAllowCreation:
                break;  // the click has turned the box over
            case kSortRelated:
                // Ticking the box asks for the sort order at once, and cancelling that takes the
                // tick back. Unticking asks nothing. Specify Sort is enabled only with a related
                // document, which SortStep needs.
                if (GetCheckBox(item) && IsItemEnabled(kSpecifySort) && !e.SortStep(sortChanged))
                    SetCheckBox(item, false);
                break;
            case kSpecifySort:
                // A confirmed order turns sorting on; a cancelled one leaves the box as it was.
                if (e.SortStep(sortChanged)) SetCheckBox(kSortRelated, true);
                break;
            case kCancel:
                open = false;
                break;
            case kOk: {
                std::array<uint8_t, 256> typed{};
                // The break leaves only the switch, so after a refused check the dialog stays open
                // with the entries as typed.
                if (!e.Validate(*record, typed.data())) break;
                // Runs after all checks have passed, since it overwrites the record and may
                // exchange the file reference.
                e.Rebuild(record);
                PStrCopy(typed.data(), name);
                ok = true;
                open = false;
                break;
            }
            default:
                break;
        }
    }
    // The list controls go while the dialog they were set up in still exists.
    DisposeListControl(&e.listHere);
    DisposeListControl(&e.listThere);
    DisposeDialog(&dialog);
    return ok;
}
