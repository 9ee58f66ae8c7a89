// The document window's redraws of record areas, fields, status areas and
// records, which the record layer asks for through records/window_services.h
// (record_redraw.cpp performs them; record_redraw.h has the rest). Every
// call is also recorded per document so that callers can be checked.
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

// Browse and Find: the whole content invalidated (recount: the status
// area and list range first); notify: the calculations told that the whole
// file changed (any mode).
void InvalidateRecordArea(DocumentRecord* document, uint8_t recount, uint8_t notify = 0);
// A changed record named by its key, in the mode that shows it (find
// request: Find): the current record is redrawn at once, a list row
// invalidated (rows moved: from it to the area's foot), another record of
// a form is not on screen.
void InvalidateFieldInWindow(DocumentRecord* document, const uint8_t* recordKey,
                             uint8_t findRequest, uint8_t skipSearch, uint8_t rowsMoved);
// After the found set, the current record or the count changed: the
// marker and counts (at once with drawNow, else invalidated) and the
// record's header and footer; a full redraw gives way to the lighter one
// while a key message waits.
void UpdateRecordDisplay(DocumentRecord* document, uint8_t drawNow, uint8_t fullRedraw);
// After a field value changed: the objects showing it marked (the edited
// repetition's with its own bit, the edited object left to its editor;
// allRows: every row and repetition); with dependents the fields of this
// file listed in the related-reference index under the relationship and
// field too, their summaries' results dropped. A sorted set whose sort
// keys hold a changed field becomes semi-sorted.
void RefreshRelatedDisplay(RelationInstance* instance, const uint8_t* relation,
                           const uint8_t* field, int16_t repetition, uint8_t wholeRecord,
                           uint8_t allRows, uint8_t dependents);
void RedrawRelatedFields(DocumentRecord* document, const uint8_t* sourceKey,
                         const uint8_t* relation);
void RedrawEditedRecord();
void RedrawStatusArea(DocumentRecord* document, uint8_t which);
void InvalidateStatusArea(DocumentRecord* document);
// Any mode: the content invalidated once until it is painted; the record
// redraw pending is dropped either way.
void InvalidateContent(DocumentRecord* document);
void ResetWindowPageState(DocumentRecord* document);
// A call recorded by the code that performs it (the scroll ranges).
void NoteRedrawCall(const DocumentRecord* document, RedrawCall call);

// The calls recorded for the document (none for calls naming no document),
// in order (of the newest 512 at least); cleared by ClearRedrawLog.
std::vector<RedrawCall> RedrawLog(const DocumentRecord* document);
void ClearRedrawLog();
