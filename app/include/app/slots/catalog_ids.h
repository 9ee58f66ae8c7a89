// The catalogue ids: the one-byte keys {2, 1, id} under which the program
// stores each kind of thing, named once, grouped by the level they name a
// key of. The same byte means different things at different levels (5 is
// the records at the top level, the definitions under the fields' level, a
// layout's text list inside a layout), so an id is always read with its
// level. Each row's bytes are told in docs/FILE_FORMAT.md, in the section
// named beside its group (7: the engine's top-level keys; 8: structures
// under any level; 8a: the record layer's keys).
#pragma once

#include <cstdint>

namespace catalog {

// Under any level (8, 8a).
inline constexpr uint8_t kCounter = 0;      // the level's serial counter
inline constexpr uint8_t kBeforeFirst = 0;  // {2, 1, 0}: before every serial key
inline constexpr uint8_t kPastLast = 255;   // {2, 1, 255}: after every serial key

// The top level of a database file (7, 8, 8a).
namespace top {
inline constexpr uint8_t kIndexes = 1;         // 1/F/W/R: the field indexes
inline constexpr uint8_t kDocument = 2;        // 2/...: the file's own records (namespace document)
inline constexpr uint8_t kFields = 3;          // 3/...: the field definitions (namespace fields)
inline constexpr uint8_t kLayouts = 4;         // 4/...: the layouts (namespace kind, layout)
inline constexpr uint8_t kRecords = 5;         // 5/R/F: the records' values
inline constexpr uint8_t kFindRequests = 6;    // 6/5/R: the find requests
inline constexpr uint8_t kFoundSet = 7;        // 7/R: the found set
inline constexpr uint8_t kSortedOrder = 8;     // 8/...: the sorted set's tree
inline constexpr uint8_t kSummaryResults = 9;  // 9/...: summary results (calc/summary_fields.h)
inline constexpr uint8_t kSortOrder = 10;      // 10/{n}: the sort order's entries
inline constexpr uint8_t kImportOrder = 11;    // 11/s: import order entries
inline constexpr uint8_t kExportOrder = 12;    // 12/1/s: export order entries
inline constexpr uint8_t kAllRecords = 13;     // 13/R: every record of the file
inline constexpr uint8_t kDependencies =
    14;                                  // 14/...: fields to recompute (namespace dependencies)
inline constexpr uint8_t kScripts = 17;  // 17/...: the scripts (namespace kind, script)
inline constexpr uint8_t kGuestMatches = 18;  // 18/n: a guest's kept match result (hosted file)
inline constexpr uint8_t kRecordChecks = 22;  // 22/F: fields validated when a record is left
inline constexpr uint8_t kPrivileges = 23;    // 23/...: passwords and groups (namespace privileges)
inline constexpr uint8_t kPreferences = 24;   // the stored preferences (dropped by Recover)
inline constexpr uint8_t kFonts = 25;         // 25/{i}: the file's font table
inline constexpr uint8_t kPageStore = 26;     // a preview's page store (dropped by Recover)
inline constexpr uint8_t kPictures = 31;      // named objects: pictures and container data
inline constexpr uint8_t kFileReferences = 32;  // named objects: file references
inline constexpr uint8_t kValueLists = 33;      // named objects: value lists
inline constexpr uint8_t kColumnCache = 41;     // 41/4/...: the layouts' column lists as text
inline constexpr uint8_t kWholeFileLock = 61;   // the key a whole-file host lock is taken on
inline constexpr uint8_t kUndoSnapshotA = 62;   // an undo snapshot (deleted at open and by Recover)
inline constexpr uint8_t kUndoSnapshotB = 63;   // the other undo snapshot
inline constexpr uint8_t kRelationships = 251;  // named objects: relationships
inline constexpr uint8_t kTodayStamp = 253;     // "m/d/yy": the day the today list was last run
inline constexpr uint8_t kRecoveryWork = 254;   // Recover's work level while it runs
}  // namespace top

// The top level of a document's scratch file: work that lives as long as
// the document is open.
namespace scratch {
inline constexpr uint8_t kRelatedSets = 15;    // 15/R/L: related sets built per record
inline constexpr uint8_t kTabOrderWork = 21;   // 21/...: the Set Tab Order mode's working set
inline constexpr uint8_t kObjectScans = 19;    // 19/s: scans over named objects
inline constexpr uint8_t kOrderWork = 29;      // 29/8: work of the found set's order
inline constexpr uint8_t kQueue = 31;          // 31/200: keys queued for deletion
inline constexpr uint8_t kRecordStates = 200;  // 200/R: a record's pending notice or guest state
inline constexpr uint8_t kCreatedWithoutEdit = 201;  // 201/R: new records not yet edited
inline constexpr uint8_t kTempLists = 202;           // 202/s: temporary record lists
inline constexpr uint8_t kMarked = 203;              // 203/R: records marked for deletion
inline constexpr uint8_t kDependencyBuild = 254;     // a dependency build's index while it runs
inline constexpr uint8_t kSortWork = 240;            // 240/...: sort work levels
inline constexpr uint8_t kFieldList = 252;           // 252/s: the rows of a field chooser list
inline constexpr uint8_t kFindWork = 254;  // 254/n: a find's levels while it runs (find_work)
inline constexpr uint8_t kPendingFieldChanges = 253;  // 253/F: a field's pending change
}  // namespace scratch

// Under scratch::kDependencyBuild, beside the lists' keys: the build's sets.
namespace dependency_build {
inline constexpr uint8_t kUnstorable = 250;         // 250/F: calculations found unstorable
inline constexpr uint8_t kFoundSetCollected = 253;  // 253/F: the found-set dependents so far
inline constexpr uint8_t kClosed = 254;             // 254/L: the lists already closed
}  // namespace dependency_build

// Under scratch::kFindWork: the levels one find fills.
namespace find_work {
inline constexpr uint8_t kRequest = 1;    // a request's found records
inline constexpr uint8_t kCriterion = 2;  // one criterion's found records
inline constexpr uint8_t kUnindexed = 3;  // the values an unindexed search reads
inline constexpr uint8_t kRelated = 4;    // the related file's found records
}  // namespace find_work

// Under scratch::kSortWork: the work levels of sorting.
namespace sort_work {
inline constexpr uint8_t kRelatedSorts = 5;   // 240/5/P: the sorts of related levels in progress
inline constexpr uint8_t kSetSorts = 8;       // 240/8/s: a record set's sort work
inline constexpr uint8_t kOrderCopy = 10;     // 240/10/leaf: the sort dialog's copy of an order
inline constexpr uint8_t kPlainLeaf = 10;     // its leaf when the order names no related field
inline constexpr uint8_t kRelatedLeaf = 251;  // its leaf when it may name related fields
inline constexpr uint8_t kRelationshipOrder = 254;  // 240/254: the relationship dialog's order
}  // namespace sort_work

// Under top::kExportOrder.
namespace export_order {
inline constexpr uint8_t kEntries = 1;  // 12/1/s: the entries
}  // namespace export_order

// Under scratch::kQueue.
namespace queue {
inline constexpr uint8_t kQueuedKeys = 200;
}  // namespace queue

// Under top::kDocument (7, 8).
namespace document {
inline constexpr uint8_t kCurrentLayout = 1;  // the layout shown last
inline constexpr uint8_t kPageSetup = 2;      // 2/2/k: the page set-up (page_setup below)
inline constexpr uint8_t kSavedValues =
    3;  // 2/3/R: a record's values saved for revert and reinversion
inline constexpr uint8_t kRecordCount = 4;  // the record count of a properly closed file
inline constexpr uint8_t kMadeBy = 5;       // the version text of the program that made it
inline constexpr uint8_t kWindowState = 6;  // the window state, 33 bytes
inline constexpr uint8_t kNewestOpener =
    8;                                   // the version text of the newest program that opened it
inline constexpr uint8_t kFormats = 13;  // the format record, 50 bytes
inline constexpr uint8_t kImportFormat = 14;   // the last import format, 7 bytes
inline constexpr uint8_t kFormatNames = 16;    // the names record, 606 bytes
inline constexpr uint8_t kPreferences = 24;    // the stored preferences (dropped by Recover)
inline constexpr uint8_t kWebSettings = 25;    // 25/k: the web view settings
inline constexpr uint8_t kStatistics = 252;    // the usage statistics, 236 bytes
inline constexpr uint8_t kCreationDate = 253;  // "m/d/yy": the day a new file was made
}  // namespace document

// Under document::kPageSetup (2/2).
namespace page_setup {
inline constexpr uint8_t kOlderRecord = 1;  // 2/2/1: an older generation's record, 122 bytes
inline constexpr uint8_t kDevice = 2;       // 2/2/2: the header, 26 bytes, then the device mode
inline constexpr uint8_t kOptions = 3;      // 2/2/3: the print options, 24 bytes
}  // namespace page_setup

// Under document::kWebSettings (2/25): what the file's sharing through
// plug-ins keeps.
namespace web_settings {
inline constexpr uint8_t kRecord = 1;       // 25/1: the sharing settings, 21 bytes
inline constexpr uint8_t kPlugins = 5;      // 25/5/name: the plug-ins sharing the file
inline constexpr uint8_t kSortFields = 10;  // 25/10/{n}: the predefined sort fields
}  // namespace web_settings

// Under a kind of named things: top::kLayouts, top::kScripts, and the
// named objects' kinds (top::kPictures, kFileReferences, kValueLists,
// kRelationships). Field definitions (top::kFields) follow the same plan.
namespace kind {
inline constexpr uint8_t kNameIndex = 1;      // 1/name: the id of a name; the objects' checksums
inline constexpr uint8_t kOrder = 3;          // 3/{n}: the stored order
inline constexpr uint8_t kItems = 5;          // 5/id: one level per thing
inline constexpr uint8_t kDisplayNames = 31;  // 31/key: the named objects' display names
}  // namespace kind

// Inside a named object's level (kind::kItems/name).
namespace named_object {
inline constexpr uint8_t kEntry = 1;  // the flavour list
}  // namespace named_object

// Under top::kFields (8: 3/...).
namespace fields {
inline constexpr uint8_t kNames = 1;         // 3/1/name: the id of a canonical name
inline constexpr uint8_t kCategories = 2;    // 3/2/c/F: the fields by category
inline constexpr uint8_t kOrder = 3;         // 3/3/{n}: the creation order
inline constexpr uint8_t kCount = 4;         // 3/4: the field count
inline constexpr uint8_t kDefinitions = 5;   // 3/5/F: one level per field
inline constexpr uint8_t kGlobalValues = 8;  // 3/8: the global fields' values
inline constexpr uint8_t kContainers = 15;   // 3/15/F: the container fields
// 3/15/R: backup copies of changed records, kept only when the document
// asks for them (nothing asks yet). The same level as the container fields':
// a record key and a field id are both serials and can be equal.
inline constexpr uint8_t kChangedRecordBackups = 15;
// 3/2/5/R: backup copies of deleted records, likewise; in the categories'
// level, beside category 5's fields.
inline constexpr uint8_t kDeletedRecordBackups = 2;
}  // namespace fields

// Under fields::kCategories (3/2/c/F): a few of the categories by name.
namespace field_category {
inline constexpr uint8_t kStoredContainer = 5;  // data fields of type container
inline constexpr uint8_t kSummary = 7;          // summary fields
inline constexpr uint8_t kGlobal = 8;           // global fields
}  // namespace field_category

// Under top::kPrivileges (23/...). The passwords' and the groups' branches
// each keep their entries in a level kEntries; a password's, a field's and a
// layout's group list (kGroupList) names the groups that have it, each group
// key with one byte: 1 accessible, 2 read only (no byte: accessible); the
// one-byte key 00 only keeps an empty list in being.
namespace privileges {
inline constexpr uint8_t kPasswords = 5;       // 23/5/5/P: one level per password
inline constexpr uint8_t kGroups = 14;         // 23/14/5/G: each group's name
inline constexpr uint8_t kEntries = 5;         // the entries' level under either branch
inline constexpr uint8_t kPasswordRecord = 1;  // 23/5/5/P/1: the password record
inline constexpr uint8_t kGroupList = 14;      // P/14/G, 3/5/F/14/G, 4/5/L/14/G
inline constexpr uint8_t kListPlaceholder = 0;
}  // namespace privileges

// Inside a field's level (3/5/F).
namespace field {
inline constexpr uint8_t kName = 1;            // the name as typed
inline constexpr uint8_t kDefinition = 2;      // the definition summary, 12 bytes
inline constexpr uint8_t kFormula = 5;         // a calculation's formula, a summary's record
inline constexpr uint8_t kCode = 6;            // the compiled formula
inline constexpr uint8_t kChangeCounts = 252;  // the change counts
}  // namespace field

// Inside a layout's level (4/5/id).
namespace layout {
inline constexpr uint8_t kName = 1;
inline constexpr uint8_t kSetup = 2;
inline constexpr uint8_t kAttributes = 3;  // the objects' records, by object key
inline constexpr uint8_t kObjectList = 4;  // the drawing-order list of objects
inline constexpr uint8_t kTexts = 5;
inline constexpr uint8_t kParts = 10;
inline constexpr uint8_t kTabOrder = 21;    // 21/{n}: the tab order's pairs
inline constexpr uint8_t kFieldIndex = 15;  // which objects show which field
inline constexpr uint8_t kTabNumbers = 23;  // 23/k: a field object's tab numbers, by object key
}  // namespace layout

// Inside a layout's field index (layout::kFieldIndex).
namespace field_index {
inline constexpr uint8_t kRelated = 251;  // 251/relationship/...: fields shown through one
}  // namespace field_index

// Inside a layout's directory entry (4/1/id).
namespace layout_summary {
inline constexpr uint8_t kStamp = 0;   // change stamp: 02, then a 16-bit counter
inline constexpr uint8_t kName = 1;    // the layout's name
inline constexpr uint8_t kHidden = 2;  // key only: hidden from the layouts menu
}  // namespace layout_summary

// Inside a layout's part (layout::kParts/n).
namespace layout_part {
inline constexpr uint8_t kRecord = 2;
}  // namespace layout_part

// Under top::kColumnCache.
namespace column_cache {
inline constexpr uint8_t kHeads = 1;    // 41/4/1/L: a layout's column heads
inline constexpr uint8_t kColumns = 5;  // 41/4/5/L: a layout's columns
}  // namespace column_cache

// Inside a layout's column heads (41/4/1/L).
namespace column_heads {
inline constexpr uint8_t kStamp = 0;  // the layout's stamp the heads were made from
inline constexpr uint8_t kCount = 4;  // the number of columns
}  // namespace column_heads

// Inside a node of a record set kept as a tree (8a).
namespace set_tree {
inline constexpr uint8_t kGroup = 254;       // the group of the nodes below the node
inline constexpr uint8_t kParentLink = 255;  // where the node's entry lies in its parent
}  // namespace set_tree

// Inside a script's level (17/5/id).
namespace script {
inline constexpr uint8_t kName = 1;
inline constexpr uint8_t kSteps = 5;
inline constexpr uint8_t kStepCalculations = 7;  // 7/options: a step's calculation text
inline constexpr uint8_t kImportOrder = 11;
inline constexpr uint8_t kExportOrder = 12;
}  // namespace script

// Inside a record's level (5/R), beside the values keyed by field.
namespace record {
inline constexpr uint8_t kModCount = 252;  // the modification count, 5 bytes
}  // namespace record

// Under top::kDependencies: the lists of fields to recompute, by what
// changed; the others are keyed by the field that changed.
namespace dependencies {
inline constexpr uint8_t kWholeRecord = 0;       // the record as a whole (new records)
inline constexpr uint8_t kAnyChange = 250;       // any change of the record
inline constexpr uint8_t kRelatedIndex = 251;    // fields read through relationships
inline constexpr uint8_t kModStamps = 252;       // modification stamps
inline constexpr uint8_t kToday = 253;           // fields that read today's date
inline constexpr uint8_t kSingleValueSet = 254;  // fields holding one value for every record
inline constexpr uint8_t kMaster = 255;          // every field with dependents
}  // namespace dependencies

// Under dependencies::kRelatedIndex (14/251/...): one level per relationship
// (its related fields, then kAll), and the work sets of the index's build.
namespace related_index {
inline constexpr uint8_t kHandled = 253;    // 251/253/F: calculations already closed (build only)
inline constexpr uint8_t kCollected = 254;  // 251/254/F: one related field's fields (build only)
inline constexpr uint8_t kAll = 255;        // 251/R/255/F: every field read through R
}  // namespace related_index

}  // namespace catalog
