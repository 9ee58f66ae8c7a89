// Specify Fields for Value List (dialog 8210): the values field, the second
// field shown beside each value, and the file that holds both.
#include <array>
#include <cstring>
#include <string>

#include "app/commands/define_relationships.h"
#include "app/commands/define_value_lists.h"
#include "app/files/documents.h"
#include "app/records/field_lists.h"
#include "app/records/file_references.h"
#include "app/records/list_data.h"
#include "app/records/relationship_loading.h"
#include "app/records/value_lists.h"
#include "app/support/dialog_items.h"
#include "app/support/errors.h"
#include "app/support/pascal_strings.h"
#include "app/support/shell_strings.h"

namespace {

// Runs the dialog on a private copy of the value list definition and writes the copy back only
// after OK with a change. The definition's own use of its file reference is kept until then, so
// Cancel has nothing to restore there. Chooser holds the copy and both field lists; the loop at
// the end calls Enable before each event, and the item handlers edit the copy through TakeField
// and SpecifyFile. Switching to another file clears both fields, because their keys belong to the
// file listed before.
constexpr int16_t kDialog = 8210;
constexpr int16_t kLockRefused = 305;  // the reporter names the lock's holder
constexpr uint16_t kDialogFlags = 0x400;
enum : int16_t {
    kOk = 1,
    kCancel = 2,
    kSpecifyFile = 3,
    kFileName = 4,
    kShowSecond = 5,
    kValuesList = 7,
    kSecondList = 8,
};
constexpr int16_t kMissingList = 4, kFileMissing = 15;
// Room of one field slot, length byte included. TakeField uses it for the second slot too, so both
// must be equally large.
constexpr size_t kFieldRoom = kSecondFieldAt - kValuesFieldAt;

struct Chooser {
    DocumentRecord* document = nullptr;  // the value list's file
    ValueListDefinitionBytes copy{};
    DocumentRecord* shown = nullptr;  // whose fields are listed; none when unreachable
    ListHandle values = nullptr, second = nullptr;
    std::string fileTemplate;  // item 4 as the template gives it (^0 the file)
    bool changed = false;

    bool ShowSecond() const { return copy[1] & kShowSecondField; }
    // An empty string here stands for the document itself; otherwise it names a file reference
    // whose use this copy holds.
    uint8_t* Source() { return copy.data() + kSourceFileAt; }

    void ShowFileName() {
        std::array<uint8_t, 256> name{}, text{};
        if (shown)
            PStrCopy(FileSpecName(&shown->spec), name.data());
        else
            GetIndexedString(name.data(), kMissingList, kFileMissing);
        // Building the text borrows ^0 for the file name, so the parameter texts in force are
        // saved here and put back once it is built.
        SavedParamTexts saved;
        SaveDialogParamText(&saved);
        ParamText(name.data(), nullptr, nullptr, nullptr);
        PStrCopyZ(fileTemplate.substr(0, 255).c_str(), text.data());
        SubstituteParams(text.data());
        RestoreDialogParamText(saved);
        SetItemText(kFileName, text.data());
    }

    void Enable() {
        const bool any = shown != nullptr;
        int32_t row = -1;
        const bool valuesChosen = GetListSelection(values, &row) && row >= 0;
        row = -1;
        const bool secondChosen = GetListSelection(second, &row) && row >= 0;
        SetItemEnabled(kValuesList, any);
        SetItemEnabled(kShowSecond, any);
        SetItemEnabled(kSecondList, any && ShowSecond());
        // While the second field is not shown, a missing selection in its list does not hold OK
        // back.
        SetItemEnabled(kOk, any && valuesChosen && (!ShowSecond() || secondChosen));
    }

    // The selected field into the definition at `at`.
    void TakeField(ListHandle list, size_t at) {
        std::array<uint8_t, 256> key{};
        int16_t length = 0;
        // No selection, or a key that would not fit together with its length byte, is stored as an
        // empty field.
        if (!GetListSelectionData(list, key.data(), &length) || key[0] >= kFieldRoom) key[0] = 0;
        // Picking the same field again does not count as a change; the length byte and the
        // characters are compared together.
        if (std::memcmp(key.data(), copy.data() + at, 1u + key[0]) == 0) return;
        // The whole slot is zeroed first so that a shorter key leaves no tail of the old one.
        std::memset(copy.data() + at, 0, kFieldRoom);
        std::memcpy(copy.data() + at, key.data(), 1u + key[0]);
        changed = true;
    }

    void SpecifyFile() {
        FileSpec spec{};
        if (!ChooseDatabaseFile(&spec)) return;
        DocumentRecord* chosen = OpenRelatedFile(document, false, &spec);
        // Choosing the file already listed keeps its fields; only a real switch reaches the
        // clearing below.
        if (!chosen || chosen == shown) return;
        if (chosen == document) {
            ReleaseFileReferenceUse(document, Source());
            std::memset(Source(), 0, copy.size() - kSourceFileAt);
        } else {
            // Gives up the use of the reference named before.
            std::array<uint8_t, 256> reference{};
            PStrCopy(Source(), reference.data());
            // The local buffer carries the old reference in and the new one out, so Source is
            // rewritten only afterwards.
            AddFileReference(document, &spec, reference.data());
            std::memset(Source(), 0, copy.size() - kSourceFileAt);
            if (reference[0] < copy.size() - kSourceFileAt)
                std::memcpy(Source(), reference.data(), 1u + reference[0]);
        }
        // Covers both field slots, which lie between the values field and the source file.
        std::memset(copy.data() + kValuesFieldAt, 0, kSourceFileAt - kValuesFieldAt);
        shown = chosen;
        changed = true;
        FillFieldChooserList(shown, nullptr, nullptr, values);
        FillFieldChooserList(shown, nullptr, nullptr, second);
        ShowFileName();
    }
};

}  // namespace

bool SpecifyValueListFields(DocumentRecord* d, uint8_t* definition) {
    Chooser c;
    c.document = d;
    std::memcpy(c.copy.data(), definition, c.copy.size());
    DialogPtr dialog = OpenDialog(kDialog, kDialogFlags);
    if (!dialog) return false;
    // The copy holds a use of its own while the dialog runs; not counted,
    // the dialog does not run.
    if (!AddFileReferenceUse(d, c.Source())) {
        DisposeDialog(&dialog);
        ReportError(kLockRefused);
        return false;
    }
    if (!OpenValueListSource(d, c.copy.data(), false, true, &c.shown) || !c.shown) c.shown = d;
    if (!SetupFieldChooser(c.shown, dialog, kValuesList, nullptr, c.copy.data() + kValuesFieldAt,
                           &c.values) ||
        !SetupFieldChooser(c.shown, dialog, kSecondList, nullptr, c.copy.data() + kSecondFieldAt,
                           &c.second)) {
        DisposeListControl(&c.values);
        DisposeDialog(&dialog);
        ReleaseFileReferenceUse(d, c.Source());
        return false;
    }
    InstallUserItem(kValuesList, c.values);
    InstallUserItem(kSecondList, c.second);
    SetDefaultAndCancel(kOk, kCancel);
    // Read before ShowFileName replaces the item's text, since each later file change needs the ^0
    // again.
    c.fileTemplate = GetItemString(kFileName);
    c.ShowFileName();
    SetCheckBox(kShowSecond, c.ShowSecond());

    int16_t item = 0;
    while (item != kOk && item != kCancel) {
        c.Enable();
        ModalDialog(dialog, &item);
        switch (item) {
            case kSpecifyFile:
                c.SpecifyFile();
                break;
            case kShowSecond:
                c.copy[1] ^= kShowSecondField;
                c.changed = true;
                SetCheckBox(kShowSecond, c.ShowSecond());
                break;
            case kValuesList:
                c.TakeField(c.values, kValuesFieldAt);
                break;
            case kSecondList:
                c.TakeField(c.second, kSecondFieldAt);
                break;
            default:
                break;
        }
    }
    DisposeListControl(&c.values);
    DisposeListControl(&c.second);
    DisposeDialog(&dialog);
    // The definition's old reference is released, and the copy's use passes to it along with the
    // bytes. Releasing the copy's use here as well would leave the stored reference uncounted.
    if (item == kOk && c.changed) {
        ReleaseFileReferenceUse(d, definition + kSourceFileAt);
        std::memcpy(definition, c.copy.data(), c.copy.size());
        return true;
    }
    // Cancel, or OK without a change: only the copy's own use is given up, and definition is
    // untouched.
    ReleaseFileReferenceUse(d, c.Source());
    return false;
}
