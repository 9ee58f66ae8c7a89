// The entries and group lists the access dialogs read and write.
#include "app/files/group_lists.h"

#include <algorithm>
#include <span>

#include "app/files/host_checks.h"
#include "app/files/level_transfer.h"
#include "app/files/record_services.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/work_slot.h"
#include "app/support/dialog_items.h"
#include "app/support/errors.h"
#include "engine/records.h"

namespace {

namespace pv = catalog::privileges;

// The view points into the key's own bytes, so the key must outlive it. An empty key gives an
// empty view.
std::span<const uint8_t> Component(const EntryKey& key) {
    return std::span<const uint8_t>(key.data() + 1, key[0]);
}

KeyPath GroupListPath(ItemLevel level, const EntryKey& entry) {
    return EntryPath(level, entry, pv::kGroupList);
}

}  // namespace

// A level outside the four cases gets an empty path.
KeyPath ItemLevelPath(ItemLevel level) {
    switch (level) {
        case ItemLevel::kPasswords:
            return KeyPath{catalog::top::kPrivileges, pv::kPasswords, pv::kEntries};
        case ItemLevel::kGroups:
            return KeyPath{catalog::top::kPrivileges, pv::kGroups, pv::kEntries};
        case ItemLevel::kLayouts:
            return KeyPath{catalog::top::kLayouts, catalog::kind::kItems};
        case ItemLevel::kFields:
            return KeyPath{catalog::top::kFields, catalog::fields::kDefinitions};
    }
    return KeyPath{};
}

// The returned key is a path: its total length, then the first segment's length and bytes. {3, 2,
// 0, 7} becomes the entry {2, 0, 7}. A segment that is empty or too long for an EntryKey is not
// cut short but answered as an empty key, which callers test by its zero length.
EntryKey EntryFromReturnedKey(const uint8_t* returned) {
    EntryKey key{};
    if (returned[0] < 2 || returned[1] == 0 || returned[1] >= key.size()) return key;
    key[0] = returned[1];
    std::copy_n(returned + 2, key[0], key.begin() + 1);
    return key;
}

std::vector<EntryKey> LevelEntries(slots::Slot file, ItemLevel level) {
    std::vector<EntryKey> keys;
    WorkSlot walk;
    if (!SlotFindLevel(file, ItemLevelPath(level).data(), walk.slot)) return keys;
    std::array<uint8_t, kReturnedKeyRoom + 1> key{};
    while (SlotNextKey(walk.slot, key.data())) {
        const EntryKey entry = EntryFromReturnedKey(key.data());
        // An empty entry here means the key could not be held, so it is left out of the result.
        if (entry[0] != 0) keys.push_back(entry);
    }
    return keys;
}

// A tail of 0 means no tail: the path then ends at the entry itself, as ReadGroupName needs it.
KeyPath EntryPath(ItemLevel level, const EntryKey& entry, uint8_t tail) {
    KeyPath path = ItemLevelPath(level);
    path.Add(Component(entry));
    if (tail != 0) path.Add(tail);
    return path;
}

// Only the length and the bytes it covers count. {1, 7, 0} and {1, 7, 9} are the same entry,
// whatever lies behind the used part.
bool SameEntry(const EntryKey& a, const EntryKey& b) {
    return a[0] == b[0] && std::equal(a.begin() + 1, a.begin() + 1 + a[0], b.begin() + 1);
}

// Tells apart an item with no list, a list that lacks the group, and a listed group with its
// access. Each early return leaves the later fields at their defaults.
GroupListState ReadGroupState(slots::Slot file, ItemLevel level, const EntryKey& entry,
                              const EntryKey& group) {
    GroupListState state;
    WorkSlot list;
    state.hasList = SlotFindLevel(file, GroupListPath(level, entry).data(), list.slot);
    if (!state.hasList) return state;
    std::array<uint8_t, 4> value{};
    uint16_t length = 0;
    const KeyPath key = KeyPath{}.Add(Component(group));
    state.named = SlotKeyExists(list.slot, key.data());
    if (!state.named) return state;
    state.access = 1;
    // Only a one-byte value of 2 reads as 2. The empty value PutGroup stores for access 0, or a
    // stored 1, both read as 1.
    if (SlotGetSized(list.slot, key.data(), value, &length) && length == 1 && value[0] == 2)
        state.access = 2;
    return state;
}

std::vector<EntryKey> ListedGroups(slots::Slot file, ItemLevel level, const EntryKey& entry) {
    std::vector<EntryKey> groups;
    WorkSlot list;
    if (!SlotFindLevel(file, GroupListPath(level, entry).data(), list.slot)) return groups;
    std::array<uint8_t, kReturnedKeyRoom + 1> key{};
    while (SlotNextKey(list.slot, key.data())) {
        const EntryKey group = EntryFromReturnedKey(key.data());
        // The placeholder only keeps the list in being, so it is not reported as a group.
        const bool placeholder = group[0] == 1 && group[1] == pv::kListPlaceholder;
        if (group[0] != 0 && !placeholder) groups.push_back(group);
    }
    return groups;
}

bool PutGroup(slots::Slot file, ItemLevel level, const EntryKey& entry, const EntryKey& group,
              uint8_t access) {
    KeyPath path = GroupListPath(level, entry);
    path.Add(Component(group));
    if (!path.ok()) return false;
    const uint8_t value[1] = {access};
    // Access 0 still writes the key, with an empty value: the group stays listed. Taking it off
    // the list is RemoveGroup's work.
    return SlotPutSized(file, path.data(),
                        access == 0 ? std::span<const uint8_t>() : std::span<const uint8_t>(value));
}

void RemoveGroup(slots::Slot file, ItemLevel level, const EntryKey& entry, const EntryKey& group) {
    KeyPath path = GroupListPath(level, entry);
    path.Add(Component(group));
    // Without this check, removing a group from an item that has no list would put a placeholder
    // there and so start one.
    if (!path.ok() || !SlotKeyExists(file, path.data())) return;
    // The list must not go with its last group: an item without a list
    // would be open to every group.
    PutPlaceholder(file, level, entry);
    SlotDelete(file, path.data());
}

bool PutPlaceholder(slots::Slot file, ItemLevel level, const EntryKey& entry) {
    KeyPath path = GroupListPath(level, entry);
    path.Add(pv::kListPlaceholder);
    return path.ok() && SlotPutSized(file, path.data(), {});
}

// Unlike RemoveGroup this leaves no placeholder, so ReadGroupState then finds no list.
void RemoveGroupList(slots::Slot file, ItemLevel level, const EntryKey& entry) {
    const KeyPath path = GroupListPath(level, entry);
    if (path.ok()) SlotDelete(file, path.data());
}

// The caller's buffer needs 32 bytes: a length byte and up to 31 characters. The name is emptied
// first, so a failed read leaves an empty string.
bool ReadGroupName(slots::Slot file, const EntryKey& group, uint8_t* name) {
    name[0] = 0;
    std::array<uint8_t, 256> value{};
    const KeyPath path = EntryPath(ItemLevel::kGroups, group);
    if (!path.ok() || !SlotGet(file, path.data(), value.data())) return false;
    name[0] = std::min<uint8_t>(value[0], 31);
    std::copy_n(value.begin() + 1, name[0], name + 1);
    return true;
}

void AccessDefinitionsWritten(DocumentRecord* d) {
    if (d->databaseFile != d->workingFile)
        CopyLevelAcrossSlots(d->workingFile, d->databaseFile,
                             KeyPath{catalog::top::kPrivileges}.data());
    // On disk at once: a program stopped in a dialog leaves the file with
    // the definitions made so far.
    const slots::FileSlot file = SlotEntry(d->workingFile);
    if (file.kind != slots::SlotKind::kFree && file.kind != slots::SlotKind::kGuest)
        LocalFlushFile(file.handle);
    // Guests already connected get their privileges read again from the working file; one whose
    // password record is gone loses its admission.
    sharing::RefreshAdmissions(d);
    // The fields' access bytes follow the new lists and password at once,
    // not at the next open.
    RecordLayer().PrivilegesChanged(d);
}

DialogPtr OpenAccessDialog(DocumentRecord* d, int16_t templateId) {
    std::array<uint8_t, 256> name{};
    GetFileDisplayName(&d->spec, name.data());
    // The file's name is set before the dialog opens, ready for the ^0 in its text.
    ParamText(name.data(), nullptr, nullptr, nullptr);
    return OpenDialog(templateId, 0);
}

ListHandle NewAccessList(DialogPtr dialog, int16_t item, uint16_t style) {
    ListHandle list =
        NewListControl(dialog, nullptr, item, -1, -1, 0, shell::kListVerticalBar, false);
    if (!list) return nullptr;
    list->style = uint16_t(shell::kListStoredRows | style);
    InstallUserItem(item, list);
    return list;
}

int32_t SelectedRow(ListHandle list) {
    int32_t row = -1;
    // The row counts only when the call reports a selection; otherwise the answer is -1.
    return GetListSelection(list, &row) ? row : -1;
}
