// The set of records a document window shows, and the commands that change
// it: every record (K13) or a found set (K7 of the fifth slot) that a find
// or an omit made; the window's find requests (K6/K5) kept in order as the
// window changes mode; sorting the set by the stored sort order.
//
// The commands first commit the record being edited and do nothing more
// when that is refused; their errors go to ReportError.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/records/relation_instance.h"

// Error codes of the commands.
constexpr int16_t kNoValidCriteria = 400;
constexpr int16_t kNoRecordsMatched = 401;
constexpr int16_t kFewerRecordsLeft = 405;
constexpr int16_t kFindModified = 3001;

// A find that found nothing: the message is STR_ 49.3 (no record matched)
// or 49.4 (no valid criteria) in alert 1585: Modify Find (a script pauses
// at Modify Last Find with 3001 as its error; the set is restored and the
// window stays in Find mode), Cancel (the set is restored and a script
// halts; also when the alert cannot be shown), Continue (401 or 400 is
// recorded for a script). Continue is hidden outside scripts, Cancel while
// the script forbids cancelling it; under error capture or in no-alerts
// mode nothing is shown and the answer is Continue. restore: go back to
// the previous set; browse: go to Browse mode.
constexpr int16_t kNoMatchMessage = 3, kNoCriteriaMessage = 4;
constexpr int16_t kFindModify = 1, kFindCancel = 2, kFindContinue = 3;
void ReportFindFailed(DocumentRecord* document, int16_t messageIndex, bool* restore, bool* browse);

// Back to every record: no found set, no sort order, the window redrawn.
void ResetFoundSet(DocumentRecord* document);
// Makes K7 the window's set; with count the found count is counted from it
// (otherwise the caller has set it). The first record of it becomes current.
void UseFoundSet(DocumentRecord* document, uint8_t count);

void FindAllCommand(DocumentRecord* document);
// The records that the found set leaves out (none when there is no found set).
void FindOmittedCommand(DocumentRecord* document);
// Takes the current record (with multiple, a number of records from it on)
// out of the found set.
void OmitCommand(DocumentRecord* document, uint8_t multiple);
// The number of records to omit: from the running step, or asked with
// dialog 515. False to stop.
bool OmitMultipleDialog(DocumentRecord* document, int32_t* count);
// Records from the current one to the end of the set, the current included.
int32_t RecordsFromCurrent(DocumentRecord* document);
void PerformFindCommand(DocumentRecord* document);
void DeleteAllRecordsCommand(DocumentRecord* document, uint8_t ask);
void SortRecordsCommand(DocumentRecord* document);

// One empty request in place of the window's requests.
void ResetFindRequests(DocumentRecord* document);
// The request instance (requests set) or the main instance.
RelationInstance* GetRecordSetInstance(DocumentRecord* document, uint8_t requests);
