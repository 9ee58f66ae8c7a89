// What the file's privilege records grant the current password: the
// answer of its record, the keys of its groups that an access
// list of a field or layout is read against, and its groups' names.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/files/documents.h"
#include "app/slots/slots.h"
#include "toolbox/types.h"

// The answer of the current password's privilege record.
enum class PrivilegeAnswer : uint8_t {
    kNotFound = 0,    // the current password's entry is not in the file (or no level)
    kRestricted = 1,  // the password belongs to the groups its list names
    kEverything = 2,  // the whole-file privilege, or a password in every group
};

// A group key of the current privileges (the key's bytes). Group lists
// name groups only: a password's serial may equal a group's.
using PrivilegeKey = std::vector<uint8_t>;

// Reads the current password's record in the document's second slot: with
// kRestricted, *keys holds the keys of the password's groups; otherwise it
// is left empty.
PrivilegeAnswer LookupPrivilegeRecord(DocumentRecord* document, std::vector<PrivilegeKey>* keys);
// The same for a password entry named by its key (length-prefixed) in a
// file: kNotFound when the entry has no password record.
PrivilegeAnswer LookupEntryGroups(slots::Slot file, const uint8_t* entryKey,
                                  std::vector<PrivilegeKey>* keys);
// The access (0 none, 1 allowed, 2 read only) a group list (the slot
// stands in it) gives the groups named: an entry of one of them that
// grants access decides; one that restricts gives its byte unless a later
// one grants; any other value is damage and gives none.
uint8_t GroupListAccess(slots::Slot list, const std::vector<PrivilegeKey>& groups);

// A new handle with the names of the current password's groups, each
// followed by a return (every group of the file with kEverything, none
// when the record is missing); none when memory runs out.
Handle CurrentGroupNames(DocumentRecord* document);
