// The access privileges overview: the four lists and their marks, what a
// driving row links, the save into the group lists, and dialog 26318.
#include "app/files/access_overview.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "app/files/access_privileges.h"
#include "app/files/define_passwords.h"
#include "app/files/hosting.h"
#include "app/files/layout_records.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/work_slot.h"
#include "app/support/asking_alerts.h"
#include "app/support/call_log.h"
#include "app/support/cursors.h"
#include "app/support/dialog_items.h"
#include "app/support/dialog_manager.h"
#include "app/support/errors.h"
#include "app/support/list_control.h"

namespace {

using Name = std::array<uint8_t, 32>;

// Indexed by list number, so the order must follow the list constants: kLevels[kLayoutsList] is
// the layouts' level. The loops below rely on this to turn a list into the level they read or
// write.
constexpr ItemLevel kLevels[kOverviewLists] = {ItemLevel::kGroups, ItemLevel::kPasswords,
                                               ItemLevel::kLayouts, ItemLevel::kFields};

// Gives a length-prefixed name of at most 31 characters, the room left beside the length byte: a
// stored name of 40 characters is cut to 31. A bad path or a failed read gives an empty name, so
// the row is still listed.
Name ReadName(slots::Slot file, const KeyPath& path) {
    std::array<uint8_t, 256> value{};
    Name name{};
    if (path.ok() && SlotGet(file, path.data(), value.data())) {
        name[0] = std::min<uint8_t>(value[0], 31);
        std::copy_n(value.begin() + 1, name[0], name.begin() + 1);
    }
    return name;
}

// Keys, names and marks are parallel arrays sharing one row index, so a row has to enter all three
// together. The new mark is 0 until a driving row sets it.
void AddRow(AccessOverview* o, int list, const EntryKey& key, const Name& name) {
    o->keys[size_t(list)].push_back(key);
    o->names[size_t(list)].push_back(name);
    o->marks[size_t(list)].push_back(0);
}

bool Marked(const AccessOverview& o, int list, size_t row) {
    return o.marks[size_t(list)][row] != 0;
}

// Whether a password belongs to the group: named in its list, or without
// a list (in every group).
bool IsMember(slots::Slot file, const EntryKey& password, const EntryKey& group) {
    const GroupListState s = ReadGroupState(file, ItemLevel::kPasswords, password, group);
    return !s.hasList || s.named;
}

// The mark of a layout or field from the groups marked now: without a
// list 1; else a row already 1 stays, otherwise the last marked group
// (in list order) that names it decides.
uint8_t MarkFromGroups(const AccessOverview& o, ItemLevel level, const EntryKey& item) {
    // With no group marked the loop reads nothing and the result is 0, even for an item without a
    // list. With three marked groups that name the item with access 2, 1 and 2, the mark goes 2, 1
    // and stays 1: full access through one group outweighs read-only through another.
    const slots::Slot file = o.document->workingFile;
    uint8_t mark = 0;
    for (size_t g = 0; g < o.keys[kGroupsList].size(); ++g) {
        if (!Marked(o, kGroupsList, g)) continue;
        const GroupListState s = ReadGroupState(file, level, item, o.keys[kGroupsList][g]);
        if (!s.hasList) return 1;
        if (s.named && mark != 1) mark = s.access;
    }
    return mark;
}

// Reads the marks of the groups list as they stand in memory, not the saved memberships, so those
// marks must be set first. That is also what lets an unsaved change to a group show its effect at
// once.
void MarkItemsFromGroups(AccessOverview* o) {
    for (const int list : {int(kLayoutsList), int(kFieldsList)})
        for (size_t row = 0; row < o->keys[size_t(list)].size(); ++row)
            o->marks[size_t(list)][row] =
                MarkFromGroups(*o, kLevels[list], o->keys[size_t(list)][row]);
}

// Marks a password when the file has no groups, when it has full access, or when at least one
// marked group has it as a member; the search stops at the first such group. If groups exist but
// none is marked, just the full access passwords remain marked.
void MarkMembersOfGroups(AccessOverview* o) {
    const slots::Slot file = o->document->workingFile;
    const bool noGroups = o->keys[kGroupsList].empty();
    for (size_t p = 0; p < o->keys[kPasswordsList].size(); ++p) {
        bool member = noGroups || o->fullAccess[p];
        for (size_t g = 0; g < o->keys[kGroupsList].size() && !member; ++g)
            member = Marked(*o, kGroupsList, g) &&
                     IsMember(file, o->keys[kPasswordsList][p], o->keys[kGroupsList][g]);
        o->marks[kPasswordsList][p] = member ? 1 : 0;
    }
}

// Reads each item's own list for this one group: no list means accessible (1), a list naming the
// group gives the stored access, and a list without it gives 0.
void MarkForGroup(AccessOverview* o, const EntryKey& group) {
    const slots::Slot file = o->document->workingFile;
    for (const int list : {int(kPasswordsList), int(kLayoutsList), int(kFieldsList)})
        for (size_t row = 0; row < o->keys[size_t(list)].size(); ++row) {
            const GroupListState s =
                ReadGroupState(file, kLevels[list], o->keys[size_t(list)][row], group);
            uint8_t mark = !s.hasList ? 1 : s.named ? s.access : 0;
            // Password rows have two states, so a higher access value is cut to 1. Full access
            // overrides whatever the group lists say.
            if (list == kPasswordsList) mark = o->fullAccess[row] ? 1 : std::min<uint8_t>(mark, 1);
            o->marks[size_t(list)][row] = mark;
        }
}

void MarkForPassword(AccessOverview* o, size_t row) {
    // Full access does not depend on groups, so all four lists are filled without reading any
    // group state. OverviewMarkEditable keeps these marks fixed while such a password drives.
    if (o->fullAccess[row]) {
        for (auto& marks : o->marks) std::fill(marks.begin(), marks.end(), uint8_t(1));
        return;
    }
    const slots::Slot file = o->document->workingFile;
    const EntryKey& password = o->keys[kPasswordsList][row];
    for (size_t g = 0; g < o->keys[kGroupsList].size(); ++g)
        o->marks[kGroupsList][g] = IsMember(file, password, o->keys[kGroupsList][g]) ? 1 : 0;
    // Must come after the loop above, because the layout and field marks are worked out from the
    // group marks just set.
    MarkItemsFromGroups(o);
}

// Marks the groups that can reach the item, then the passwords in those groups, then the
// counterpart list. A group with read-only access counts as marked here, since group rows have no
// third state; SaveForItem reads the stored access again for that reason.
void MarkForItem(AccessOverview* o, int list, size_t row) {
    const slots::Slot file = o->document->workingFile;
    const EntryKey& item = o->keys[size_t(list)][row];
    for (size_t g = 0; g < o->keys[kGroupsList].size(); ++g) {
        const GroupListState s = ReadGroupState(file, kLevels[list], item, o->keys[kGroupsList][g]);
        o->marks[kGroupsList][g] = !s.hasList || s.named ? 1 : 0;
    }
    MarkMembersOfGroups(o);
    // The fields the layout shows, or the layouts that show the field.
    if (!InstalledServices<AccessOverviewServices>::Installed()) return;
    // These marks tell which fields and layouts belong together, not what access they have.
    // Without the service the function has already returned, and the counterpart list keeps the
    // zeros DriveAccessOverview gave it.
    AccessOverviewServices& layouts = InstalledServices<AccessOverviewServices>::Get();
    if (list == kLayoutsList) {
        const std::vector<EntryKey> shown = layouts.FieldsOnLayout(o->document, item);
        for (size_t f = 0; f < o->keys[kFieldsList].size(); ++f)
            o->marks[kFieldsList][f] = std::any_of(shown.begin(), shown.end(),
                                                   [&](const EntryKey& k) {
                                                       return SameEntry(k, o->keys[kFieldsList][f]);
                                                   })
                                           ? 1
                                           : 0;
    } else {
        // The service answers by layout, so a driving field needs one query for each layout in the
        // list.
        for (size_t l = 0; l < o->keys[kLayoutsList].size(); ++l) {
            const std::vector<EntryKey> shown =
                layouts.FieldsOnLayout(o->document, o->keys[kLayoutsList][l]);
            o->marks[kLayoutsList][l] =
                std::any_of(shown.begin(), shown.end(),
                            [&](const EntryKey& k) { return SameEntry(k, item); })
                    ? 1
                    : 0;
        }
    }
}

// An item without a group list that a save restricts for group g: it
// keeps every other group it had (all of them), accessible.
void ListEveryOtherGroup(const AccessOverview& o, ItemLevel level, const EntryKey& item,
                         const EntryKey& g) {
    // With groups A, B and C and B as g, this writes the placeholder and then A and C; the caller
    // then removes or writes B itself. If g is the sole group, the placeholder is all that gets
    // written here.
    const slots::Slot file = o.document->workingFile;
    PutPlaceholder(file, level, item);
    for (const EntryKey& other : o.keys[kGroupsList])
        if (!SameEntry(other, g))
            PutGroup(file, level, item, other, level == ItemLevel::kPasswords ? 0 : 1);
}

// Needs a driving group with a valid row. Each item holds its own list of groups, so saving one
// group means going through the items of each changed list and adding or removing that group
// there.
void SaveForGroup(AccessOverview* o) {
    const slots::Slot file = o->document->workingFile;
    const EntryKey& g = o->keys[kGroupsList][size_t(o->drivingRow)];
    for (const int list : {int(kPasswordsList), int(kLayoutsList), int(kFieldsList)}) {
        if (!o->changed[size_t(list)]) continue;
        const ItemLevel level = kLevels[list];
        for (size_t row = 0; row < o->keys[size_t(list)].size(); ++row) {
            const EntryKey& item = o->keys[size_t(list)][row];
            // The mark of a full access password is forced to 1 and says nothing about its group
            // list, so it must not be written back.
            if (list == kPasswordsList && o->fullAccess[row]) continue;
            const uint8_t mark = o->marks[size_t(list)][row];
            const GroupListState s = ReadGroupState(file, level, item, g);
            if (!s.hasList) {
                // Unrestricted and accessible stays so; anything else
                // needs a list, which keeps the other groups' access.
                if (mark == 1) continue;
                // Has to run before the group is removed or written below. Suppose an unrestricted
                // layout is set to read-only (2) for B: A and C are first listed with access 1,
                // then B is put in with 2. Without this step A and C would not be in the new list.
                ListEveryOtherGroup(*o, level, item, g);
            }
            if (mark == 0)
                RemoveGroup(file, level, item, g);
            else
                PutGroup(file, level, item, g, list == kPasswordsList ? 0 : mark);
        }
    }
}

// Writes just the group marks. The other lists' marks were derived from them or from what the
// layouts show, and hold nothing of their own to save. With a full access password driving, the
// groups cannot be edited, so the first test ends the save.
void SaveForItem(AccessOverview* o) {
    if (!o->changed[kGroupsList]) return;
    const slots::Slot file = o->document->workingFile;
    const ItemLevel level = kLevels[o->driving];
    const EntryKey& item = o->keys[size_t(o->driving)][size_t(o->drivingRow)];
    // Written before the groups so that the item is handled as restricted even when no group is
    // marked and the loop only removes entries.
    PutPlaceholder(file, level, item);
    for (size_t g = 0; g < o->keys[kGroupsList].size(); ++g) {
        const EntryKey& group = o->keys[kGroupsList][g];
        if (!Marked(*o, kGroupsList, g)) {
            RemoveGroup(file, level, item, group);
            continue;
        }
        // A group with read-only access keeps it.
        const GroupListState s = ReadGroupState(file, level, item, group);
        // A group mark is 0 or 1 and cannot carry read-only access, so the stored state is
        // consulted: a named group with access 2 is written back as 2, any other marked group as
        // 1.
        PutGroup(file, level, item, group, s.named && s.access == 2 ? 2 : 1);
    }
}

}  // namespace

// Fills the lists from the document's working file, discarding what the overview held before. No
// row drives yet, so after loading the marks are 0 except those of full access passwords.
void LoadAccessOverview(DocumentRecord* d, AccessOverview* o) {
    *o = AccessOverview{};
    o->document = d;
    const slots::Slot file = d->workingFile;
    for (const EntryKey& group : LevelEntries(file, ItemLevel::kGroups)) {
        Name name{};
        ReadGroupName(file, group, name.data());
        AddRow(o, kGroupsList, group, name);
    }
    for (const EntryKey& password : LevelEntries(file, ItemLevel::kPasswords)) {
        Name label{};
        ReadPasswordLabel(file, password, label.data());
        AddRow(o, kPasswordsList, password, label);
        // Pushed together with the password's row, so fullAccess shares its index with the
        // password list. The other lists have no such entry.
        o->fullAccess.push_back((EntryPrivilegeBits(file, password) & kPrivilegeFullAccess) != 0);
    }
    const int32_t layouts = CountLayouts(file);
    for (int32_t position = 1; position <= layouts; ++position) {
        std::array<uint8_t, 256> key{};
        // Layouts are read by position to keep their order. An answer other than the position
        // asked for ends the walk; an empty key is merely skipped, so a row number need not equal
        // position minus one.
        if (LayoutAtPosition(file, position, key.data()) != position) break;
        const EntryKey layout = EntryFromReturnedKey(key.data());
        if (layout[0] == 0) continue;
        AddRow(o, kLayoutsList, layout,
               ReadName(file, EntryPath(ItemLevel::kLayouts, layout, catalog::layout::kName)));
    }
    for (const EntryKey& field : LevelEntries(file, ItemLevel::kFields))
        AddRow(o, kFieldsList, field,
               ReadName(file, EntryPath(ItemLevel::kFields, field, catalog::field::kName)));
    for (size_t p = 0; p < o->fullAccess.size(); ++p)
        if (o->fullAccess[p]) o->marks[kPasswordsList][p] = 1;
}

// Makes one row the driving one and rebuilds the marks from the file. The row must exist in its
// list, as it is not checked here. Unsaved marks are dropped, which is why callers settle changes
// first and why Revert simply drives the same row again.
void DriveAccessOverview(AccessOverview* o, int list, int32_t row) {
    // The helpers set just the lists linked to the driving row, so old marks have to be cleared
    // first or they would remain in the others.
    for (auto& marks : o->marks) std::fill(marks.begin(), marks.end(), uint8_t(0));
    o->changed = {};
    o->driving = list;
    o->drivingRow = row;
    const size_t r = size_t(row);
    switch (list) {
        case kGroupsList:
            MarkForGroup(o, o->keys[kGroupsList][r]);
            break;
        case kPasswordsList:
            MarkForPassword(o, r);
            break;
        case kLayoutsList:
        case kFieldsList:
            MarkForItem(o, list, r);
            break;
        default:
            // An unknown list leaves nothing driving: no mark can be edited, and the row number is
            // not used below.
            o->driving = -1;
            o->drivingRow = -1;
            break;
    }
    for (size_t p = 0; p < o->fullAccess.size(); ++p)
        if (o->fullAccess[p]) o->marks[kPasswordsList][p] = 1;
    // Comes last because the helpers do not mark the driving row in its own list. The test keeps
    // an invalid list or row from being used as an index.
    if (o->driving >= 0) o->marks[size_t(list)][r] = 1;
}

// A driving group lets the other three lists change; a driving password, layout or field lets only
// the groups change. With a field driving, for example, the layout and password marks are fixed.
// Full access passwords are fixed in either role.
bool OverviewMarkEditable(const AccessOverview& o, int list, int32_t row) {
    if (o.driving < 0 || list == o.driving) return false;
    if (list == kPasswordsList && o.fullAccess[size_t(row)]) return false;
    if (o.driving == kPasswordsList && o.fullAccess[size_t(o.drivingRow)]) return false;
    return o.driving == kGroupsList ? true : list == kGroupsList;
}

// Ignores rows that may not change and limits the value to the list's states: 2 stays 2 for a
// layout but becomes 1 for a group. The list counts as changed from then on, even if the mark is
// later set back.
void SetOverviewMark(AccessOverview* o, int list, int32_t row, uint8_t mark) {
    if (!OverviewMarkEditable(*o, list, row)) return;
    const uint8_t most = list == kLayoutsList || list == kFieldsList ? 2 : 1;
    o->marks[size_t(list)][size_t(row)] = std::min(mark, most);
    o->changed[size_t(list)] = true;
    if (list != kGroupsList) return;
    // Only a driving password, layout or field gets this far with the groups list. A password
    // shows what its groups open, so the items are marked anew; a layout or field shows who
    // reaches it, so the passwords are.
    if (o->driving == kPasswordsList)
        MarkItemsFromGroups(o);
    else
        MarkMembersOfGroups(o);
}

bool OverviewChanged(const AccessOverview& o) {
    return std::any_of(o.changed.begin(), o.changed.end(), [](bool c) { return c; });
}

// Saves in the direction of the driving list; with nothing driving (-1) neither branch runs. The
// marks stay as they are, and the changed flags are cleared so the dialog offers Done again.
void SaveAccessOverview(AccessOverview* o) {
    if (o->driving == kGroupsList)
        SaveForGroup(o);
    else if (o->driving > kGroupsList)
        SaveForItem(o);
    o->changed = {};
    AccessDefinitionsWritten(o->document);
}

namespace {

// Dialog 26318's items.
enum : int16_t {
    kSave = 1,
    kDone = 2,
    kRevert = 20,
    kLockedIcon = 18,
    kLockedText = 19,
};
// In list order: the position of an item in this array is its list number, so a hit on item 8, at
// position 2, means the layouts list. RunOverview depends on this.
constexpr int16_t kListItems[kOverviewLists] = {4, 6, 8, 10};
// The lock icons between groups and passwords, passwords and layouts,
// layouts and fields.
constexpr int16_t kLockIcons[3] = {13, 14, 15};
constexpr int16_t kSaveQuestion = 3500;
constexpr int16_t kMarkBitmap = 540;

// What one run of the dialog owns. The controls start out null and are filled in as they are
// created, so AccessOverviewDialog can clean up after an opening that stopped halfway.
struct OverviewRun {
    AccessOverview o;
    DialogPtr dialog = nullptr;
    std::array<ListHandle, kOverviewLists> lists{};
};

// The marks and which rows may change, as the lists show them.
void ShowMarks(OverviewRun& r) {
    for (size_t l = 0; l < kOverviewLists; ++l) {
        ListHandle list = r.lists[l];
        for (size_t row = 0; row < r.o.marks[l].size(); ++row) {
            SetListRowFlag(list, int32_t(row), shell::kRowCheckState, r.o.marks[l][row]);
            SetListRowFlag(list, int32_t(row), shell::kRowCheckFixed,
                           !OverviewMarkEditable(r.o, int(l), int32_t(row)));
        }
        DrawListFocus(list);
    }
}

void ShowLocks(const OverviewRun& r) {
    for (size_t i = 0; i < 3; ++i) {
        // With a password driving the first link is open; with a layout
        // the second; with a field the third.
        const bool hidden = r.o.driving <= kGroupsList || size_t(r.o.driving) == i + 1;
        if (hidden)
            HideDialogItem(kLockIcons[i]);
        else
            ShowDialogItem(kLockIcons[i]);
    }
    for (const int16_t item : {kLockedIcon, kLockedText}) {
        // Unlike the icons, the locked note is hidden only for a driving group; it also shows when
        // nothing drives.
        if (r.o.driving == kGroupsList)
            HideDialogItem(item);
        else
            ShowDialogItem(item);
    }
}

// Called before each wait for a hit, so the buttons follow the changed flags. The default button
// moves with them: Save while something is unsaved, Done otherwise.
void Enable(const OverviewRun& r) {
    const bool changed = OverviewChanged(r.o);
    SetItemEnabled(kSave, changed);
    SetItemEnabled(kRevert, changed);
    SetDefaultButton(changed ? kSave : kDone);
}

// Keeps a single selection across the four lists: the driving row in its own list, and row -1 with
// a count of 0 in the others.
void SelectDriving(OverviewRun& r) {
    for (size_t l = 0; l < kOverviewLists; ++l)
        SelectListRow(r.lists[l], int(l) == r.o.driving ? r.o.drivingRow : -1,
                      int(l) == r.o.driving ? 1 : 0);
}

void Drive(OverviewRun& r, int list, int32_t row) {
    // The overview must be rebuilt first, since the three calls after it display its driving row
    // and marks.
    DriveAccessOverview(&r.o, list, row);
    SelectDriving(r);
    ShowLocks(r);
    ShowMarks(r);
}

// The marks the user cycled since the lists were last shown.
void TakeCycledMarks(OverviewRun& r) {
    bool any = false;
    for (size_t l = 0; l < kOverviewLists; ++l)
        for (size_t row = 0; row < r.o.marks[l].size(); ++row) {
            // The list control cycles its own check state on a click, so a difference from the
            // overview's mark is how a click is noticed.
            const auto shown =
                uint8_t(GetListRowFlag(r.lists[l], int32_t(row), shell::kRowCheckState));
            if (shown == r.o.marks[l][row]) continue;
            // A changed group mark can recompute marks in later lists, whose rows then differ from
            // the display without a click. SetOverviewMark refuses those, as derived lists are not
            // editable, and the ShowMarks at the end brings the display up to date.
            SetOverviewMark(&r.o, int(l), int32_t(row), shown);
            any = true;
        }
    if (any) ShowMarks(r);
}

// Asks whether to save the changes first: false for Cancel.
bool SettleChanges(OverviewRun& r) {
    if (!OverviewChanged(r.o)) return true;
    switch (ConfirmByCode(kSaveQuestion)) {
        case kSaveFirst:
            PushCursor(kWatchKind);
            SaveAccessOverview(&r.o);
            PopCursor();
            return true;
        case kSaveDiscard:
            // The changed flags stay set here. Both callers discard the changes themselves:
            // OnListHit drives another row, and Done ends the run.
            return true;
        default:
            return false;
    }
}

void OnListHit(OverviewRun& r, int list) {
    // Comes before anything else so that a mark just clicked counts as a change when SettleChanges
    // decides whether to ask.
    TakeCycledMarks(r);
    // A click on a mark changes the mark only; the driving row stays.
    if (shell::ListLastAction == shell::kListCheckCycled) {
        SelectDriving(r);
        return;
    }
    int32_t row = -1;
    // No selection, or the row that already drives, needs no work; driving it again would throw
    // away unsaved marks.
    if (!GetListSelection(r.lists[size_t(list)], &row) ||
        (list == r.o.driving && row == r.o.drivingRow))
        return;
    if (!SettleChanges(r)) {
        // After Cancel the click has already moved the selection, so it is put back on the row
        // that still drives.
        SelectDriving(r);
        ShowMarks(r);
        return;
    }
    Drive(r, list, row);
}

// Returns false if the dialog or one of the lists cannot be made. Whatever was created until then
// stays in r, and the caller disposes of it.
bool OpenOverview(OverviewRun& r) {
    r.dialog = OpenAccessDialog(r.o.document, kAccessOverviewDialog);
    if (!r.dialog) return false;
    for (size_t l = 0; l < kOverviewLists; ++l) {
        ListHandle list = NewAccessList(r.dialog, kListItems[l], shell::kListCheckColumn);
        if (!list) return false;
        r.lists[l] = list;
        // Layouts and fields cycle through three states (0, 1 and 2), groups and passwords through
        // two, matching the limits in SetOverviewMark.
        SetListCheckStates(list, kMarkBitmap, l >= kLayoutsList ? 3 : 2);
        for (size_t row = 0; row < r.o.names[l].size(); ++row)
            if (AddListRows(list, int32_t(row), 1))
                SetListCell(list, int32_t(row), r.o.names[l][row].data());
    }
    // The rows must exist before their marks can be set, and all this is done before the dialog is
    // shown so that it appears complete.
    ShowLocks(r);
    ShowMarks(r);
    SelectDriving(r);
    ShowDialog(r.dialog);
    return true;
}

void RunOverview(OverviewRun& r) {
    for (;;) {
        Enable(r);
        int16_t hit = 0;
        ModalDialog(r.dialog, &hit);
        const int16_t* list = std::find(std::begin(kListItems), std::end(kListItems), hit);
        if (list != std::end(kListItems)) {
            OnListHit(r, int(list - kListItems));
            continue;
        }
        switch (hit) {
            case kSave:
                PushCursor(kWatchKind);
                SaveAccessOverview(&r.o);
                PopCursor();
                break;
            case kRevert:
                // Reads the driving row's marks from the file again, which drops the changes since
                // the last save.
                Drive(r, r.o.driving, r.o.drivingRow);
                break;
            case kDone:
                if (SettleChanges(r)) return;
                break;
            default:
                break;
        }
    }
}

// Finds the row of a length-prefixed key, or -1 for a null or unknown key. The copy takes the
// length byte and its characters but no more than an EntryKey holds.
int32_t RowOf(const AccessOverview& o, int list, const uint8_t* key) {
    if (!key) return -1;
    EntryKey k{};
    std::copy_n(key, std::min<size_t>(1u + key[0], k.size()), k.begin());
    for (size_t row = 0; row < o.keys[size_t(list)].size(); ++row)
        if (SameEntry(o.keys[size_t(list)][row], k)) return int32_t(row);
    return -1;
}

}  // namespace

void AccessOverviewDialog(DocumentRecord* d, int16_t mode, const uint8_t* key, int16_t) {
    LogCall("AccessOverviewDialog");
    // Noted before waiting for the guests, because the answer is handed to AcquireDefinitionAccess
    // once the dialog is done.
    const bool single = HasDefinitionAccess(d);
    if (!WaitForGuestsToClose(d)) return;
    {
        WorkSlot level;
        // A file without a password level gets its empty passwords before the lists are loaded, so
        // the overview shows them. The block ends the life of the work slot before loading begins.
        if (!SlotFindLevel(d->workingFile, ItemLevelPath(ItemLevel::kPasswords).data(), level.slot))
            GiveEmptyPasswords(d->workingFile);
    }
    OverviewRun r;
    LoadAccessOverview(d, &r.o);
    const int given = mode == kOverviewGroup ? kGroupsList : kPasswordsList;
    const int32_t row = mode == kOverviewNone ? -1 : RowOf(r.o, given, key);
    // DriveAccessOverview does not check the row, so an entry that was not found opens the dialog
    // with nothing driving.
    if (row >= 0) DriveAccessOverview(&r.o, given, row);
    if (OpenOverview(r)) RunOverview(r);
    for (ListHandle& list : r.lists) DisposeListControl(&list);
    if (r.dialog) DisposeDialog(&r.dialog);
    // Runs after the dialog is gone, whether or not something was saved or the dialog could be
    // opened at all.
    if (InstalledServices<AccessOverviewServices>::Installed())
        InstalledServices<AccessOverviewServices>::Get().ApplyLayoutAccess(d, 1);
    AcquireDefinitionAccess(d, single);
}
