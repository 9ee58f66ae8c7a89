// Define Groups: the group names of {23}{14}{5}, what a new or deleted
// group does to every group list, and the dialog.
#include "app/files/define_groups.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "app/files/access_overview.h"
#include "app/files/define_passwords.h"
#include "app/files/hosting.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/work_slot.h"
#include "app/support/asking_alerts.h"
#include "app/support/cursors.h"
#include "app/support/dialog_items.h"
#include "app/support/dialog_manager.h"
#include "app/support/errors.h"
#include "app/support/list_control.h"
#include "app/support/resource_access.h"
#include "toolbox/strings.h"

namespace {

namespace pv = catalog::privileges;

// Keeps the named groups of a file in step with the group lists of its passwords, layouts and
// fields. Creating a group enters it in those lists, and deleting one takes it out again.
// CreateGroup, RenameGroup and DeleteGroup write to the working file and then call
// AccessDefinitionsWritten; the dialog calls them and mirrors the result in its own list. The
// dialog loop runs Enable before it waits for an item, and DoRename and DoDelete depend on that,
// because they index by the selected row without testing it. The returned code tells the caller
// whether the passwords dialog comes next.
constexpr KeyPath kGroupsBranch{catalog::top::kPrivileges, pv::kGroups};
// CreateGroup and DeleteGroup both walk this table, so a level added here is filled and cleared
// alike.
constexpr ItemLevel kListHolders[] = {ItemLevel::kPasswords, ItemLevel::kLayouts,
                                      ItemLevel::kFields};

// Dialog 7629's items.
enum : int16_t {
    kCreate = 1,
    kDone = 2,
    kRename = 3,
    kDelete = 4,
    kAccess = 5,
    kList = 6,
    kName = 8,
    kPasswords = 9,
};
constexpr int16_t kWordsList = 11, kGroupWord = 16;

using Name = std::array<uint8_t, 32>;

Name Cut(const uint8_t* text) {
    Name n{};
    n[0] = std::min(text[0], kGroupNameMax);
    std::copy_n(text + 1, n[0], n.begin() + 1);
    return n;
}

// The name is stored without its length byte: "Sales" is written as five bytes, with the size
// carried by the span.
bool PutName(slots::Slot file, const EntryKey& group, const uint8_t* name) {
    const Name cut = Cut(name);
    const KeyPath path = EntryPath(ItemLevel::kGroups, group);
    return path.ok() && SlotPutSized(file, path.data(), std::span(cut.data() + 1, cut[0]));
}

}  // namespace

bool CreateGroup(DocumentRecord* d, const uint8_t* name, EntryKey* group) {
    const slots::Slot file = d->workingFile;
    *group = EntryKey{};
    WorkSlot branch;
    if (!SlotFindLevel(file, kGroupsBranch.data(), branch.slot)) {
        KeyPath level = ItemLevelPath(ItemLevel::kGroups);
        SlotPutKey(file, level.EndEmpty().data());
        if (!SlotFindLevel(file, kGroupsBranch.data(), branch.slot)) return false;
    }
    // Read before PutName writes the new entry, which would otherwise count as an existing group.
    const bool first = LevelEntries(file, ItemLevel::kGroups).empty();
    std::array<uint8_t, 256> serial{};
    NextSerialNumber(branch.slot, serial.data());
    // The serial number is a counted string holding a counted key: {2, 1, 5} carries the key {1,
    // 5}. An empty key, two lengths that disagree, or a key too long for EntryKey is refused
    // before the copy.
    if (serial[0] < 2 || serial[1] + 1u != serial[0] || serial[1] >= group->size()) return false;
    std::copy_n(serial.begin() + 1, 1u + serial[1], group->begin());
    if (!PutName(file, *group, name)) return false;
    // The first group has every password; every group may use every
    // layout and field there is now.
    for (const ItemLevel level : kListHolders) {
        // With groups already there, passwords are skipped, so no existing password gains the new
        // group by itself.
        if (level == ItemLevel::kPasswords && !first) continue;
        for (const EntryKey& item : LevelEntries(file, level))
            PutGroup(file, level, item, *group, 0);
    }
    AccessDefinitionsWritten(d);
    return true;
}

bool RenameGroup(DocumentRecord* d, const EntryKey& group, const uint8_t* name) {
    const bool ok = PutName(d->workingFile, group, name);
    AccessDefinitionsWritten(d);
    return ok;
}

void DeleteGroup(DocumentRecord* d, const EntryKey& group) {
    const slots::Slot file = d->workingFile;
    // The group is deleted before the remaining ones are counted, so deleting the sole group makes
    // last true.
    SlotDelete(file, EntryPath(ItemLevel::kGroups, group).data());
    // Without groups every item is unrestricted again.
    const bool last = LevelEntries(file, ItemLevel::kGroups).empty();
    for (const ItemLevel level : kListHolders)
        for (const EntryKey& item : LevelEntries(file, level)) {
            if (last)
                RemoveGroupList(file, level, item);
            else
                RemoveGroup(file, level, item, group);
        }
    AccessDefinitionsWritten(d);
}

namespace {

// Row i of the list control, rows[i] and names[i] describe the same group, so additions and
// removals must touch the three together. A selected of -1 means no row.
struct GroupsRun {
    DocumentRecord* d = nullptr;
    DialogPtr dialog = nullptr;
    ListHandle list = nullptr;
    std::vector<EntryKey> rows;
    std::vector<Name> names;
    int32_t selected = -1;
};

Name ItemName() {
    std::array<uint8_t, 256> text{};
    GetItemText(kName, text.data());
    return Cut(text.data());
}

// The last argument stays true, so accents count in both modes and just the case is optional.
bool Same(const Name& a, const Name& b, bool caseSensitive) {
    return EqualString(a.data(), b.data(), caseSensitive, true);
}

void AddRow(GroupsRun& r, const EntryKey& group) {
    Name name{};
    ReportFileAlert(ReadGroupName(r.d->workingFile, group, name.data()), r.d->workingFile);
    const int32_t row = int32_t(r.rows.size());
    // If the list takes no row, neither vector grows, which keeps the indexes aligned.
    if (!AddListRows(r.list, row, 1)) return;
    SetListCell(r.list, row, name.data());
    r.rows.push_back(group);
    r.names.push_back(name);
}

// Row -1 clears both the selection and the name field; another row must be a valid index into
// names.
void Select(GroupsRun& r, int32_t row) {
    static const uint8_t kEmpty[1] = {0};
    SelectListRow(r.list, row, row >= 0 ? 1 : 0);
    ScrollListToSelection(r.list);
    r.selected = row;
    SetItemText(kName, row >= 0 ? r.names[size_t(row)].data() : kEmpty);
}

void Enable(GroupsRun& r) {
    const Name name = ItemName();
    // Emptying the name field drops the selection, so Rename and Delete go off with it.
    if (name[0] == 0 && r.selected >= 0) {
        SelectListRow(r.list, -1, 0);
        r.selected = -1;
    }
    bool unique = true;
    for (const Name& n : r.names) unique = unique && !Same(n, name, false);
    const bool selected = r.selected >= 0;
    const Name* current = selected ? &r.names[size_t(r.selected)] : nullptr;
    const bool create = name[0] != 0 && unique;
    // With "Sales" selected, typing "sales" is not unique but matches the current row without
    // case, so Rename is allowed and Create is not. Typing another row's name allows neither.
    const bool rename = selected && name[0] != 0 && !Same(name, *current, true) &&
                        (unique || Same(name, *current, false));
    const bool remove = selected && Same(name, *current, true);
    SetItemEnabled(kCreate, create);
    SetItemEnabled(kRename, rename);
    SetItemEnabled(kDelete, remove);
    // An untouched selected name makes Access the default rather than Delete. A typed name that
    // allows no action still keeps Create as the default instead of Done.
    SetDefaultButton(create         ? kCreate
                     : rename       ? kRename
                     : remove       ? kAccess
                     : name[0] != 0 ? kCreate
                                    : kDone);
}

void DoCreate(GroupsRun& r) {
    const Name name = ItemName();
    EntryKey group{};
    if (!CreateGroup(r.d, name.data(), &group)) {
        ReportFileAlert(false, r.d->workingFile);
        return;
    }
    // AddRow appends, so the new group is the last row, which is then selected.
    AddRow(r, group);
    DrawListFocus(r.list);
    Select(r, int32_t(r.rows.size()) - 1);
}

void DoRename(GroupsRun& r) {
    const Name name = ItemName();
    const int32_t row = r.selected;
    if (!RenameGroup(r.d, r.rows[size_t(row)], name.data())) {
        ReportFileAlert(false, r.d->workingFile);
        return;
    }
    r.names[size_t(row)] = name;
    SetListCell(r.list, row, name.data());
    DrawListFocus(r.list);
    Select(r, row);
}

void DoDelete(GroupsRun& r) {
    uint8_t what[256] = {};
    GetIndexedString(what, kWordsList, kGroupWord);
    ParamText(what, nullptr, nullptr, nullptr);
    // Holding Shift skips the confirming alert.
    if (!IsShiftDown() && !AlertByCode(3452)) return;
    PushCursor(kWatchKind);
    const int32_t row = r.selected;
    // The key is copied because its row is erased before DeleteGroup needs it.
    const EntryKey group = r.rows[size_t(row)];
    DeleteListRows(r.list, row, 1);
    r.rows.erase(r.rows.begin() + row);
    r.names.erase(r.names.begin() + row);
    DrawListFocus(r.list);
    Select(r, -1);
    DeleteGroup(r.d, group);
    PopCursor();
}

// On false the dialog or list made so far stays in r, and DefineGroupsDialog disposes of it.
bool OpenGroupsDialog(GroupsRun& r) {
    r.dialog = OpenAccessDialog(r.d, kDefineGroupsDialog);
    if (!r.dialog) return false;
    SetEditItemLimit(kName, kGroupNameMax);
    r.list = NewAccessList(r.dialog, kList, 0);
    if (!r.list) return false;
    for (const EntryKey& group : LevelEntries(r.d->workingFile, ItemLevel::kGroups))
        AddRow(r, group);
    Select(r, -1);
    ShowDialog(r.dialog);
    return true;
}

int16_t RunGroupsDialog(GroupsRun& r) {
    for (;;) {
        Enable(r);
        int16_t hit = 0;
        ModalDialog(r.dialog, &hit);
        switch (hit) {
            case kList:
                Select(r, SelectedRow(r.list));
                break;
            case kCreate:
            case kRename:
            case kDelete:
                if (hit == kCreate) DoCreate(r);
                if (hit == kRename) DoRename(r);
                if (hit == kDelete) DoDelete(r);
                // After a button's action the whole name is selected, so typing replaces it.
                SelectEditText(r.dialog, kName, 0, 32767);
                break;
            case kAccess:
                if (r.selected >= 0)
                    AccessOverviewDialog(r.d, kOverviewGroup, r.rows[size_t(r.selected)].data(), 0);
                else
                    AccessOverviewDialog(r.d, kOverviewNone, nullptr, 0);
                break;
            case kPasswords:
                return kOpenDefinePasswords;
            case kDone:
                return kAccessDialogsDone;
            default:
                break;
        }
    }
}

}  // namespace

// Access is read before the wait for the guests and handed back through AcquireDefinitionAccess
// once the dialog is gone. If the wait fails, nothing is opened and the dialogs end.
int16_t DefineGroupsDialog(DocumentRecord* d) {
    // The file is kept from its guests while its groups change.
    const bool single = HasDefinitionAccess(d);
    if (!WaitForGuestsToClose(d)) return kAccessDialogsDone;
    GroupsRun r;
    r.d = d;
    int16_t next = kAccessDialogsDone;
    if (OpenGroupsDialog(r)) next = RunGroupsDialog(r);
    DisposeListControl(&r.list);
    if (r.dialog) DisposeDialog(&r.dialog);
    AcquireDefinitionAccess(d, single);
    return next;
}
