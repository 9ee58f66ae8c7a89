// Converting database files of the previous generation (512-byte blocks,
// version text "Pro 2.x") when they are opened: the check of the old
// file's field names, the naming of the new file with the user (and the
// optional rename of the old one), the block conversion, and the rewrite
// of the new file's stored records into the current form, step by step
// under a progress dialog.
//
// The old file is never written: it is read for the block conversion and
// at most renamed when the user asks. A record step that meets a record it
// cannot convert (shorter than its fields, a count past its bytes, a key
// over its limit, no memory) fails the whole conversion with 816; the
// open then closes and deletes the new file and undoes the rename.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/slots/slots.h"
#include "toolbox/file_spec.h"
#include "toolbox/types.h"

struct DocumentRecord;

// Codes of the conversion.
constexpr int16_t kLongFieldNamesError = 2001;  // a field name is missing or above 60 characters
constexpr int16_t kConversionFailedError = 816;
constexpr int16_t kSameAsOldFileError = 4001;
constexpr int16_t kCannotRenameOldError = 4002;
// The engine's code for a block conversion that failed on the file's content.
constexpr int16_t kEngineConversionError = 802;

// Longest field name a converted file may hold.
constexpr uint8_t kMaxConvertedFieldName = 60;

// True when the old file cannot be converted: an entry of the fields'
// level has no name record or a name longer than 60 characters. The
// caller reports 2001.
bool CheckOldFile(slots::Slot file);

// A name whose last three characters are ".qx" (any case), longer than
// three characters, gets the last letter of the current extension in the
// same case and a "3": "a.qx" -> "a.qz3", "A.QX" -> "A.QZ3". Other names
// stay. name: length-prefixed, room for 256 bytes. True when changed.
bool ConvertFileExtension(uint8_t* name);
// The same for a name held in a handle (plain characters, no length byte),
// the handle grown by one byte. False when unchanged or memory ran out.
bool ConvertFileExtensionHandle(Handle name);

// Under Win32s a name with a character 0x00 to 0x20 or any of
// " , / : ; < = > [ \ ] | is refused; elsewhere every name passes.
bool IsValidConvertedName(const uint8_t* name, bool win32s);
bool IsValidConvertedName(const uint8_t* name);

// What ConvertFileBlocks did to the old file, so that a failure later in
// the open can undo it.
struct OldFileRename {
    bool renamed = false;
    FileSpec original{};   // the old file under its own name
    FileSpec renamedTo{};  // where it is now
};
// Puts a renamed old file back under its own name (nothing when it was
// not renamed); the record says so afterwards.
void UndoOldFileRename(OldFileRename* rename);

// Dialog 1511, the naming of both files and the engine's block
// conversion. On success the location names the new file (its referenceName kept).
// 0 success, 1 cancelled, else an error for ReportError (816 for the
// engine's 802). Every way out but success undoes the rename.
int16_t ConvertFileBlocks(FileSpec* spec, OldFileRename* rename);
int16_t ConvertFileBlocks(FileSpec* spec);

// The record conversion of the just opened new file (its workingFile),
// under dialog 24001. 0, or 816 when a step met a record it could not
// convert (the file is then left for the caller to delete). The steps need
// the layers above this one: they are reached through the services the
// conversion layer installs (816 when none is).
int16_t ConvertOldFile(DocumentRecord* document, const FileSpec* spec, uint8_t versionKind,
                       const FileSpec* oldSpec = nullptr);

class ConversionServices {
  public:
    virtual ~ConversionServices() = default;
    // oldSpec: the old file as it was named (none: not known).
    virtual int16_t ConvertOldFile(DocumentRecord* document, const FileSpec* spec,
                                   uint8_t versionKind, const FileSpec* oldSpec) = 0;
};
ConversionServices* InstallConversionServices(ConversionServices* services);
