// The document window layer's answers to the record layer.
#include "app/docwindow/docwindow_layer.h"

#include <cstring>

#include "app/docwindow/browse_areas.h"
#include "app/docwindow/container_actions.h"
#include "app/docwindow/document_lifecycle.h"
#include "app/docwindow/find_mode.h"
#include "app/docwindow/format_choice.h"
#include "app/docwindow/layout_furniture.h"
#include "app/docwindow/ole_objects.h"
#include "app/docwindow/preview_pages.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/record_drawing.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/redraw_calls.h"
#include "app/docwindow/tab_order_set.h"
#include "app/docwindow/value_list_routes.h"
#include "app/files/documents.h"
#include "app/layout/layout_areas.h"
#include "app/records/field_names.h"
#include "app/records/field_refs.h"
#include "app/records/relation_table.h"
#include "app/records/relationships.h"
#include "app/records/window_services.h"
#include "app/support/doc_window_record.h"
#include "app/support/error_subject_services.h"
#include "app/support/pending_ole_object.h"
#include "docwindow/formula_reach.h"

namespace {

// Every notice of a change tells Preview that its pages may have changed.
class DocWindowServices final : public WindowServices {
  public:
    void InvalidateRecordArea(DocumentRecord* d, uint8_t recount) override {
        // The method hides the free function of the same name, so the :: here and in the methods
        // below is what reaches the window code; without it each would call itself. The pages are
        // marked before the call is passed on.
        MarkPreviewPagesStale(d);
        ::InvalidateRecordArea(d, recount);
    }
    void InvalidateFieldInWindow(DocumentRecord* d, const uint8_t* recordKey, uint8_t mode,
                                 uint8_t flag, uint8_t recount) override {
        // Only mode 0 marks the pages; a nonzero mode is passed on to the window and leaves
        // Preview's pages as they are.
        if (!mode) MarkPreviewPagesStale(d);
        ::InvalidateFieldInWindow(d, recordKey, mode, flag, recount);
    }
    void UpdateRecordDisplay(DocumentRecord* d, uint8_t recount, uint8_t notCommit) override {
        MarkPreviewPagesStale(d);
        ::UpdateRecordDisplay(d, recount, notCommit);
    }
    void RefreshRelatedDisplay(RelationInstance* r, const uint8_t* relation, const uint8_t* field,
                               int16_t repetition, uint8_t sameRecord, uint8_t force,
                               uint8_t relatedIndex) override {
        // The test guards only the read of r->document. A null instance is still passed on, so the
        // function called must decide what to do with it.
        if (r) MarkPreviewPagesStale(r->document);
        ::RefreshRelatedDisplay(r, relation, field, repetition, sameRecord, force, relatedIndex);
    }
    void RedrawRelatedFields(DocumentRecord* d, const uint8_t* sourceKey,
                             const uint8_t* relation) override {
        MarkPreviewPagesStale(d);
        ::RedrawRelatedFields(d, sourceKey, relation);
    }
    void DrawRelationRecord(RelationInstance* instance, int16_t mode, int16_t part) override {
        // An instance whose RelationModeFlag is set leaves the pages alone, but the draw is passed
        // on in either case, as it is for a null instance.
        if (instance && !RelationModeFlag(instance)) MarkPreviewPagesStale(instance->document);
        ::DrawRelationRecord(instance, mode, part);
    }
    // Passed straight through without marking the pages, as are GotoRecordInDoc, CountFindRequests
    // and RebuildSetTabOrder.
    void InvalidateStatusArea(DocumentRecord* d) override { ::InvalidateStatusArea(d); }

    bool GotoRecordInDoc(DocumentRecord* d, int32_t n, int32_t unused) override {
        return ::GotoRecordInDoc(d, n, unused);
    }
    void CountFindRequests(DocumentRecord* d, uint8_t create) override {
        ::CountFindRequests(d, create);
    }
    void SetUseSystemFormats(DocumentRecord* d, bool toggle, bool use) override {
        MarkPreviewPagesStale(d);
        ::SetUseSystemFormats(d, toggle, use);
    }
    void RebuildSetTabOrder(DocumentRecord* d) override { ::RebuildSetTabOrder(d); }
};

// InstallDocWindowLayer hands out the address of this object and of the ones below, so they have
// static storage and outlive the call.
DocWindowServices g_docWindows;

class WindowAreas final : public WindowAreaServices {
  public:
    // Shares the free function's choice by mode, so that the record layer and direct callers get
    // the same rectangle.
    void PartArea(DocumentWindowRecord* w, Rect* rect, Point* offset, uint8_t part) override {
        DocumentWindowPartArea(w, rect, offset, part);
    }
    void DocumentExtent(DocumentWindowRecord* w, int32_t* width, int32_t* height) override {
        // The document is looked up only from Layout mode upwards; below that d stays null and the
        // Browse branch answers from w alone.
        DocumentRecord* d = w->mode >= kModeLayout ? DocumentOfDrawing(w) : nullptr;
        // The order of the tests matters: Browse and Find are settled first, and the last branch
        // takes the Layout or later modes for which no document was found, working from the
        // drawing record itself. Keep the branches in step with DocumentWindowPartArea, which
        // makes the same choice for rectangles.
        if (w->mode <= kModeFind)
            BrowseDocumentExtent(w, width, height);
        else if (d && w->mode == kModePreview)
            PreviewContentSize(d, width, height);
        else if (d)
            GetLayoutDocumentSize(d, width, height);
        else
            LayoutDocumentExtent(w, width, height);
    }
};

WindowAreas g_windowAreas;

class OleObjects final : public OleObjectServices {
  public:
    int32_t DisposeObject(QxOleObject* object) override { return DisposeOleObject(object); }
};

OleObjects g_oleObjects;

// The field a reported error is about, named and shown.
class ErrorSubjectAnswers final : public ErrorSubjectServices {
  public:
    // Names are length-prefixed: the first byte is the count. Writing zero there first gives the
    // caller an empty name when there is no document or the field name is empty.
    void FieldName(DocumentRecord* d, const uint8_t* field, uint8_t* text) override {
        text[0] = 0;
        if (d && field[0] != 0) ObjectDisplayName(d, field, text);
    }
    void RelationshipName(DocumentRecord* d, const uint8_t* field, uint8_t* text) override {
        text[0] = 0;
        if (!d) return;
        // SplitFieldRef gets a private copy because the caller's field is const. The copy takes
        // the length byte and the characters, so a name of 5 characters copies 6 bytes; the whole
        // reference must fit in kFieldRefRoom.
        uint8_t key[kFieldRefRoom], relation[kFieldRefRoom];
        uint16_t repetition = 1;
        std::memcpy(key, field, field[0] + 1u);
        SplitFieldRef(key, relation, &repetition);
        // An empty relation part after the split means there is no relationship to name, and text
        // stays empty.
        if (relation[0] != 0) ::RelationshipName(d, relation, text);
    }
    void ShowField(DocumentRecord* d, const uint8_t* field) override {
        // The instance being worked in is preferred, with the main one as fallback. With neither,
        // or with an empty field name, nothing is shown.
        RelationInstance* record =
            d ? (d->currentInstance ? d->currentInstance : d->mainInstance) : nullptr;
        if (record && field[0] != 0) GoToFieldByName(record, 0, field);
    }
};
ErrorSubjectAnswers g_errorSubjects;

}  // namespace

// Chooses by mode who works out the rectangle and offset of a window part. As d stays null below
// Layout mode, and also when the drawing has no document, the final branch must be able to answer
// from w alone.
void DocumentWindowPartArea(DocumentWindowRecord* w, Rect* rect, Point* offset, uint8_t part) {
    DocumentRecord* d = w->mode >= kModeLayout ? DocumentOfDrawing(w) : nullptr;
    if (w->mode <= kModeFind)
        BrowsePartArea(w, rect, offset, part);
    else if (d && w->mode == kModePreview)
        PreviewPartRect(d, rect, offset, part);
    else if (d)
        // Layout draws from the content rectangle's top-left, beside the
        // status area, as Browse does.
        GetWindowPartRect(d, rect, offset, part);
    else
        LayoutPartArea(w, rect, offset, part);
}

// Connects this layer to the service interfaces through which other layers call it. The calls that
// take an address pass an object or a returned reference; the rest do their own registration. Run
// it before anything asks these services for an answer.
void InstallDocWindowLayer() {
    InstallErrorSubjectServices(&g_errorSubjects);
    InstallWindowServices(&g_docWindows);
    InstallWindowAreaServices(&g_windowAreas);
    InstallPreviewPageServices(&PreviewPageStore());
    InstallOleObjectServices(&g_oleObjects);
    InstallFormulaReach();
    InstallDocumentServices(&DocumentWindowServices());
    InstallValueListRoutes();
    InstallContainerRoutes();
}
