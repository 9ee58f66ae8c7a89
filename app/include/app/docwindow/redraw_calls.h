// The document window's redraws of record areas, fields, status areas and
// records, which the record layer asks for through records/window_services.h.
// No window draws anything yet; every call is recorded per document so that
// callers can be checked.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/files/documents.h"
#include "app/records/relation_instance.h"
#include "app/records/value_accessors.h"

enum class RedrawCall : uint8_t {
    kInvalidateRecordArea,
    kInvalidateFieldInWindow,
    kUpdateRecordDisplay,
    kRefreshRelatedDisplay,
    kRedrawRelatedFields,
    kDrawRelationRecord,
    kRedrawEditedRecord,
    kRedrawStatusArea,
    kInvalidateStatusArea,
    kInvalidateContent,
    kScrollRecordIntoView,
    kResetWindowPageState,
    kUpdateScrollBars,
};

void InvalidateRecordArea(DocumentRecord* document, uint8_t recount);
void InvalidateFieldInWindow(DocumentRecord* document, const uint8_t* recordKey, uint8_t mode,
                             uint8_t flag, uint8_t recount);
void UpdateRecordDisplay(DocumentRecord* document, uint8_t recount, uint8_t notCommit);
// Recorded for the instance's document; with relatedIndex the summaries
// listed in its related-reference index under the relationship and field
// drop their results.
void RefreshRelatedDisplay(RelationInstance* instance, const uint8_t* relation,
                           const uint8_t* field, int16_t repetition, uint8_t sameRecord,
                           uint8_t force, uint8_t relatedIndex);
void RedrawRelatedFields(DocumentRecord* document, const uint8_t* sourceKey,
                         const uint8_t* relation);
void RedrawEditedRecord();
void RedrawStatusArea(DocumentRecord* document, uint8_t which);
void InvalidateStatusArea(DocumentRecord* document);
void InvalidateContent(DocumentRecord* document);
void ResetWindowPageState(DocumentRecord* document);
// A call recorded by the code that performs it (the scroll ranges).
void NoteRedrawCall(const DocumentRecord* document, RedrawCall call);

// The calls recorded for the document (none for calls naming no document),
// in order (of the newest 512 at least); cleared by ClearRedrawLog.
std::vector<RedrawCall> RedrawLog(const DocumentRecord* document);
void ClearRedrawLog();
