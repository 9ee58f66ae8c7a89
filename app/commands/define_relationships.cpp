// Define Relationships: the command, the item handler of the list dialog,
// and the relationship's flavours moved between the dialog's values and
// the edit level.
#include "app/commands/define_relationships.h"

#include <algorithm>
#include <cstring>

#include "app/files/documents.h"
#include "app/files/host_locks.h"
#include "app/files/level_transfer.h"
#include "app/records/calc_services.h"
#include "app/records/field_lists.h"
#include "app/records/file_references.h"
#include "app/records/named_objects.h"
#include "app/records/sort_flavors.h"
#include "app/records/sort_orders.h"
#include "app/slots/catalog_ids.h"
#include "app/support/dialog_items.h"
#include "app/support/errors.h"
#include "app/support/memory_calls.h"
#include "app/support/shell_strings.h"
#include "engine/key_path.h"

using namespace catalog;

namespace {

constexpr int16_t kDefineRelationshipsDialog = 8000;
constexpr OSType kRecordFlavor = FourChars("QXRL");
constexpr OSType kSortFlavor = FourChars("SORT");
// The one working copy of a sort order in the scratch file. Loading, editing and storing a
// relationship all use it, so only one relationship can be in edit at a time and an order left
// from the last one must be cleared.
constexpr KeyPath kSortLevel{scratch::kSortWork, sort_work::kRelationshipOrder};
// The dependency level: catalogue key 14.
constexpr KeyPath kDependencies{top::kDependencies};
constexpr int16_t kEditButton = 3, kNewButton = 2;
constexpr int16_t kLockRefused = 305;  // the reporter names the lock's holder

// An entry whose data is 0 is passed over as if it were absent; -1 means none was found.
int FlavorIndex(const FlavorList& values, OSType type) {
    for (uint16_t i = 0; i < values.count; ++i)
        if (values.items[i].type == type && values.items[i].data != 0) return i;
    return -1;
}

// Takes the -1 of FlavorIndex and gives null for it, as it does for a value that is not a handle,
// so the two calls can be nested without a test between them.
Handle FlavorHandle(const FlavorList& values, int index) {
    if (index < 0 || values.kinds[index] != kFlavorHandle) return nullptr;
    return reinterpret_cast<Handle>(uintptr_t(values.items[index].data));
}

bool HasRecord(const FlavorList& values) {
    const Handle h = FlavorHandle(values, FlavorIndex(values, kRecordFlavor));
    // A handle shorter than a full record counts as no record, the same test
    // LoadRelationshipForEdit makes.
    return h && GetHandleSize(h) >= relations::kRecordSize;
}

// The file's name without the database extension (compared without regard
// to case), at most the longest name.
void ProposedName(const FileSpec& spec, uint8_t* name) {
    PStrCopy(FileSpecName(&spec), name);
    std::array<uint8_t, 256> toggled{};
    PStrCopy(name, toggled.data());
    // The toggle may add the extension as well as remove it, so its result is taken only when
    // shorter: a name that had no extension stays as it was. The cut to the longest name just
    // lowers the length byte.
    if (ToggleExtension(toggled.data()) && toggled[0] < name[0]) PStrCopy(toggled.data(), name);
    name[0] = std::min(name[0], kNamedItemNameMax);
}

// New: a file chosen, a reference to it taken, the relationship edited.
bool NewRelationship(NamedItemsDialogState* s, RelationshipEditContext* c) {
    DocumentRecord* d = s->document;
    FileSpec spec{};
    if (!ChooseRelatedFile(d, &spec)) return false;
    uint8_t reference[relations::kKeyRoom] = {};
    if (!ChooseRelatedFileReference(d, &spec, reference)) return false;
    FillRelationRecord(&c->record, nullptr, reference, nullptr, nullptr, 0, true);
    ProposedName(spec, s->currentName.data());
    // Clears the order left by an earlier edit, which the dialog would otherwise show for the new
    // relationship.
    SlotDelete(d->scratchFile, kSortLevel.data());
    uint8_t sortChanged = 0;
    const bool ok =
        EditRelationshipDialog(d, nullptr, &c->record, s->currentName.data(), &sortChanged);
    if (ok) {
        StoreRelationshipFromEdit(d, &s->currentValues, c->record, sortChanged != 0);
        s->changed = 1;
    } else {
        // Gives back the reference taken above, since no relationship will use it.
        ReleaseRelatedFileUse(d, reference);
    }
    // Set after a cancel too, because a reference was taken and perhaps released; closing then
    // reloads the relationships.
    c->somethingChanged = 1;
    return ok;
}

bool EditRelationship(NamedItemsDialogState* s, RelationshipEditContext* c) {
    DocumentRecord* d = s->document;
    LoadRelationshipForEdit(d, s->currentValues, &c->record);
    // The dialog works on a copy of the name, so cancelling leaves the list's current name and
    // values untouched.
    std::array<uint8_t, 256> name = s->currentName;
    uint8_t sortChanged = 0;
    if (!EditRelationshipDialog(d, s->currentId.data(), &c->record, name.data(), &sortChanged))
        return false;
    StoreRelationshipFromEdit(d, &s->currentValues, c->record, sortChanged != 0);
    s->currentName = name;
    s->changed = 1;
    c->somethingChanged = 1;
    return true;
}

}  // namespace

const uint8_t* RelationshipSortLevel() {
    return kSortLevel.data();
}

// Fills the record from its flavour and the scratch sort level from the sort flavour. The record
// is reset first, so on false it holds default values and not those of the last relationship.
bool LoadRelationshipForEdit(DocumentRecord* d, const FlavorList& values,
                             RelationshipRecord* record) {
    *record = RelationshipRecord{};
    const Handle h = FlavorHandle(values, FlavorIndex(values, kRecordFlavor));
    if (!h || GetHandleSize(h) < relations::kRecordSize) return false;
    LoadRelationshipRecord(std::span<const uint8_t, relations::kRecordSize>(
                               reinterpret_cast<const uint8_t*>(*h), relations::kRecordSize),
                           record);
    // Keeps the sort option and the scratch level in step: an order that cannot be unpacked clears
    // the option, and a relationship without sorting empties the level so that no older order
    // remains in it.
    if (record->options & relations::kSortRelated) {
        const Handle sort = FlavorHandle(values, FlavorIndex(values, kSortFlavor));
        if (!HandleToSortLevel(sort, d->scratchFile, kSortLevel.data(), nullptr))
            record->options &= uint16_t(~relations::kSortRelated);
    } else {
        SlotDelete(d->scratchFile, kSortLevel.data());
    }
    return true;
}

// Writes the record into the flavour list, reusing the handle already there, and packs the scratch
// sort level only when the order changed. The level must therefore still hold this relationship's
// order.
void StoreRelationshipFromEdit(DocumentRecord* d, FlavorList* values,
                               const RelationshipRecord& record, bool sortChanged) {
    const int at = FlavorIndex(*values, kRecordFlavor);
    Handle h = FlavorHandle(*values, at);
    const bool added = !h;
    if (added) h = NewHandle(relations::kRecordSize);
    SetHandleSize(h, relations::kRecordSize);
    // The size read back shows whether the resize worked; if not, neither the record nor the sort
    // order is written.
    if (!h || GetHandleSize(h) != relations::kRecordSize) return;
    StoreRelationshipRecord(record, std::span<uint8_t, relations::kRecordSize>(
                                        reinterpret_cast<uint8_t*>(*h), relations::kRecordSize));
    // Once added, the handle belongs to the flavour list; it is disposed of here only when the
    // list refuses it.
    if (added && !AddScrapFlavor(values, kRecordFlavor, uintptr_t(h), kFlavorHandle))
        DisposeHandle(h);
    if (!sortChanged) return;
    Handle sort = FlavorHandle(*values, FlavorIndex(*values, kSortFlavor));
    if (sort) {
        // If the level cannot be packed, the old flavour is emptied, so the former order does not
        // live on.
        if (!SortLevelToHandle(d->scratchFile, kSortLevel.data(), true, &sort))
            SetHandleSize(sort, 0);
        return;
    }
    if (SortLevelToHandle(d->scratchFile, kSortLevel.data(), true, &sort) &&
        !AddScrapFlavor(values, kSortFlavor, uintptr_t(sort), kFlavorHandle))
        DisposeHandle(sort);
}

// Answers the list dialog's messages; kindState must point to the RelationshipEditContext that
// DefineRelationshipsCommand passes in. The result depends on the message: for create and edit
// whether the user accepted, for duplicate whether the file use was counted, for an item hit
// whether the row has a usable record.
bool RelationshipItemHandler(int16_t message, NamedItemsDialogState* s) {
    auto* c = static_cast<RelationshipEditContext*>(s->kindState);
    DocumentRecord* d = s->document;
    switch (message) {
        case kNamedLeaving:
            c->leaving = 0;
            return true;
        case kNamedDeleted:
            RemoveRelationshipEntry(d, s->currentId.data());
            return true;
        case kNamedRestored:
        case kNamedCreated: {
            // A local record, so the one in the context is left alone while the entry is rebuilt
            // from the flavours.
            RelationshipRecord record;
            if (!LoadRelationshipForEdit(d, s->currentValues, &record)) return false;
            SetRelationshipEntry(d, s->currentId.data(), record);
            return true;
        }
        case kNamedMakeList: {
            int16_t rect[4];
            GetItemRect(7, rect);
            return NewRelationshipList(d, s->dialog, 7, rect, &s->list) && s->list;
        }
        case kNamedClosing:
            // The reload is skipped when nothing was edited, counted, released or stored.
            if (c->somethingChanged || s->stored) ReloadRelationships(d, false);
            return true;
        case kNamedItemsHit: {
            const bool has = s->currentRow >= 0 && HasRecord(s->currentValues);
            SetItemEnabled(kEditButton, has);
            return has;
        }
        case kNamedShow:
            // With no row selected Edit has nothing to act on, so New becomes the default.
            SetDefaultAndCancel(s->currentRow < 0 ? kNewButton : kEditButton,
                                s->dialog ? DialogCancelItem(s->dialog) : int16_t(1));
            return true;
        case kNamedSetUp: {
            // Every related file resolved and opened, so that the list
            // shows the files and the edits find them open.
            int16_t index = -1;
            DocumentRecord* target = nullptr;
            uint8_t key[relations::kKeyRoom] = {};
            RelationshipRecord record;
            while (NextRelationship(d, &index, &target, key, &record))
                FindRelationship(d, key, true, &target);
            return true;
        }
        case kNamedCreate:
            return NewRelationship(s, c);
        case kNamedEdit:
            return EditRelationship(s, c);
        case kNamedDuplicate:
            // Loaded for its file reference: the copy is a second user of the same file and needs
            // its own count, which a later delete releases again.
            LoadRelationshipForEdit(d, s->currentValues, &c->record);
            // The copy's file use not counted: no copy is made.
            if (!AddRelatedFileUse(d, c->record.fileReference)) {
                ReportError(kLockRefused);
                return false;
            }
            c->somethingChanged = 1;
            return true;
        case kNamedDelete:
            LoadRelationshipForEdit(d, s->currentValues, &c->record);
            // Balances the use taken when the relationship was created or duplicated.
            ReleaseRelatedFileUse(d, c->record.fileReference);
            c->somethingChanged = 1;
            return true;
        case kNamedSave:
            return false;
        default:
            return true;
    }
}

// The key goes straight through to the dialog. If the dialog returns false, the dependency lists
// are neither rebuilt nor sent to the host.
void DefineRelationshipsCommand(DocumentRecord* d, uint8_t* key) {
    RelationshipEditContext context;
    if (!DefineNamedItemsDialog(d, kDefineRelationshipsDialog, RelationshipItemHandler,
                                objects::kRelationship, key, &context))
        return;
    Calc().RebuildFieldDependencies(d);
    // A guest's dependency lists are rebuilt in its local copy; the host's
    // file takes them (none built: nothing to take).
    // A user who gives up waiting for the lock leaves the host's lists as
    // they were.
    if (IsCachedDoc(d) && SlotKeyExists(d->databaseFile, kDependencies.data()) &&
        LockHostKey(d->workingFile, kDependencies.data(), kLockExclusive)) {
        // The host's level is replaced only while its exclusive lock is held, and the release has
        // to follow the copy so that nobody reads a half-written level.
        CopyLevelAcrossSlots(d->databaseFile, d->workingFile, kDependencies.data());
        ReleaseHostLock(d->workingFile, kDependencies.data());
    }
}
