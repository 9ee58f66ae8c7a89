// What the file's privilege records grant the current password: the
// answer of its record, the keys of its groups that an access
// list of a field or layout is read against, and its groups' names.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/files/documents.h"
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

// A new handle with the names of the current password's groups, each
// followed by a return (every group of the file with kEverything, none
// when the record is missing); none when memory runs out.
Handle CurrentGroupNames(DocumentRecord* document);
