// Define Groups: the groups of a file ({23}{14}{5}, each a name of at most
// 31 characters, unique in any letter case), created, renamed and deleted
// while the file is not offered to guests. Changes are written at once.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/files/group_lists.h"

constexpr int16_t kDefineGroupsDialog = 7629;
constexpr uint8_t kGroupNameMax = 31;

// A new group named name (length-prefixed, cut to 31). The file's first
// group takes every password as a member; every layout and field gets the
// group (accessible). False when the file refused the write.
bool CreateGroup(DocumentRecord* document, const uint8_t* name, EntryKey* group);
bool RenameGroup(DocumentRecord* document, const EntryKey& group, const uint8_t* name);
// The group and its keys in every password's, layout's and field's list;
// the last group takes every group list with it.
void DeleteGroup(DocumentRecord* document, const EntryKey& group);

// The dialog; kOpenDefinePasswords or kAccessDialogsDone.
int16_t DefineGroupsDialog(DocumentRecord* document);
