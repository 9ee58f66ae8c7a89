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
// Slots of the document: the first (the file, on the host for a guest)
// keeps the use counts; reads go through the second, a guest's local copy,
// which takes an object from the host the first time it is needed; "alt"
// names the fourth (per-user) file, which the definition dialogs work in.
// Use counts change under the host's exclusive lock of P.
#pragma once

#include <cstdint>

#include "app/records/flavor_lists.h"
#include "app/slots/key_paths.h"
#include "app/slots/slots.h"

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

// P of the kind: the catalogue key of its store.
KeyPath GetNameIndexPrefix(uint8_t kind);

// The kind's shared host lock, taken only by a host's own document that
// keeps a separate per-user file (guests read their local copy). False
// when the user gave up waiting for it: nothing may be read then, and
// there is nothing to unlock.
bool LockObjectKind(DocumentRecord* doc, uint8_t kind);
void UnlockObjectKind(DocumentRecord* doc, uint8_t kind);

// Reads the entry into entry (cleared first) from the second file (fourth
// with alt). A guest missing it (alt clear) copies the object from the host,
// under the kind's shared lock with lock, and counts it. False when absent.
bool LookupNamedEntry(DocumentRecord* doc, uint8_t kind, const uint8_t* name, FlavorList* entry,
                      bool lock, bool alt);
// LookupNamedEntry with lock, without alt.
bool ReadObjectEntry(DocumentRecord* doc, uint8_t kind, const uint8_t* name, FlavorList* entry);
// Raises the counts of an existing object (the layout count too for kind
// 1) in the first file (fourth with alt); the counts are copied into entry.
// The fourth file, when another one holding the object, is kept the same.
void AddNameIndexEntry(DocumentRecord* doc, uint8_t kind, const uint8_t* name, FlavorList* entry,
                       bool alt);
// Lowers the counts (decrementOnly) and writes the entry back while users
// remain; otherwise removes the object, its flavours and its checksum
// entry. True when the object was removed.
bool RemoveNameIndexEntry(DocumentRecord* doc, uint8_t kind, const uint8_t* name, FlavorList* entry,
                          bool decrementOnly, bool alt);
void RemoveChecksumName(slots::Slot slot, uint8_t kind, const uint8_t* name, uint32_t checksum);

// Stores a prepared list. New with sharing (noChecksum clear): data
// identical to an object of the kind only raises that object's counts, and
// name receives its name. New otherwise: a fresh name and use count 1.
// Existing (isNew clear): the counts stay, the revision rises by one and the
// object is refiled under its new checksum. The list's items become lengths.
// With hostLock the store runs under P's update then exclusive lock, and
// replacing an object tells the other guests (notice 12) to drop their
// copies. A guest writes its local copy and the host's file. 0, or 301
// when the user gave up waiting for a lock (nothing stored).
int16_t SaveNamedObject(DocumentRecord* doc, uint8_t kind, uint8_t* name, FlavorList* list,
                        bool isNew, bool noChecksum, bool hostLock = true, bool alt = false);
int16_t SaveNamedObjectW(DocumentRecord* doc, uint8_t kind, uint8_t* name, FlavorList* list,
                         bool isNew, bool noChecksum, bool hostLock);
bool FindIdenticalObject(DocumentRecord* doc, uint8_t kind, uint8_t* name, const FlavorList& list,
                         bool alt);
// Whether the stored object holds exactly the list's flavours (same types,
// lengths and bytes); with skipEmbedded "EMBO" flavours count as equal.
bool SameObjectData(DocumentRecord* doc, uint8_t kind, const uint8_t* name, const FlavorList& list,
                    bool skipEmbedded, bool alt);
void WriteObject(slots::Slot file, uint8_t kind, const uint8_t* name, FlavorList* list);

// A guest: copies the object from the host into its local copy when the
// copy lacks it, and counts it. True when copied now.
bool RefreshCachedObject(DocumentRecord* doc, uint8_t kind, const uint8_t* name);
// Reads every flavour of the entry from the slot into new handles (kind
// kFlavorHandle). False when one is missing.
bool LoadObjectFlavors(slots::Slot slot, uint8_t kind, const uint8_t* name, FlavorList* entry);
// LoadObjectFlavors through the second file, under the kind's lock (false,
// nothing loaded, when it was given up).
bool LoadObjectData(DocumentRecord* doc, uint8_t kind, const uint8_t* name, FlavorList* entry);
// P of the kind into prefix; the slot stands in P/K5 (the objects level) of
// the second file, or of the fourth with alt (free when there is none).
void FindNameIndexEntry(DocumentRecord* doc, uint8_t kind, uint8_t* prefix, slots::Slot slot,
                        bool alt);
// The slot stands in the object's level (P/K5/name of the second file);
// true when that level holds the flavour.
bool FindObjectFlavorLevel(DocumentRecord* doc, uint8_t kind, const uint8_t* name, OSType type,
                           slots::Slot slot);
// One flavour's data in a new handle, fetched from the host once when the
// local copy lacks it; false when absent.
bool ReadObjectFlavor(DocumentRecord* doc, uint8_t kind, const uint8_t* name, OSType type,
                      Handle* handle, int32_t* length, bool lock = true);
// ReadObjectFlavor into the caller's handle (none: a new one), sized to the
// data read.
bool ReadObjectFlavorInto(DocumentRecord* doc, uint8_t kind, const uint8_t* name, OSType type,
                          int32_t* length, Handle* handle, bool lock = true);
bool CopyNamedObject(DocumentRecord* source, DocumentRecord* target, uint8_t kind,
                     const uint8_t* name, uint8_t* newName);

// One use more or less under P's exclusive lock; the release that removes
// the object tells the other guests (notice 12). False when the user gave
// up waiting for the lock: the count is left as it was (a use left
// uncounted could let the object go while a value still names it; one
// left over only keeps it until the next recount).
bool AddObjectUse(DocumentRecord* doc, uint8_t kind, const uint8_t* name);
bool ReleaseObjectUse(DocumentRecord* doc, uint8_t kind, const uint8_t* name);

int16_t CompareContainers(DocumentRecord* a, DocumentRecord* b, uint8_t kind, const uint8_t* nameA,
                          const uint8_t* nameB);

// ---- Directory of names and stored order (relationships, value lists) ------------------
// P/K31/key holds the display name of the object whose name in P/K5 is key;
// P/K3/{5,4,n} (n from 0, 32 bits big-endian) holds the object keys in the
// order the user arranged them. Reads go through the second file and, for a
// guest, fetch the whole level from the host once when they miss.

// The slot stands in P/K3 (Names: P/K31) of the second file, or the fourth
// with alt; the level is made when missing.
void OpenObjectLevel(DocumentRecord* doc, uint8_t kind, bool alt, slots::Slot slot);
void OpenObjectNames(DocumentRecord* doc, uint8_t kind, bool alt, slots::Slot slot);
// The display name under key in the file at the slot.
bool GetObjectEntry(slots::Slot slot, uint8_t kind, const uint8_t* key, uint8_t* name);
bool GetObjectName(DocumentRecord* doc, uint8_t kind, const uint8_t* key, uint8_t* name, bool lock);
// The key of the first object whose display name, in canonical form, equals
// name ignoring case but not diacritical marks.
bool FindObjectLevel(slots::Slot slot, uint8_t kind, const uint8_t* name, uint8_t* key);
bool LookupObject(DocumentRecord* doc, uint8_t kind, const uint8_t* name, uint8_t* key);
// The key of the n-th (1-based) object of the stored order.
bool GetNthObjectKey(DocumentRecord* doc, uint8_t kind, int32_t n, uint8_t* key);
// The 0-based position of key in the stored order, -1 when absent; with alt
// from the fourth file, without lock or fetch.
int32_t ObjectOrderIndex(DocumentRecord* doc, uint8_t kind, const uint8_t* key, bool alt);
// A guest: P/K31 (Order: P/K3) copied anew from the host.
void RefreshObjectNames(DocumentRecord* doc, uint8_t kind);
void RefreshObjectOrder(DocumentRecord* doc, uint8_t kind);
// Make P/K5 (Order: P/K3 filled from P/K5 in key order, and P/K31) when
// missing; false when one is missing and readOnly is set.
bool EnsureNameIndex(slots::Slot slot, uint8_t kind, bool readOnly);
bool EnsureOrderLevels(slots::Slot slot, uint8_t kind, bool readOnly);
// At open: the records-cached counter cleared, the store's levels made in
// the second file. False when a read-only file lacks one.
bool InitDocumentTables(DocumentRecord* doc);

// ---- Keeping counts right -----------------------------------------------------------------

// For every value in the value slot's level of a field listed in the
// field-list slot's level (repetitions included; with checkType Container
// fields only), one use more or less of the container object it names.
// These adjustments answer false, changing nothing, when the count lock
// was given up at the question.
bool AdjustRecordContainerUses(DocumentRecord* doc, slots::Slot fieldList, slots::Slot values,
                               bool add, bool checkType);
// For every graphic object of the document's current layout, one use more
// or less of its picture (layout count too), under P's exclusive lock: a
// layout duplicated or deleted.
bool AdjustLayoutPictureUses(DocumentRecord* doc, bool add);
// The picture name (length-prefixed, at most 5 bytes) of the next graphic
// object of the current layout from position on (0 with restart); position
// moves past it. False at the end.
bool NextLayoutPictureName(DocumentRecord* doc, int16_t* position, uint8_t* name, bool restart);
// After every record went: each container object's use count becomes its
// layout uses plus the global container fields holding it; unused objects
// go.
bool RecountContainerUses(DocumentRecord* doc);
// A clone without records: layout pictures (those layouts use, their count
// cut to the layout uses) and every file reference, relationship and value
// list, from the source file to the target.
void CopyObjectsOfKind(uint8_t kind, slots::Slot source, slots::Slot target);
void CopyObjectsForClone(slots::Slot source, slots::Slot target);

// ---- The local copy's stale keys ---------------------------------------------------------

// Queues a key the host reported changed (notice 12) for deletion from the
// local copy (the third slot), and marks the document.
void QueueCachedKeyDeletion(DocumentRecord* doc, const uint8_t* key);
// Deletes queued keys for at most 60 ticks; the mark goes when the queue is
// empty. True when the relationships level was among them; the
// relationship table has then been loaded again and the per-user file has
// taken the field dependency lists (catalogue key 14) from the file itself.
bool IdleDeleteQueuedKeys(DocumentRecord* doc);
