// The record of one open database file and its document window, defined
// once: the five slot bytes first (kNoSlot in workingFile marks a free
// record), then what the record, files and sharing layers keep, then the
// document window's own fields and their bit names. Each group says who
// writes it.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "app/files/host_participant.h"
#include "app/slots/key_paths.h"
#include "app/slots/slots.h"
#include "app/support/doc_window_record.h"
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
    // The scratch database's file location (the engine keeps a pointer to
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

    // ---- The document window ----------------------------------------------------------
    // Written by the document window layer (app/docwindow) unless a line
    // says otherwise; valid while the record is in use. Fields in the
    // order the window's own code groups them; the landed fields above
    // that the window uses keep their names: windowMode (the mode),
    // recordCount (the total count), foundCount, requestCount,
    // layoutCount, currentInstance (the current instance), mainInstance
    // (the found-set instance), rowInstance (list rows), sorted (the sort
    // state), foundSubset (the found-set flag), currentLayout (the object
    // table index), currentLayoutPosition, currentLayoutKey, layoutParts
    // and layoutPartCount, lockCount and lockDepth (the file lock), readOnly
    // and format (the stored formats).

    // The window flags (kWindowFlag*), stored with the window state; the
    // zoom and status-toggle locks are never stored, the minimised and
    // maximised bits only in the stored copy.
    uint32_t windowFlags = 0;
    // Pages the preview pass has counted.
    int32_t previewPages = 0;
    // The instance of the record being entered, opened with the window and
    // closed with it; the portal instance with its counter and the row
    // handle it walks.
    RelationInstance* recordInstance = nullptr;
    RelationInstance* portalInstance = nullptr;
    int16_t portalInstanceCount = 1;
    Handle portalHandle = nullptr;
    // Two bytes of the field entry, cleared at open.
    std::array<uint8_t, 2> entryState{};
    // 1 while the whole content awaits its redraw (partial redraws wait).
    uint8_t wholeContentInvalid = 1;
    // While set the window procedure leaves messages to the default MDI
    // handling (a window made minimised or hidden).
    uint8_t quietCreation = 0;
    // The script editor holds the file's scripts in the working slot.
    uint8_t scriptsInEditing = 0;
    // Above 0 the window's updates are deferred; 1 at creation until the
    // opener shows the window. Never negative; raised and lowered in pairs.
    int16_t updateLock = 1;
    // What the drawing bracket reads (app/support/doc_window_record.h):
    // the port override (none: the window), the zoom percent (100 at
    // creation), the window part last made current, the scroll position in
    // pixels (the drawing origin of Layout and Preview; in list view the
    // vertical one is the offset in the top row) and the visible rectangle
    // of the current part. Its in-use mark and mode follow the record's.
    DocumentWindowRecord drawing{};
    // The zoom kept for the other side of Preview, and the zoom the zoom
    // box returns to.
    int16_t otherZoomPercent = 100;
    int16_t previousZoomPercent = 100;
    uint8_t verticalBarShown = 0;
    uint8_t horizontalBarShown = 0;
    // The bars' maxima in pixels (kept here too, so that a window without
    // bars scrolls the same), and the wheel units short of a notch.
    int32_t scrollMaximumH = 0;
    int32_t scrollMaximumV = 0;
    // The vertical bar's value (pixels from the document's top). The
    // drawing's vertical scroll follows it (SyncListScroll): the same
    // outside list view, in list view only the remainder inside the top row.
    int32_t scrollBarV = 0;
    int32_t wheelRemainder = 0;
    HWND verticalBar = nullptr;
    HWND horizontalBar = nullptr;
    HWND growBox = nullptr;
    // The status area's layouts pop-up, and the Mode menu that stands at
    // the bar's seventh position while the window is active.
    MenuHandle layoutsMenu = nullptr;
    MenuHandle modeMenu = nullptr;
    // Points per inch of the page setup.
    int16_t pageResolutionH = 72;
    int16_t pageResolutionV = 72;
    // The content rectangle, window coordinates.
    Rect contentRect{};
    // Summary refresh armed, a summary redraw pending and the print code's
    // definitions flag (record display and printing); summary dependents
    // shown on the layout.
    uint8_t summaryRefreshArmed = 0;
    uint8_t definitionsPrinting = 0;
    uint8_t summaryDependents = 0;
    uint8_t toolLocked = 0;
    uint8_t createdByTool = 0;
    uint8_t labelsNeedLayout = 0;
    uint8_t layoutTextEditing = 0;
    // kPageState*: all preview pages counted, page store stale, search running.
    uint8_t pageStateFlags = 0;
    // Undo: its kind, the part undo set (48 elements, bit n of byte n / 8),
    // whether the menu offers Redo, and the sizes an undo takes back.
    uint8_t undoKind = 0;
    std::array<uint8_t, 6> partUndoSet{};
    uint8_t undoIsRedo = 0;
    int16_t columnWidthUndo = 0;
    int16_t partUndoShift = 0;
    int16_t layoutGrowth = 0;
    // The current layout's options, option n in bit n (kViewOption*).
    uint16_t viewOptions = 0;
    int16_t columnWidth = 0;
    int16_t columnCount = 0;
    // Fixed page margins: left, top, right, bottom (layout units).
    std::array<int16_t, 4> fixedMargins{};
    // The settings of Set Alignment: horizontal and vertical (0: none).
    std::array<uint8_t, 2> alignmentSettings{};
    // The Layout-mode tool (1 the pointer).
    uint8_t currentTool = 1;
    // Stored with the window state: the T-square position (layout units),
    // the AutoGrid step, the ruler unit (0 inches, 1 cm, 2 pixels), the
    // second unit byte and the layout settings word.
    int16_t tSquareH = 40;
    int16_t tSquareV = 50;
    int16_t gridSpacing = 6;
    uint8_t rulerUnit = 0;
    uint8_t secondUnit = 2;
    uint16_t layoutSettings = 0;
    // Pen and fill of the tool panel (pattern 1: none; width -1 hairline).
    int8_t penPattern = 1;
    int8_t penWidth = 0;
    uint32_t penColour = 0;
    int8_t fillPattern = 1;
    uint32_t fillColour = 0;
    // The text ruler's shown state (-1: none or mixed where a field says).
    struct TextRulerState {
        int16_t font = -1;
        int16_t size = -1;
        int16_t justification = 0;  // 0 left, 1 centred, -1 right, 2 full, -2 mixed
        int16_t face = 0;
        uint8_t unit = 0;
        int16_t tabKind = -1;  // 0 left, 1 right, 2 centred, 3 on a character
        Handle paragraph = nullptr;
        uint8_t textActive = 0;
        uint8_t paragraphActive = 0;
        uint8_t force = 0;
        Rect textArea{};
        uint8_t enableBits = 0;
    } ruler;
    // Page geometry in points (the page rectangle relative to the
    // printable area, left and top negative).
    int16_t printableWidth = 0;
    int16_t printableHeight = 0;
    Rect pageRect{};
    int32_t pageStartRecord = 0;
    int32_t currentPage = 1;
    // List view: the top record (1-based, 0 for an empty set), the record
    // ids the last full pass drew and their count, the current row's
    // offset (layout units) and whether the current row is placed.
    int32_t topRecord = 0;
    Handle drawnRecordIds = nullptr;
    int16_t drawnRowCount = 0;
    int32_t currentRowOffset = 0;
    uint8_t currentRowPlaced = 1;
    // The current layout's selection and parts (layout units).
    int16_t selectedObjectCount = 0;
    int16_t selectedPart = -1;
    int16_t bodyPart = -1;
    int16_t bodyTop = 0;
    int16_t bodyHeight = 0;
    int16_t leadingSummaryHeight = 0;
    int16_t layoutWidth = 0;
    // The file-options word (kDocPref*, app/files/document_preferences.h).
    uint16_t documentOptions = 0;
    // Byte 2 of the stored window state.
    uint8_t windowStateByte = 0;
    // The file code's open-file record.
    Handle openFileRecord = nullptr;
    // kAccess* and the context-menu flags (bit 4: Control-click opens none).
    uint8_t accessFlags = 0;
    uint8_t contextMenuFlags = 0;
    // Further work the idle walk does for the window (kPending2*; the
    // first pending byte is statusFlags, kPending*).
    uint8_t pendingFlags2 = 0;
    // When the window opened and the file's creation time from its usage
    // statistics, seconds since 1904.
    uint32_t openedAt = 0;
    uint32_t createdAt = 0;
    // The formats values are shown in: the stored ones (format) or the
    // system's (SetUseSystemFormats); none until the window sets it.
    const IntlFormatRec* formatsInUse = nullptr;
    // The window's OLE document (none until an object is embedded).
    void* oleDocument = nullptr;
    // Spelling as the user types: 8 off, 6 beep on a questionable word, 7
    // flash the menu bar.
    int16_t spellAsYouType = 8;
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

// Bits of DocumentRecord::windowFlags (bit 0 the lowest).
enum : uint32_t {
    kWindowFlagSingleUser = 1u << 0,
    kWindowFlagAutoGrid = 1u << 1,
    kWindowFlagRulerLines = 1u << 2,
    kWindowFlagTSquares = 1u << 3,
    kWindowFlagGraphicRulers = 1u << 4,
    kWindowFlagSizePalette = 1u << 5,
    kWindowFlagSampleData = 1u << 6,
    kWindowFlagStatusArea = 1u << 7,
    kWindowFlagPageMargins = 1u << 8,
    kWindowFlagFieldBoundaries = 1u << 9,
    kWindowFlagTextBoundaries = 1u << 10,
    kWindowFlagButtons = 1u << 11,
    kWindowFlagSlidingObjects = 1u << 12,
    kWindowFlagNonPrinting = 1u << 13,
    kWindowFlagNoLayoutAccess = 1u << 14,
    kWindowFlagStoredSortOrder = 1u << 15,
    kWindowFlagLayoutTools = 1u << 16,
    kWindowFlagFormatsDiffer = 1u << 17,
    kWindowFlagUseSystemFormats = 1u << 18,
    kWindowFlagRecordsLocked = 1u << 19,
    kWindowFlagMinimised = 1u << 20,  // stored copy only
    kWindowFlagMaximised = 1u << 21,  // stored copy only
    kWindowFlagRecordCommands = 1u << 22,
    kWindowFlagTextRuler = 1u << 23,
    kWindowFlagShowObjects = 1u << 24,
    kWindowFlagFormatsCheck = 1u << 25,
    kWindowFlagStatusLocked = 1u << 26,  // never stored
    kWindowFlagZoomLocked = 1u << 27,    // never stored
    kWindowFlagOneTimeStep = 1u << 28,
};
// Bits of DocumentRecord::statusFlags (the window's first pending byte)
// and of pendingFlags2.
enum : uint8_t {
    kPendingCloseNow = kStatusCloseRequested,
    kPendingCloseWhenIdle = kStatusClosingScript,
    kPendingScriptChanges = (1u << 3) | (1u << 4),
    kPendingTemporaryKeys = 1u << 5,
    kPendingRecordChanges = 1u << 6,
};
enum : uint8_t {
    kPending2Summaries = 1u << 0,
    kPending2LayoutChanged = 1u << 1,
    kPending2LayoutsMenu = 1u << 2,
    kPending2TextRuler = 1u << 3,
    kPending2RedrawRecord = 1u << 4,
};
// Options of DocumentRecord::viewOptions.
enum : uint16_t {
    kViewOptionFixedMargins = 1u << 6,
    kViewOptionFacingPages = 1u << 7,
    kViewOptionColumnBand = 1u << 8,
    kViewOptionListView = 1u << 9,
    kViewOptionColumns = 1u << 10,
    kViewOptionVerticalLabels = 1u << 11,
    kViewOptionTextRuler = 1u << 12,
};
// Bits of DocumentRecord::pageStateFlags.
enum : uint8_t {
    kPageStateCounted = 1u << 0,
    kPageStateStale = 1u << 2,
    kPageStateSearching = 1u << 3
};
