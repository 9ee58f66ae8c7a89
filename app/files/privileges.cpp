// The current password's privilege record and groups.
#include "app/files/privileges.h"

#include <algorithm>
#include <span>

#include "app/files/access_privileges.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/slots.h"
#include "app/slots/work_slot.h"
#include "app/support/memory_calls.h"
#include "engine/key_path.h"

namespace {

namespace pv = catalog::privileges;

constexpr KeyPath kGroupNames{catalog::top::kPrivileges, pv::kGroups, pv::kEntries};

// A returned key {n + 1, n, key} as its key bytes.
PrivilegeKey KeyBytes(const uint8_t* returned) {
    // For example {4, 3, a, b, c} gives the three bytes a, b, c, starting at offset 2.
    return PrivilegeKey(returned + 2, returned + 2 + returned[1]);
}

// Every key of the level the slot stands in, in key order.
std::vector<PrivilegeKey> LevelKeys(slots::Slot level) {
    std::vector<PrivilegeKey> keys;
    // The empty key starts the walk at the level's first key; after that the key just returned is
    // the place from which the next is sought.
    uint8_t key[kReturnedKeyRoom + 1] = {};
    while (SlotNextKey(level, key)) keys.push_back(KeyBytes(key));
    return keys;
}

}  // namespace

// `keys` counts only with kRestricted. It is cleared first, so the other answers leave it empty.
PrivilegeAnswer LookupPrivilegeRecord(DocumentRecord* d, std::vector<PrivilegeKey>* keys) {
    keys->clear();
    // The whole file (also every user of a file without passwords).
    if (d->privileges & kPrivilegeFullAccess) return PrivilegeAnswer::kEverything;
    WorkSlot list;
    bool found = false;
    // A guest reads its entry on its host; a local file's second slot holds
    // the privileges copied from the file.
    const slots::Slot file = SlotEntry(d->workingFile).kind == slots::SlotKind::kGuest
                                 ? d->workingFile
                                 : d->databaseFile;
    const bool listed = FindCurrentPasswordEntry(file, list.slot, CurrentPrivilegeSet(d), &found);
    // `found` must be tested before `listed`: a missing entry and an entry without a group list
    // both come back unlisted, yet they mean opposite things.
    if (!found) return PrivilegeAnswer::kNotFound;
    // A password without a group list is in every group.
    if (!listed) return PrivilegeAnswer::kEverything;
    // The placeholder is not a group. A list that holds nothing else gives kRestricted with no
    // keys, which is a password in no group.
    for (PrivilegeKey& group : LevelKeys(list.slot))
        if (group != PrivilegeKey{pv::kListPlaceholder}) keys->push_back(std::move(group));
    return PrivilegeAnswer::kRestricted;
}

// Gives the same answers for a named entry, whatever privileges the current user has.
PrivilegeAnswer LookupEntryGroups(slots::Slot file, const uint8_t* entryKey,
                                  std::vector<PrivilegeKey>* keys) {
    keys->clear();
    KeyPath entry{catalog::top::kPrivileges, pv::kPasswords, pv::kEntries};
    entry.Add(std::span<const uint8_t>(entryKey + 1, entryKey[0]));
    KeyPath record = entry;
    record.Add(pv::kPasswordRecord);
    // The password record decides whether the entry exists. A missing group list could not, since
    // it stands for every group.
    if (entryKey[0] == 0 || !record.ok() || !SlotKeyExists(file, record.data()))
        return PrivilegeAnswer::kNotFound;
    entry.Add(pv::kGroupList);
    WorkSlot list;
    if (!SlotFindLevel(file, entry.data(), list.slot)) return PrivilegeAnswer::kEverything;
    for (PrivilegeKey& group : LevelKeys(list.slot))
        if (group != PrivilegeKey{pv::kListPlaceholder}) keys->push_back(std::move(group));
    return PrivilegeAnswer::kRestricted;
}

// The widest access among the matching groups wins. If the list holds A as read-only and B as
// allowed, a user in both gets 2 from A and then returns 1 at B; a user in A alone gets 2, and one
// in neither gets 0.
uint8_t GroupListAccess(slots::Slot list, const std::vector<PrivilegeKey>& groups) {
    constexpr uint8_t kNone = 0, kAllowed = 1, kReadOnly = 2;
    uint8_t access = kNone;
    uint8_t key[kReturnedKeyRoom + 1] = {};
    uint8_t value[2] = {};
    uint16_t length = 0;
    while (SlotNextSized(list, key, value, &length)) {
        const PrivilegeKey entry(key + 2, key + 2 + key[1]);
        if (std::find(groups.begin(), groups.end(), entry) == groups.end()) continue;
        // An entry with no value counts as allowed, and nothing further can widen that.
        if (length == 0 || (length == 1 && value[0] == kAllowed)) return kAllowed;
        // A value that is neither known form refuses access at once, even after an earlier
        // read-only match.
        if (length != 1 || value[0] != kReadOnly) return kNone;
        access = value[0];
    }
    return access;
}

// The caller owns the handle. It is empty when there are no names and null when it could not be
// allocated.
Handle CurrentGroupNames(DocumentRecord* d) {
    std::vector<PrivilegeKey> keys;
    const PrivilegeAnswer answer = LookupPrivilegeRecord(d, &keys);
    std::vector<uint8_t> text;
    WorkSlot level;
    if (answer != PrivilegeAnswer::kNotFound &&
        SlotFindLevel(d->databaseFile, kGroupNames.data(), level.slot)) {
        const std::vector<PrivilegeKey> groups =
            answer == PrivilegeAnswer::kEverything ? LevelKeys(level.slot) : keys;
        for (const PrivilegeKey& group : groups) {
            uint8_t name[256] = {};
            const KeyPath key{std::span<const uint8_t>(group)};
            // A key in the password's list that has no name entry is left out.
            if (!SlotGet(level.slot, key.data(), name)) continue;
            text.insert(text.end(), name + 1, name + 1 + name[0]);
            text.push_back('\r');
        }
    }
    Handle names = NewHandle(uint32_t(text.size()));
    if (names && !text.empty()) std::copy(text.begin(), text.end(), *names);
    return names;
}
