// What the access dialogs share: the entries of the passwords, groups,
// layouts and fields levels, and the group lists under them.
//
// A group list is the sub-level 14 of a password, layout or field entry:
// one key per group that has the item (a layout's or field's key carries
// the byte 1 accessible or 2 read only; no value counts as accessible),
// and perhaps the placeholder key 00, which makes the list exist while it
// names no group. An item without a list is unrestricted.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "app/files/documents.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/slots.h"
#include "app/support/dialog_manager.h"
#include "app/support/list_control.h"
#include "engine/key_path.h"

namespace catalog::privileges {
// 23/5/5/P/3: the label the lists show a password by (never its text).
inline constexpr uint8_t kPasswordLabel = 3;
}  // namespace catalog::privileges

// An entry's key (one component, length-prefixed; empty: none).
using EntryKey = std::array<uint8_t, 16>;

// The levels whose entries carry group lists, and the group names'.
enum class ItemLevel : uint8_t { kPasswords, kLayouts, kFields, kGroups };
KeyPath ItemLevelPath(ItemLevel level);

// The entry keys of the level in key order (the empty key and keys longer
// than an EntryKey holds are passed over); none when the level is missing.
std::vector<EntryKey> LevelEntries(slots::Slot file, ItemLevel level);
// The path {level}{entry}, with a tail key when tail is not 0.
KeyPath EntryPath(ItemLevel level, const EntryKey& entry, uint8_t tail = 0);
bool SameEntry(const EntryKey& a, const EntryKey& b);
EntryKey EntryFromReturnedKey(const uint8_t* returned);

// A group's place in an item's list.
struct GroupListState {
    bool hasList = false;  // the item's list exists
    bool named = false;    // the group is named in it
    uint8_t access = 0;    // named: 1 accessible, 2 read only
};
GroupListState ReadGroupState(slots::Slot file, ItemLevel level, const EntryKey& entry,
                              const EntryKey& group);
// The groups the item's list names (the placeholder is none), in key order.
std::vector<EntryKey> ListedGroups(slots::Slot file, ItemLevel level, const EntryKey& entry);
// The group put in the item's list (access 0: a key without a value), the
// list made when missing; the group taken out of it (the list kept, with
// the placeholder); the placeholder put; the whole list removed.
bool PutGroup(slots::Slot file, ItemLevel level, const EntryKey& entry, const EntryKey& group,
              uint8_t access);
void RemoveGroup(slots::Slot file, ItemLevel level, const EntryKey& entry, const EntryKey& group);
bool PutPlaceholder(slots::Slot file, ItemLevel level, const EntryKey& entry);
void RemoveGroupList(slots::Slot file, ItemLevel level, const EntryKey& entry);

// A group's name (length-prefixed, 32 bytes); false when it cannot be read.
bool ReadGroupName(slots::Slot file, const EntryKey& group, uint8_t* name);

// After the access definitions of the document's working file changed:
// the privileges level copied to its database file (a guest's cached
// copy), a local file flushed to disk, and, on a file hosted here, every guest admitted through a
// password entry takes that entry's new bits and groups.
void AccessDefinitionsWritten(DocumentRecord* document);

// What the three access dialogs do alike: the dialog opened with ^0 the file's display
// name; a list of stored rows (and the style's other bits) in its item,
// none when it cannot be made; a list's selected row, -1 for none.
DialogPtr OpenAccessDialog(DocumentRecord* document, int16_t templateId);
ListHandle NewAccessList(DialogPtr dialog, int16_t item, uint16_t style);
int32_t SelectedRow(ListHandle list);
