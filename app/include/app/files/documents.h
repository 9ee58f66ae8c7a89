// The open database files: 50 document records, the open-file list, the
// file-spec helpers, opening and closing (least form) and scratch files.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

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

struct RelationInstance;
struct FieldRefRecord;
struct FieldValueAccessor;
// A document's read hook (asked before a stored value is read) or store
// hook (before a value is stored): true lets the normal read or store go
// on; false when the hook answered itself, with the error word set.
using ValueHook = bool (*)(RelationInstance* holder, FieldRefRecord* ref,
                           FieldValueAccessor* accessor, int16_t* error);

// The record of one open database file. The five slot bytes come first:
// -128 in workingFile marks a free record.
struct DocumentRecord {
    slots::Slot workingFile = slots::kNoSlot;   // records are read and written here
    slots::Slot databaseFile = slots::kNoSlot;  // the file itself; a guest's: its scratch file
    slots::Slot scratchFile = slots::kNoSlot;   // the scratch database of the open file
    slots::Slot perUserFile = slots::kNoSlot;   // working file when single-user, else scratch
    slots::Slot writableFile = slots::kNoSlot;  // scratch when read-only, else databaseFile
    FileSpec spec{};
    DocumentRecord* next = nullptr;
    // Host side: the guests that have the file open (their links).
    std::array<HostParticipantRecord*, 32> guestSlots{};
    int32_t fileRecordCount = -1;
    int32_t layoutCount = -1;
    int32_t recordCount = 0;
    // Host side: a slot on the list of all records, left on the key put last
    // (new keys mostly go right after it); freed when the file closes.
    slots::Slot allRecordsList = slots::kNoSlot;
    // Host side: a slot left on the file's serial counter (new records read
    // and write it); freed when the file closes.
    slots::Slot serialCounter = slots::kNoSlot;
    uint8_t hosted = 0;  // offered to guests
    HostParticipantRecord* localLink = nullptr;
    std::array<uint8_t, 32> password{};
    FileRecord openInfo{};
    FileRecord scratchOpenInfo{};
    // The scratch database's file spec (the engine keeps a pointer to
    // it while the file is open).
    FileSpec scratchSpec{};
    uint8_t scratchSuffix = 0;
    uint8_t readOnly = 0;
    // The document window (none while headless), the status flags
    // (kStatusCloseRequested, kStatusClosingScript), whether the file is
    // single-user (bit 0 of its stored window flags) and the creation time
    // of its document state, the key of its password records.
    HWND window = nullptr;
    uint8_t statusFlags = 0;
    uint8_t singleUser = 1;
    uint32_t fileKey = 0;
    // The order of the Define Fields list: 0 creation, 1 by name, 2 by type.
    uint8_t fieldListOrder = 0;
    // The relationship last chosen in a relationship pop-up (length-prefixed).
    std::array<uint8_t, 6> lastRelationshipKey{};
    // A guest file whose host connection broke (reported once).
    uint8_t connectionLost = 0;
    // The nested whole-file lock: entries counted, and the count at which
    // the lock was taken (-1: not held).
    int16_t lockCount = 0;
    int16_t lockDepth = -1;
    // Named objects copied into a guest's local copy since the file opened.
    int32_t recordsCached = 0;
    // Keys of the local copy queued for deletion in idle time.
    uint8_t deletionsPending = 0;
    // The relationship table (RelationshipEntry items) and the back
    // references: the documents whose relationships point here
    // (DocumentRecord* items). Counts of items.
    Handle relationships = nullptr;
    int16_t relationshipCount = 0;
    Handle backReferences = nullptr;
    int16_t backReferenceCount = 0;
    // The current layout: the index of its object list in the layout list
    // table, -1 while none is loaded.
    int16_t currentLayout = -1;
    // The file's font table: the highest stored index (-1: none) and, per
    // index, the local font number (bit 15: a substitute for a missing
    // font); none when the document has no table.
    int16_t highestFontIndex = -1;
    Handle fontNumbers = nullptr;
    // Whether the file has fields, container fields, stored container
    // fields, and fields whose values follow a refresh, a record's creation
    // or its modification (UpdateDocumentFieldFlags).
    uint8_t hasFields = 0;
    uint8_t hasContainerFields = 0;
    uint8_t hasStoredContainerFields = 0;
    uint8_t hasRefreshDependents = 0;
    uint8_t hasCreationDependents = 0;
    uint8_t hasModificationDependents = 0;
    // The file's number, date and time formats (its stored format record,
    // also the sort language), and whether its values follow them rather
    // than the system's.
    IntlFormatRec format{};
    uint8_t useOwnFormats = 0;
    // Set at open (calc/document_formats.h): kDocFormatsDiffer when the
    // file's formats differ from the system's, kDocUseSystemFormats when
    // the user chose the system's; and whether the user is still to be
    // asked which (cleared by the answer).
    uint32_t formatFlags = 0;
    uint8_t formatsQuestionPending = 0;
    // Asked before a stored value is read, and before a value is stored
    // (value_accessors.h: ValueHook); none lets every read and store go on.
    ValueHook readHook = nullptr;
    ValueHook storeHook = nullptr;
    // The level the last sort order was prepared in (third slot).
    std::array<uint8_t, 16> sortWorkKey{};
    // The file-mapping list, most recently added first: which open file
    // answered a name that this file's relationships, lookups or scripts
    // refer to; a nil target remembers that the name was looked for and not
    // found, and is not asked for again.
    struct FileMapping {
        DocumentRecord* target = nullptr;
        std::array<uint8_t, 256> name{};  // length-prefixed, Macintosh set
    };
    std::vector<FileMapping> fileMappings;
    // The head of the chain of relationship instances the document owns.
    RelationInstance* instances = nullptr;
    // Record nodes copied into a guest's record cache since it was last
    // purged, and related levels built since the related cache was cleared.
    int16_t recordNodesCached = 0;
    int16_t relatedLevelsBuilt = 0;
    // The instance a document window shows (open with the document), the
    // sizes of the found set and of the find requests, and whether the
    // current set is sorted (catalogue key 8) with the instance it sorts.
    RelationInstance* mainInstance = nullptr;
    int32_t foundCount = 0;
    int32_t requestCount = 0;
    uint8_t sorted = 0;
    RelationInstance* sortedInstance = nullptr;
    // A summary field orders the current set: its order is built again.
    uint8_t sortNeedsRebuild = 0;
    // The window's view flags (bit 15: the set is sorted by a summary field).
    uint32_t viewFlags = 0;
    // The current layout's parts: 42-byte entries (LayoutPartEntry).
    Handle layoutParts = nullptr;
    int16_t layoutPartCount = 0;
    // Record changes made elsewhere on a shared file (record_notices.h):
    // whether a window has set up the document's record state (notices are
    // taken only then), whether changes wait in the third slot to be taken
    // over, a found set exists, records changed since the summaries were
    // computed, and the working level was reserved once.
    uint8_t windowSetUp = 0;
    // A guest's copy of the global values counts as uses of the containers
    // it names; given up at the count lock's question, it does not, and
    // its close releases none.
    uint8_t globalUsesCounted = 0;
    uint8_t recordChangesWaiting = 0;
    uint8_t foundSetExists = 0;
    uint8_t recordsChangedSinceSummary = 0;
    // Summary results were dropped since the window last drew them; and
    // the window is to draw its summary values again.
    uint8_t summariesInvalidated = 0;
    uint8_t summariesRedraw = 0;
    uint8_t workingLevelReserved = 0;
    // The last and the previous committed record keys (catalogue key 0: none).
    std::array<uint8_t, 8> lastRecordKey = kNoRecordRoom;
    std::array<uint8_t, 8> previousRecordKey = kNoRecordRoom;
    // Record notices taken and changes applied since the record state was
    // last set up or let go; records added and deleted elsewhere since it
    // was last set up.
    int32_t noticesTaken = 0;
    int32_t changesApplied = 0;
    int32_t recordsAddedElsewhere = 0;
    int32_t recordsDeletedElsewhere = 0;
    // Privileges of the current password (record bits kPrivilege*; none
    // until a password check admits the user), the backups of
    // changed and of deleted records, a redraw of related rows after a
    // related change, and the flag of a delete: every record is going
    // (records gone since the last summary raise recordsChangedSinceSummary).
    uint16_t privileges = 0;
    // The current password's stored record as it matched (length byte
    // first; all zero when the file has no passwords) and that length byte
    // (36 without passwords), by which its entry is found again; the
    // entry's key as the host of a guest's file admitted it
    // (length-prefixed; empty: none), whether its privilege record
    // was missing when the access bytes were last computed, and whether that
    // computation takes the whole-file privilege away afterwards.
    std::array<uint8_t, 77> passwordRecord{};
    uint8_t passwordRecordLength = 0;
    std::array<uint8_t, 16> passwordEntryKey{};
    uint8_t privilegesNotFound = 0;
    uint8_t clearFullAccessAfter = 0;
    uint8_t backupChangedRecords = 0;
    uint8_t backupDeletedRecords = 0;
    uint8_t redrawRelatedRows = 0;
    uint8_t deletingAllRecords = 0;
    // The document window: its mode (kMode*), the current layout's name
    // (length-prefixed) and the no-access flag the layout's privileges set;
    // the find requests' instance (K6/K5, request mode), the instance the
    // window works on (the request instance in Find mode, else the main
    // one) and the copy kept for drawing list rows; whether the requests
    // hold a criterion and the new-request warning is armed.
    uint8_t windowMode = 0;
    std::array<uint8_t, 32> layoutName{};
    uint8_t layoutNoAccess = 0;
    uint8_t listView = 0;
    RelationInstance* requestInstance = nullptr;
    RelationInstance* currentInstance = nullptr;
    RelationInstance* rowInstance = nullptr;
    uint8_t requestsHaveCriteria = 0;
    uint8_t requestWarningArmed = 0;
    // The main instance reads the found set (catalogue key 7), not the list
    // of all records.
    uint8_t foundSubset = 0;
    // The key of the window's current layout (empty: none) and whether that
    // layout has changes not yet saved.
    std::array<uint8_t, 6> currentLayoutKey{};
    uint8_t layoutUnsaved = 0;
    // The current layout's 1-based place in the file's layout order (0:
    // none); never beyond layoutCount once that is known.
    int16_t currentLayoutPosition = 0;
    // A guest's marks of what its host reported changed elsewhere, for the
    // window to take up: the list of layouts, the current layout, the
    // scripts and the script menu, the named objects.
    uint8_t layoutListChanged = 0;
    uint8_t currentLayoutChanged = 0;
    uint8_t scriptsChanged = 0;
    uint8_t namedObjectsChanged = 0;
    // The file's own Script menu (menu 7), loaded at set-up and disposed
    // with the window; none while not loaded.
    MenuHandle scriptMenu = nullptr;
    // Insert from Index shows a Text field's single words rather than its
    // whole values (the last choice made for any field of the file).
    uint8_t indexShowsWords = 0;
};

// Bits of DocumentRecord::statusFlags: a host asked the file to close; the
// closing script has been started (the idle step closes the file once no
// script runs).
constexpr uint8_t kStatusCloseRequested = 0x02, kStatusClosingScript = 0x04;

// Bits of DocumentRecord::formatFlags: the numbers they have in the
// window flags stored with the file.
constexpr uint32_t kDocFormatsDiffer = 1u << 17, kDocUseSystemFormats = 1u << 18;

// Window modes.
enum : uint8_t { kModeBrowse = 0, kModeFind = 1, kModeLayout = 2, kModePreview = 3 };

// Privilege bits of a password.
enum : uint16_t {
    kPrivilegeBrowse = 0x01,  // set in every stored password
    kPrivilegeEdit = 0x02,
    kPrivilegePrint = 0x04,
    kPrivilegeDesignLayouts = 0x08,
    // The whole file: every layout and field whatever the groups, define
    // fields, relationships and the privileges themselves.
    kPrivilegeFullAccess = 0x10,
    kPrivilegeCreate = 0x20,
    kPrivilegeDelete = 0x40,
    kPrivilegeOverride = 0x0100,  // accept a value that fails its validation
    kPrivilegeExport = 0x0200,    // export records, also copy them as text
    kPrivilegeDesign = 0x0400,    // define value lists
    // The password's available menu commands: "Editing Only", "None".
    kPrivilegeMenusEditingOnly = 0x0800,
    kPrivilegeMenusNone = 0x1000,
};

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
