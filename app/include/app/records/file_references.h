// References to other database files: named objects of kind 3 whose
// flavour list holds several forms of the referred file's location side by
// side, and their resolution by trying those forms in a fixed order.
//
// Flavours (each optional except the name and its location):
//   FPTH  volume label, then the folders from the root each followed by a
//         colon, then the file name (Macintosh set, no length byte)
//   SPAT  the same from the file's short (8.3) path
//   RPTH  path relative to the referring file, Macintosh style
//   SRPT  the same between the two files' short paths
//   ZONE  (before NAME) the zone of the host sharing a referred database
//   NAME  the file name, length-prefixed (length byte included)
//   WSPC  the folder, zero-terminated; empty: the current directory
//   ZONE  (after NAME, instead of WSPC) the zone of a file on a host
//   MARI  an alternative file name, length-prefixed (read only)
//
// Reference names are the named-object store's names (objects::kNameRoom).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/records/flavor_lists.h"
#include "app/slots/slots.h"
#include "toolbox/file_spec.h"

struct DocumentRecord;

namespace refs {
constexpr OSType kFullPath = FourChars("FPTH");
constexpr OSType kShortFullPath = FourChars("SPAT");
constexpr OSType kRelativePath = FourChars("RPTH");
constexpr OSType kShortRelativePath = FourChars("SRPT");
constexpr OSType kZone = FourChars("ZONE");
constexpr OSType kName = FourChars("NAME");
constexpr OSType kFolder = FourChars("WSPC");
constexpr OSType kAlternateName = FourChars("MARI");
// Longest Windows path a form may give.
constexpr size_t kMaxPath = 260;
// Results of the path conversion and of opening a form.
constexpr int16_t kNotFound = -43;
constexpr int16_t kNoVolume = -120;
constexpr int16_t kInUse = -54;
constexpr int16_t kNotTried = -1;
}  // namespace refs

// ---- Storing ------------------------------------------------------------------------------

// Builds the flavours of spec as referred to from doc into list (cleared
// first; handles the caller disposes). False when the name or its
// location could not be made: such a reference is not stored.
bool BuildReferenceFlavors(DocumentRecord* doc, const FileSpec* spec, FlavorList* list);
// The same flavours appended to list (kept as it is): the file-reference
// items a container keeps beside a picture or movie file. False, list
// unchanged, when they cannot be built or do not all fit.
bool AddFileReferenceItems(DocumentRecord* doc, const FileSpec* spec, FlavorList* list);
// Stores a new reference (identical ones shared): a non-empty name first
// loses one use; name receives the stored object's name. Nothing is stored
// (name unchanged) when the flavours cannot be built.
void AddFileReference(DocumentRecord* doc, const FileSpec* spec, uint8_t* name);
// Replaces the data of the reference name (counts kept); nothing for an
// empty name.
void ReplaceFileReference(DocumentRecord* doc, const FileSpec* spec, const uint8_t* name);
// One use more or less; the last release removes the reference. The add
// answers false, nothing counted, when the user gave up waiting for the
// count lock (an empty name has nothing to count: true).
bool AddFileReferenceUse(DocumentRecord* doc, const uint8_t* name);
void ReleaseFileReferenceUse(DocumentRecord* doc, const uint8_t* name);

// ---- Reading ------------------------------------------------------------------------------

// The "NAME" flavour (256 bytes); empty and false when absent or malformed.
bool ReadReferenceName(DocumentRecord* doc, uint8_t kind, const uint8_t* name, uint8_t* fileName);
// "NAME" and "ZONE": kind 3 with that zone, the any-host address and no host
// name. False unless both are there.
bool ReadReferenceZoneSpec(DocumentRecord* doc, uint8_t kind, const uint8_t* name, FileSpec* out);

// ---- Resolving ----------------------------------------------------------------------------

// Opens a local spec read-only to see whether it is there: 0, -43, -54, or
// -1 for a spec that is not local. With variants, a -43 goes on with the
// alternative name (when not empty) and then the toggled extension in the
// same folder; on 0, -43 or -54 spec becomes the last form tried. The file
// is closed again.
int16_t TryOpen(FileSpec* spec, bool variants, const uint8_t* alternateName);

// Tries the stored forms in order until one opens (see the flavour list
// above), then the name in the referring file's folder, the program's folder
// and the current directory; with searchNetwork also the open documents and
// the hosts of the network. out receives the file reached, or for a file
// not found the name in the folder where it was expected; its refKey is the
// reference name. False for an empty name, a name bound to no document, and
// a reference of which nothing could be read.
bool ResolveFileReference(DocumentRecord* doc, uint8_t kind, const uint8_t* name, FileSpec* out,
                          bool noVariants, bool unused, bool searchNetwork);

// GetFileSpecRecord (slots/typed_slots.h) for a step record whose file
// reference, when it has one (document none: never), fills the record's
// file spec: resolved while a script runs (kind 0 when that fails), else
// its name (kind 1) and, for a reference that names a zone, the file on
// any host of it (kind 3).
bool GetFileSpecRecord(slots::Slot slot, uint8_t* key, uint8_t* record, DocumentRecord* document);

// ---- Paths --------------------------------------------------------------------------------

// The full Macintosh-style path of a local spec from its drive's volume
// label (Str255 out); false for another kind, a drive without a label, or
// a path longer than 255 characters.
bool BuildMacPath(const FileSpec* spec, uint8_t* path);
// The Macintosh-style path of target relative to the referring file
// (Str255 out); false when the two share no folder below a common drive's
// root.
bool MakeRelativePath(const FileSpec* target, const FileSpec* referring, uint8_t* path);
// Turns the Macintosh path in spec's name into folder and name: relative to
// spec's folder when that is a drive path and the name starts with a colon,
// else absolute through the volume labels. 0 converted and found (or
// nothing to convert), -43 converted but absent, -120 no such volume or a
// climb past the root (-43 also for a folder of 260 characters or more).
int16_t ConvertMacPath(FileSpec* spec);
// Adds or removes the database extension; false for another extension of
// one to three characters (left alone).
bool ToggleExtension(uint8_t* name);

// ---- Volumes ------------------------------------------------------------------------------

// "X:\" and a zero per drive, a final zero; the buffer is filled with blanks
// first and emptied when the list does not fit. The size the list needs.
uint32_t ListDriveRoots(uint32_t size, char* buffer);
// The universal (\\server\share\...) form of a local spec's path (261
// bytes out). False when there is none.
bool GetUNCPath(const FileSpec* spec, char* path);
// The FileSpec's folder and name in their short (8.3) form; false when the
// file's short path cannot be had.
bool ShortPathSpec(FileSpec* spec);
