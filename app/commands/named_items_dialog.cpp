// The engine of the named-definitions list dialog.
#include "app/commands/named_items_dialog.h"

#include <cstring>
#include <string>

#include "app/files/documents.h"
#include "app/files/host_locks.h"
#include "app/files/level_transfer.h"
#include "app/records/named_errors.h"
#include "app/records/named_objects.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/work_slot.h"
#include "app/support/cursors.h"
#include "app/support/errors.h"
#include "app/support/progress.h"
#include "app/support/shell_strings.h"
#include "toolbox/intl_text.h"

using namespace catalog;

namespace {

using slots::Slot;

// Items of the dialog templates.
enum : int16_t {
    kDone = 1,
    kCreate = 2,
    kEdit = 3,
    kSave = 4,
    kDuplicate = 5,
    kDelete = 6,
    kList = 7,
    kCount = 8,
};

constexpr uint16_t kDialogFlags = 0x400;
constexpr int16_t kLockRefused = 305;
constexpr int16_t kConfirmDelete = 3250;
constexpr int16_t kDeleteCursor = 4;
constexpr uint8_t kLevelChangedNotice = 12;
// The kind's level under its prefix: the stored order, the display names.
KeyPath KindPath(uint8_t kind, uint8_t id) {
    return GetNameIndexPrefix(kind).Add(id);
}

// The working file holds the level that counts. The dialog reads its list and stores its changes
// through EditingSlot, and only the close copies them back here. Both functions may name the same
// slot, in which case that last copy is skipped.
Slot MainSlot(const DocumentRecord* d) {
    return d->workingFile;
}
Slot EditingSlot(const DocumentRecord* d) {
    return d->perUserFile;
}

// One run of the dialog. The whole state s goes to the handler with each message, so the handler
// can set fields such as changed, savePending and list, and the engine reads them when the call
// returns.
struct Engine {
    NamedItemsDialogState s;
    NamedItemHandler handler = nullptr;
    uint8_t kind = 0;
    // No list has -1 rows, so the first Update finds a difference and writes the count.
    int32_t shownRows = -1;
    std::string countText;  // the count item's text as the template gives it
    bool done = false;

    // The handler's answer. Where a caller tests it, false is a refusal and the step is dropped.
    bool Send(int16_t message) { return CallItemHandler(message, &s, handler); }

    // The list is emptied again after its disposal, so it can be filled or disposed of once more
    // at any later point.
    void ClearValues() {
        DisposeFlavorList(&s.currentValues);
        ClearFlavorList(&s.currentValues);
    }
    // An empty currentId and a currentRow of -1 both mean that nothing is current. ShowCurrent
    // tests the first and Update the second, so they have to be reset together.
    void ClearCurrent() {
        ClearValues();
        s.currentId.fill(0);
        s.currentName.fill(0);
        s.currentRow = -1;
    }

    // The values and name of the object in the editing file.
    void LoadCurrent(const uint8_t* key, int32_t row) {
        // The old values go before the new ones are read. The key must fit currentId with its
        // length byte; callers check key[0] against its size before they call.
        ClearValues();
        CopyKey(s.currentId, key);
        if (LookupNamedEntry(s.document, kind, key, &s.currentValues, false, true))
            LoadObjectFlavors(EditingSlot(s.document), kind, key, &s.currentValues);
        // Emptied first, so that the previous definition's name cannot remain if the lookup writes
        // nothing.
        s.currentName.fill(0);
        GetObjectEntry(EditingSlot(s.document), kind, key, s.currentName.data());
        s.currentRow = row;
    }

    // Brings list and handler into line with currentId. The handler gets kNamedShow with noCurrent
    // already set, so it can tell an empty state from a definition. The engine's own edits call
    // this after currentId is settled.
    void ShowCurrent(bool focus) {
        if (s.currentId[0] != 0) {
            ScrollListToSelection(s.list);
            s.noCurrent = 0;
        } else {
            SelectListRow(s.list, -1, 0);
            s.noCurrent = 1;
        }
        if (focus) DrawListFocus(s.list);
        Send(kNamedShow);
    }

    // Runs once before the event loop and after each item hit, so button states and the count need
    // no care in the commands themselves.
    void Update() {
        const int32_t rows = CountListRows(s.list);
        if (s.refreshCount || rows != shownRows) {
            std::array<uint8_t, 256> number{};
            NumToString(rows, number.data());
            std::array<uint8_t, 256> text{};
            for (size_t i = 0; i < countText.size(); ++i) {
                const char c = countText[i];
                // ^0 stands for the row count and ^1 to ^3 for paramTexts[0] to [2]. With 12 rows,
                // "^0 defined" becomes "12 defined". A caret before anything else is copied as it
                // is, and a null parameter adds nothing.
                if (c == '^' && i + 1 < countText.size() && countText[i + 1] >= '0' &&
                    countText[i + 1] <= '3') {
                    const int n = countText[++i] - '0';
                    const uint8_t* p = n == 0 ? number.data() : s.paramTexts[size_t(n - 1)];
                    if (p) PStrAppend(text.data(), p);
                } else {
                    PStrAppendChar(text.data(), uint8_t(c));
                }
            }
            SetItemText(kCount, text.data());
            shownRows = rows;
            s.refreshCount = 0;
        }
        // Edit, Duplicate and Delete work on the current definition, so without a current row they
        // are disabled.
        const bool current = s.currentRow >= 0;
        SetItemEnabled(kEdit, current);
        SetItemEnabled(kDuplicate, current);
        SetItemEnabled(kDelete, current);
        Send(kNamedItemsHit);
    }

    void RewriteOrder() { StoreNamedObjectOrder(s.document, kind, s.list); }

    // currentId is passed writable: the row added after a create uses the id as it stands once the
    // store has returned.
    void StoreCurrent(bool create) {
        StoreNamedDefinition(s.document, kind, s.currentId.data(), s.currentValues, create,
                             s.currentName.data());
    }

    // Returns the handler's answer, which Leave passes on: a refused save also stops the switch to
    // another definition. The order is rewritten either way.
    bool Save() {
        const bool go = Send(kNamedSave);
        if (go && s.changed) {
            StoreCurrent(false);
            Send(kNamedRestored);
            s.changed = 0;
            s.stored = 1;
        }
        RewriteOrder();
        // Must come before savePending is cleared. A save that Leave started draws no list focus,
        // while one from the Save button does.
        ShowCurrent(!s.savePending);
        s.savePending = 0;
        return go;
    }

    // Asks the handler to let the current definition go, saving it first
    // when it asks for that.
    bool Leave() {
        if (!Send(kNamedLeaving)) return false;
        // Either a refusal to leave or a refused save gives false, and the callers then keep the
        // current definition and give up what they were about to do.
        return !s.savePending || Save();
    }

    // Makes the list's selected row the current definition. It serves clicks in the list, the
    // first selection at opening, and Create when the handler declines.
    void TakeSelection() {
        // A row dragged elsewhere: the new order is stored at close.
        if (shell::ListLastAction == shell::kListRowMoved) s.stored = 1;
        int32_t row = -1;
        GetListSelection(s.list, &row);
        std::array<uint8_t, 256> key{};
        int16_t length = 0;
        GetListSelectionData(s.list, key.data(), &length);
        // The length byte is compared too, so keys of different length differ at once. A key of
        // length 2 compares three bytes; two empty keys compare one and are equal.
        const bool sameKey = std::memcmp(key.data(), s.currentId.data(), size_t(key[0]) + 1) == 0;
        // The same definition (a drag moves it to another row) stays
        // current with its edits.
        if (sameKey && (row >= 0) == (s.currentRow >= 0)) {
            s.currentRow = row;
            SelectListRow(s.list, row, 1);
            return;
        }
        s.lastItem = -5;
        // Read before Leave, because Save clears the flag. It decides below whether the list focus
        // is drawn.
        const bool pending = s.savePending != 0;
        if (!Leave()) {
            // The list already shows the clicked row, so the selection is cleared and put back on
            // the row that stays current.
            SelectListRow(s.list, -1, 0);
            SelectListRow(s.list, s.currentRow, 1);
            return;
        }
        // A key too long for currentId is treated like no selection, since copying it would
        // overrun the array.
        if (row >= 0 && key[0] < s.currentId.size())
            LoadCurrent(key.data(), row);
        else
            ClearCurrent();
        s.lastItem = kList;
        ShowCurrent(pending);
    }

    // Appends a row for the current key, selected and current.
    void AppendCurrentRow() {
        AddListRows(s.list, -1, 1);
        // The row is added at the end, so its index is the new count less one: a list of 5 rows
        // grows to 6 and the new row is 5.
        const int32_t row = CountListRows(s.list) - 1;
        SetListCell(s.list, row, s.currentId.data());
        SelectListRow(s.list, row, 1);
        s.currentRow = row;
        s.stored = 1;
        RewriteOrder();
    }

    void Create() {
        if (!Leave()) return;
        // The handler starts from an empty definition. This also means that, if it declines,
        // currentId no longer matches the list's selection.
        ClearCurrent();
        if (Send(kNamedCreate)) {
            StoreCurrent(true);
            Send(kNamedCreated);
            AppendCurrentRow();
            ShowCurrent(true);
            s.changed = 0;
            return;
        }
        // The list still has the old row selected while nothing is current, so TakeSelection sees
        // a difference and loads that definition again. Clearing changed first keeps the abandoned
        // definition from counting as an edit when Leave is asked again.
        s.changed = 0;
        TakeSelection();
    }

    void Edit() {
        // The handler does the editing and reports through changed. If it declines or changes
        // nothing, nothing is stored.
        if (!Send(kNamedEdit) || !s.changed) return;
        StoreCurrent(false);
        Send(kNamedRestored);
        s.stored = 1;
        ShowCurrent(true);
        s.changed = 0;
    }

    void Duplicate() {
        if (!Leave()) return;
        if (Send(kNamedDuplicate)) {
            // The copy still has the original's name here, so it needs a free one before it is
            // stored. The engine itself is the context, because NameTaken is a static callback.
            MakeUniqueName(s.currentName.data(), kNamedItemNameMax, NameTaken, this);
            StoreCurrent(true);
            Send(kNamedCreated);
            AppendCurrentRow();
        }
        // Also reached when the handler declines; the original is then still current and is merely
        // shown again.
        ShowCurrent(true);
        s.changed = 0;
    }

    static bool NameTaken(void* context, const uint8_t* name) {
        const auto* e = static_cast<const Engine*>(context);
        return NamedObjectNameExists(e->s.document, e->kind, name);
    }

    void Delete() {
        int16_t code = kConfirmDelete;
        // The code goes in as the question and must come back as 0 for the deletion to go on. With
        // error capture on nothing is asked, the code stays 3250, and the next line lets it pass
        // for that reason.
        if (!ErrorCaptureOn()) ReportNamedError(s.document, nullptr, &code, s.currentName.data());
        if (code != 0 && !ErrorCaptureOn()) return;
        PushCursor(kDeleteCursor);
        if (Send(kNamedDelete)) {
            ClearValues();
            FlavorList entry;
            RemoveNameIndexEntry(s.document, kind, s.currentId.data(), &entry, false, true);
            // A null name removes the display name entry, which is stored apart from the
            // definition.
            StoreNamedObjectName(s.document, kind, s.currentId.data(), nullptr);
            Send(kNamedDeleted);
            // Kept here because ClearCurrent resets currentRow to -1 before the next row is
            // selected.
            const int32_t gone = s.currentRow;
            DeleteListRows(s.list, gone, 1);
            const int32_t rows = CountListRows(s.list);
            // The row that moves up takes the selection, or else the new last one. Deleting row 2
            // of 5 selects row 2, deleting row 4 selects row 3, and deleting a lone row gives -1,
            // so nothing is loaded.
            const int32_t next = gone < rows ? gone : rows - 1;
            ClearCurrent();
            SelectListRow(s.list, next, 1);
            if (next >= 0) {
                std::array<uint8_t, 256> key{};
                GetListCell(s.list, next, key.data());
                if (key[0] < s.currentId.size()) LoadCurrent(key.data(), next);
            }
            s.stored = 1;
            RewriteOrder();
            // With no definition left, Update will disable Delete, so Create is selected instead.
            SelectDialogItem(s.currentRow >= 0 ? kDelete : kCreate);
            ShowCurrent(true);
            s.changed = 0;
        }
        PopCursor();
    }

    void Hit(int16_t item) {
        switch (item) {
            case kDone:
                // The dialog closes only if the current definition can be let go; a refusal keeps
                // the loop running.
                done = Leave();
                return;
            case kCreate:
                Create();
                return;
            case kEdit:
                Edit();
                return;
            case kSave:
                Save();
                return;
            case kDuplicate:
                Duplicate();
                return;
            case kDelete:
                Delete();
                return;
            case kList:
                TakeSelection();
                return;
            default:
                // Items the engine doesn't know go to the handler under their own number, so
                // template item numbers and the kNamed messages share one range and must not
                // overlap.
                Send(item);
                return;
        }
    }
};

// The wait for the lock at close gives up when the user cancels it.
bool UserStopsWaiting() {
    return UpdateProgress(kBusyHandleEscape, 0) == 0;
}

}  // namespace

bool NamedObjectNameExists(DocumentRecord* d, uint8_t kind, const uint8_t* name) {
    // An empty name counts as taken, so MakeUniqueName cannot settle on one.
    if (name[0] == 0) return true;
    std::array<uint8_t, 256> canonical{}, key{};
    PStrCopy(name, canonical.data());
    CanonicalizeName(canonical.data());
    // The search is made in the editing file, so names given during this dialog are found before
    // they reach the main file.
    return FindObjectLevel(EditingSlot(d), kind, canonical.data(), key.data());
}

bool CallItemHandler(int16_t message, NamedItemsDialogState* state, NamedItemHandler handler) {
    return handler(message, state);
}

bool StoreNamedDefinition(DocumentRecord* d, uint8_t kind, uint8_t* key, const FlavorList& values,
                          bool create, const uint8_t* name) {
    // Storing turns the items into lengths: the caller's memory stays its own.
    FlavorList list = values;
    PrepareFlavorList(&list);
    // The save comes before the name, which is filed under the key as the save leaves it.
    SaveNamedObject(d, kind, key, &list, create, true, false, true);
    StoreNamedObjectName(d, kind, key, name);
    return true;
}

bool StoreNamedObjectName(DocumentRecord* d, uint8_t kind, const uint8_t* key,
                          const uint8_t* name) {
    const KeyPath path = KindPath(kind, kind::kDisplayNames).Add(KeyPathView::At(key));
    if (!name || name[0] == 0) {
        SlotDelete(EditingSlot(d), path.data());
        return true;
    }
    // Opened for its effect alone: the entry below is written by its full path and not through
    // this slot.
    WorkSlot names;
    OpenObjectNames(d, kind, true, names.slot);
    SlotPut(EditingSlot(d), path.data(), name);
    return true;
}

void StoreNamedObjectOrder(DocumentRecord* d, uint8_t kind, ListHandle list) {
    // Returns before the old order is deleted. The close rewrites the order even when the list was
    // never made, and the stored order then survives.
    if (!list) return;
    const Slot file = EditingSlot(d);
    SlotDelete(file, KindPath(kind, kind::kOrder).data());
    WorkSlot order;
    OpenObjectLevel(d, kind, true, order.slot);
    std::array<uint8_t, 256> key{};
    // One entry for each row, numbered from 0, with the object's key as its value. A row without a
    // key is skipped and leaves a gap: if row 1 of 3 is empty, entries 0 and 2 are written.
    for (uint32_t n = 0; n < uint32_t(CountListRows(list)); ++n) {
        if (!GetListCell(list, int32_t(n), key.data()) || key[0] == 0) continue;
        SlotPut(file, KindPath(kind, kind::kOrder).Add(IdKey(n).view()).data(), key.data());
    }
}

// The level is locked for update in the main file, copied to the editing file, edited there, and
// copied back at close under an exclusive lock. A non-null key names the definition to select at
// first and receives the one selected at the end.
bool DefineNamedItemsDialog(DocumentRecord* d, int16_t dialogId, NamedItemHandler handler,
                            uint8_t kind, uint8_t* key, void* kindState) {
    Engine e;
    e.handler = handler;
    e.kind = kind;
    e.s.document = d;
    e.s.kindState = kindState;
    e.s.refreshCount = 1;
    ClearFlavorList(&e.s.currentValues);
    static const KeyPath kEmpty{};
    e.s.paramTexts = {kEmpty.data(), kEmpty.data(), kEmpty.data()};

    const KeyPath prefix = GetNameIndexPrefix(kind);
    if (!RequestHostLock(MainSlot(d), prefix.data(), kLockUpdate)) {
        ReportError(kLockRefused);  // the reporter names the lock's holder
        return false;
    }
    CopyLevelAcrossSlots(MainSlot(d), EditingSlot(d), prefix.data());

    e.s.dialog = OpenDialog(dialogId, kDialogFlags);
    if (!e.s.dialog) {
        // From the granted lock on, each way out has to release it.
        ReleaseHostLock(MainSlot(d), prefix.data());
        return false;
    }
    e.countText = GetItemString(kCount);
    bool opened = e.Send(kNamedMakeList) && e.s.list;
    if (opened) {
        SetListDeleteKeyItem(e.s.list, kDelete);
        InstallUserItem(kList, e.s.list);
    }
    if (opened) opened = e.Send(kNamedSetUp);
    if (opened) {
        // Without a key the row is -1, and the dialog starts with no definition current.
        const int32_t row = key && key[0] ? ObjectOrderIndex(d, kind, key, true) : int32_t(-1);
        SelectListRow(e.s.list, row, 1);
        e.TakeSelection();
        e.s.lastItem = -1;
        e.ShowCurrent(false);
        e.Update();
        while (!e.done) {
            int16_t item = 0;
            ModalDialog(e.s.dialog, &item);
            e.s.lastItem = item;
            // Reset before each item is handled; ShowCurrent sets it again when nothing is
            // current.
            e.s.noCurrent = 0;
            e.Hit(item);
            e.Update();
        }
        if (e.Send(kNamedDone) && key) {
            std::array<uint8_t, 256> selected{};
            int16_t length = 0;
            // The caller's key takes only a key whose length is under 6. Anything longer, or no
            // selection, gives back an empty key.
            if (GetListSelectionData(e.s.list, selected.data(), &length) && length < 6)
                CopyKey(PathRoom(key), selected.data());
            else
                key[0] = 0;
        }
    }

    // Sent even if the set-up failed. A refusal skips the copy back to the main file but still
    // releases the lock and the values.
    if (e.Send(kNamedClosing)) {
        e.ClearCurrent();
        e.RewriteOrder();
        bool copied = false;
        if (e.s.stored && EditingSlot(d) != MainSlot(d)) {
            // A holder that never lets go would hold the dialog forever:
            // the user may stop waiting, and the edits stay on the copy.
            if (LockHostKeyAltUnlessStopped(MainSlot(d), prefix.data(), kLockExclusive,
                                            UserStopsWaiting)) {
                CopyLevelAcrossSlots(EditingSlot(d), MainSlot(d), prefix.data());
                // The editing copy is dropped only after it has been copied back. If the wait was
                // stopped, it stays and keeps the edits.
                SlotDelete(EditingSlot(d), prefix.data());
                copied = true;
            } else {
                ReportError(kLockRefused);  // the reporter names the lock's holder
            }
        }
        ReleaseHostLock(MainSlot(d), prefix.data());
        // Guests are told only when the main level was really replaced, and after the lock on it
        // is released.
        if (copied) RequestGuestNotice(MainSlot(d), kLevelChangedNotice, prefix.data());
    } else {
        e.ClearCurrent();
        ReleaseHostLock(MainSlot(d), prefix.data());
    }
    DisposeListControl(&e.s.list);
    DisposeDialog(&e.s.dialog);
    // True means that something was stored or moved during the dialog, even if the copy back to
    // the main file did not take place.
    return e.s.stored != 0;
}
