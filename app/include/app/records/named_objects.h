// Named objects: data several places of a file may hold in the same form
// (layout pictures, container data, file references, relationships, value
// lists), stored once under a generated name with a use count. An object is
// a flavour list whose flavours' data lie next to it:
//   P/K5/name/K1               the stored flavour list (use counts, revision)
//   P/K5/name/FlavorKey(type)  one flavour's data as a long value
//   P/K1/{5,4,checksum}/name   the checksum index, for finding identical data
//   P/K0                       the serial number new names are taken from
// where P is the kind's prefix and Kn the catalogue key {2,1,n}. Names are
// one-segment key paths holding a serial number.
//
// This form works on the document's first slot (the file itself): reads of
// a guest's local copy and the host locks are not part of it.
#pragma once

#include <cstdint>

#include "app/records/flavor_lists.h"
#include "app/records/slots.h"

struct DocumentRecord;

namespace objects {
// Kinds 1 (layout pictures) and 2 (container data) share one store.
constexpr uint8_t kLayoutPicture = 1;
constexpr uint8_t kContainer = 2;
constexpr uint8_t kFileReference = 3;
constexpr uint8_t kRelationship = 4;
constexpr uint8_t kValueList = 5;
// Room for a name: a serial number key path.
constexpr size_t kNameRoom = 16;
}  // namespace objects

// P of the kind: {2, 1, id}.
void GetNameIndexPrefix(uint8_t kind, uint8_t* key);

// Reads the object's entry into entry (cleared first). False when absent.
bool ReadObjectEntry(DocumentRecord* doc, uint8_t kind, const uint8_t* name, FlavorList* entry);
// Raises the counts of an existing object (the layout count too for kind
// 1); the counts are copied into entry.
void AddNameIndexEntry(DocumentRecord* doc, uint8_t kind, const uint8_t* name, FlavorList* entry);
// Lowers the counts (decrementOnly) and writes the entry back while users
// remain; otherwise removes the object, its flavours and its checksum
// entry. True when the object was removed.
bool RemoveNameIndexEntry(DocumentRecord* doc, uint8_t kind, const uint8_t* name, FlavorList* entry,
                          bool decrementOnly);
void RemoveChecksumName(slots::Slot slot, uint8_t kind, const uint8_t* name, uint32_t checksum);

// Stores a prepared list. New with sharing (noChecksum clear): data
// identical to an object of the kind only raises that object's counts, and
// name receives its name. New otherwise: a fresh name and use count 1.
// Existing (isNew clear): the counts stay, the revision rises by one and the
// object is refiled under its new checksum. The list's items become lengths.
void SaveNamedObject(DocumentRecord* doc, uint8_t kind, uint8_t* name, FlavorList* list, bool isNew,
                     bool noChecksum);
bool FindIdenticalObject(DocumentRecord* doc, uint8_t kind, uint8_t* name, const FlavorList& list);
// Whether the stored object holds exactly the list's flavours (same types,
// lengths and bytes); with skipEmbedded "EMBO" flavours count as equal.
bool SameObjectData(DocumentRecord* doc, uint8_t kind, const uint8_t* name, const FlavorList& list,
                    bool skipEmbedded);
void WriteObject(slots::Slot file, uint8_t kind, const uint8_t* name, FlavorList* list);

// Reads every flavour of the entry into new handles (kind kFlavorHandle).
// False when one is missing.
bool LoadObjectData(DocumentRecord* doc, uint8_t kind, const uint8_t* name, FlavorList* entry);
// One flavour's data in a new handle; false when absent.
bool ReadObjectFlavor(DocumentRecord* doc, uint8_t kind, const uint8_t* name, OSType type,
                      Handle* handle, int32_t* length);
bool CopyNamedObject(DocumentRecord* source, DocumentRecord* target, uint8_t kind,
                     const uint8_t* name, uint8_t* newName);

void AddObjectUse(DocumentRecord* doc, uint8_t kind, const uint8_t* name);
void ReleaseObjectUse(DocumentRecord* doc, uint8_t kind, const uint8_t* name);

// 0 for identical data, -2 when either is missing; otherwise 1 or -1 by
// total data length, and for equal lengths by the data bytes in flavour
// order, so that the order is consistent both ways.
int16_t CompareContainers(DocumentRecord* a, DocumentRecord* b, uint8_t kind, const uint8_t* nameA,
                          const uint8_t* nameB);
