// The open database files: 50 document records, the open-file list, the
// file-spec helpers, opening and closing (least form) and scratch files.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "app/files/document_record.h"
#include "app/files/host_participant.h"
#include "app/files/temp_folder.h"
#include "app/slots/key_paths.h"
#include "app/slots/slots.h"
#include "engine/database_file.h"
#include "engine/intl.h"
#include "toolbox/file_spec.h"
#include "toolbox/menus.h"
#include "toolbox/types.h"
#include "win/types.h"

constexpr int kDocumentCount = 50;

// Record n (1 to 50).
DocumentRecord& DocumentAt(int n);
// The first free record's number, 0 when all 50 are in use.
int FindFreeFileSlot();
// The most recently linked open file (the head of the list), or none.
DocumentRecord* OpenFileListHead();
// The list head as it stood after the last successful open.
DocumentRecord* LastOpenedFileListHead();
// The number of open files.
int OpenFileCount();
// Every record free, the list empty (start-up; tests).
void ClearDocuments();
// Makes record the new head of the open-file list on slot: its mappings,
// window and hosted flag cleared; a local file's guests too, its file and
// layout counts unknown (-1).
void LinkOpenFile(slots::Slot slot, DocumentRecord* record);
// The copy of the list head kept after a successful open (the opener calls it).
void NoteSuccessfulOpen();
// With guest nil the record leaves the list: a hosted file's sharing header
// is cleared, a guest file's host is told, the mappings that name it go and
// the hosted files are published again; the record becomes free. With a
// guest (host side) only that guest's entry is cleared.
void CloseDocumentRecord(DocumentRecord* record, HostParticipantRecord* guest);
// What the sharing layers install: telling a guest file's host of the
// close.
struct DocumentCloseHooks {
    void (*closeGuestFile)(DocumentRecord*) = nullptr;
};
void SetDocumentCloseHooks(const DocumentCloseHooks& hooks);

// ---- File mappings -------------------------------------------------------------------------

// The target of the first mapping of that name (case-insensitive); false
// when there is none.
bool FindFileMapping(const DocumentRecord* record, const uint8_t* name, DocumentRecord** target);
// A new mapping at the head, unless one of that name exists.
void AddFileMapping(DocumentRecord* record, DocumentRecord* target, const uint8_t* name);
// Every open file forgets the mappings to closing; closing forgets all its own.
void RemoveFileMappingsOf(DocumentRecord* closing);
// Removes the first mapping of that name; without all only one that
// remembers a failure (nil target).
void RemoveNamedFileEntry(DocumentRecord* record, const uint8_t* name, bool all);
// Every open file looks for the name again where it failed to find it.
void RemoveNamedFileEntryEverywhere(const uint8_t* name);

// ---- FileSpec records ----------------------------------------------------------------

// Splits a Windows path at its last backslash: name (Macintosh set) and
// folder; kind 0 for an empty path.
void MakeFileSpec(const char* path, FileSpec* spec);
// Folder + name for a local file, the bare name otherwise; zero-terminated
// in path (at least 261 bytes). The text's length.
int16_t GetFileSpecPath(const FileSpec* spec, char* path);
// The kind and location, never the name or reference name.
void CopyFileSpec(const FileSpec* source, FileSpec* destination);
bool SameFileSpec(const FileSpec* a, const FileSpec* b);
// The kind of volume a local file lies on, from the drive of its folder:
// 0 unknown, 1 removable or CD-ROM, 2 fixed, 3 network (a remote drive or
// a \\server path).
int16_t GetVolumeKind(const FileSpec* spec);
void GetProgramFolderSpec(FileSpec* spec);
void GetCurrentDirSpec(FileSpec* spec);
DocumentRecord* FindOpenFileBySpec(const FileSpec* spec, bool byName, bool anyHost);
bool LookupOpenFile(FileSpec spec, DocumentRecord** record);
// The first local open file whose name, cut to 31 characters, equals name.
DocumentRecord* FindHostedFileByName(const uint8_t* name);
// The name shown to the user: the system's title of the file, else its name
// (Str255 out).
void GetFileDisplayName(const FileSpec* spec, uint8_t* name);
// Name filter of the save dialogs: whether the name in the current folder
// is an open file's.
bool IsOpenInCurrentFolder(const uint8_t* item);
// Host side: the guest's link into the first empty place of 32; false when full.
bool AddGuestSlot(DocumentRecord* record, HostParticipantRecord* guest);
void RemoveGuestSlot(DocumentRecord* record, HostParticipantRecord* guest);

// ---- Scratch databases ------------------------------------------------------------------

// A guest file's slot: the host is told (request 1) unless the connection
// was lost, the slot freed and the connection released once no open file
// uses it.
void CloseGuestSlot(DocumentRecord* document);
// Frees a guest slot without asking the host for anything more.
void ForgetGuestSlot(slots::Slot slot);
// Closes and frees the document's scratch slot and deletes its file.
void DeleteDocumentScratch(DocumentRecord* document);
