// Opening database files: every way of opening a file (File > Open, a file
// named at start-up or handed over, a related file another file names)
// ends in OpenDocument, which finds an already open file or opens a local
// file or a host's, checks its version, makes its scratch database, asks
// for its password, sets the document up and shows its window.
//
// A failed open leaves no document record, slot, scratch file or host
// connection behind (unless the file was open before), and writes nothing
// into the file before its password has been accepted.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/document_services.h"
#include "app/files/documents.h"
#include "toolbox/file_spec.h"

// Open modes: shown and made current; shown minimised without activation
// (related files); hidden, no script; shown, then printed; as normal.
enum : uint8_t {
    kOpenShown = 0,
    kOpenMinimised = 1,
    kOpenHidden = 2,
    kOpenToPrint = 3,
    kOpenShownToo = 4,
};
// OpenDatabaseFile's flags: let the user locate a missing file; the caller
// knows the file is a database; remember the outcome in the asking file's
// mappings; quiet (no report of 100, no question, a kind-4 location refused);
// opened for the import's related files.
enum : uint8_t {
    kOpenLocate = 1,
    kOpenIsDatabase = 2,
    kOpenRemember = 4,
    kOpenQuiet = 8,
    kOpenForImport = 0x10,
};

// Version kinds of a stored version text.
enum : uint8_t {
    kVersionUnnamed = 0,   // a text without a blank
    kVersionFirst = 1,     // "Pro" with 1 before the first point
    kVersionPrevious = 3,  // "Pro" with 2: the previous generation
    kVersionCurrent = 5,   // "Pro" with 3
    kVersionOther = 6,     // a text with a blank, of another kind
    kVersionNone = 7,      // no version record ("?.??")
};
uint8_t VersionKind(const uint8_t* versionText);
// The program's own version text, written into files it opens for writing
// when it compares greater than theirs.
const uint8_t* ProgramVersionText();

// Codes of the open.
constexpr int16_t kOpenCancelled = 1;
constexpr int16_t kOpenNoRecord = -1;
constexpr int16_t kFileNotFoundError = 100;
constexpr int16_t kFileInUseError = 803;
constexpr int16_t kReadOnlySetUpError = 804;
constexpr int16_t kFileDamagedError = 805;
constexpr int16_t kVersionRefusedError = 806;
constexpr int16_t kNotDatabaseError = 807;
constexpr int16_t kPasswordRefusedError = 808;
constexpr int16_t kScratchFileError = 811;
constexpr int16_t kTooManyFilesError = 814;
constexpr int16_t kNestedOpenError = 815;
constexpr int16_t kNewerFeaturesError = 2015;

// File > Open, start-up, dropped files: OpenDocument with the current
// asking document and no flags, a missing file looked for through the
// hosts, the final error reported (1, the user's cancel, is not).
DocumentRecord* OpenFileFromSpec(FileSpec* spec, FileSpec* locateSpec, uint8_t mode,
                                 const uint8_t* password, int16_t* error);
// A file named on the command line or handed over: mode 3 to print, else
// 0. Program parts (DLL, NET, IMP, FLT, QXX) are ignored; another format
// goes to the import layer. True when a document was opened.
bool OpenStartupFile(FileSpec* spec, const uint8_t* password, bool print);
// A related file opened for askingFile (none: for nobody). False when no
// record results; alreadyOpen tells that it was open before.
bool OpenDatabaseFile(DocumentRecord* askingFile, FileSpec* spec, uint8_t mode, bool* alreadyOpen,
                      DocumentRecord** record, uint8_t flags);
// The one open: 0 with the record, or the error (record nil).
int16_t OpenDocument(DocumentRecord** record, DocumentRecord* askingFile, FileSpec* spec,
                     uint8_t mode, const uint8_t* password, uint8_t flags, bool* alreadyOpen,
                     bool* converted);
// The record of the file: found open, or opened (read-only when read-write
// fails) and linked. 0 or the mapped error.
int16_t OpenDocumentRecord(DocumentRecord** record, FileSpec* spec, bool* alreadyOpen,
                           DocumentRecord* askingFile);

// Everything an open acquired released in the close's order (window
// state, record layer, font table, links, list, slots, scratch database,
// window); the record becomes free.
void ReleaseOpenedDocument(DocumentRecord* record);

// Whether Shift is held (both: Control and Shift).
bool IsModifierKeyDown(bool both);
// The document records' tables; 0 or the memory error.
int16_t AllocateDocumentTables();

// The given or stored password, then the default one (unless Shift is
// held), then the user is asked. Whether a password was accepted.
bool CheckOpenPassword(DocumentRecord* record, const DocumentOptions& options, uint8_t mode,
                       bool silent);
// The document's set-up once its password is accepted: 0 or the error.
int16_t SetUpDocument(DocumentRecord* record, const DocumentOptions& options, uint8_t mode);

// Host connections of guest files: connection 0 for a local address; an
// open guest file on the same host lends its connection; else a new one.
int16_t GetHostConnection(const uint8_t* networkAddress, uint16_t* connection);
// Disconnects once no open guest file (but except) uses the connection.
void ReleaseHostConnection(DocumentRecord* except, uint16_t connection);
// Every connection disconnected once, the open-file list emptied.
void ReleaseAllHostConnections();
