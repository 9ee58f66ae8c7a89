// What the record layer asks of document windows: redraws of record areas,
// fields, status areas and records after records change; the window moved
// to a record; its find requests counted again. The document window layer
// installs its answers at start-up (docwindow/docwindow_layer.h); no window
// draws anything yet, and every redraw is recorded per document there
// (docwindow/redraw_calls.h).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/installed_services.h"

struct DocumentRecord;
struct RelationInstance;

class WindowServices {
  public:
    virtual ~WindowServices() = default;

    // ---- Redraws --------------------------------------------------------------------

    virtual void InvalidateRecordArea(DocumentRecord* document, uint8_t recount) = 0;
    virtual void InvalidateFieldInWindow(DocumentRecord* document, const uint8_t* recordKey,
                                         uint8_t mode, uint8_t flag, uint8_t recount) = 0;
    virtual void UpdateRecordDisplay(DocumentRecord* document, uint8_t recount,
                                     uint8_t notCommit) = 0;
    // The objects of the instance's window that show the field (through
    // the relationship when one is given) marked for redrawing; force: on
    // whatever record is shown. relatedIndex: the fields and summaries
    // listed under relationship and field in the related-reference index
    // are redrawn too, the summaries' results dropped.
    virtual void RefreshRelatedDisplay(RelationInstance* instance, const uint8_t* relation,
                                       const uint8_t* field, int16_t repetition, uint8_t sameRecord,
                                       uint8_t force, uint8_t relatedIndex) = 0;
    virtual void RedrawRelatedFields(DocumentRecord* document, const uint8_t* sourceKey,
                                     const uint8_t* relation) = 0;
    virtual void DrawRelationRecord(RelationInstance* instance, int16_t mode, int16_t part) = 0;
    virtual void InvalidateStatusArea(DocumentRecord* document) = 0;

    // ---- The window's records ------------------------------------------------------

    // Record n of the window's set, entering the active field there again;
    // the error reported (docwindow/record_commits.h).
    virtual bool GotoRecordInDoc(DocumentRecord* document, int32_t n, int32_t unused) = 0;
    // The window's find requests counted again, an edited request committed
    // first; with create an empty one made when there is none
    // (docwindow/find_mode.h).
    virtual void CountFindRequests(DocumentRecord* document, uint8_t create) = 0;

    // ---- Formats --------------------------------------------------------------------

    // The document follows the system's formats (use; with toggle the
    // opposite of what it follows now) or its own, and is redrawn
    // (docwindow/format_choice.h).
    virtual void SetUseSystemFormats(DocumentRecord* document, bool toggle, bool use) = 0;

    // ---- Layouts --------------------------------------------------------------------

    // Field objects were placed on the document's current layout (a Define
    // Fields run) and the layout saved: a layout whose fields keep tab
    // numbers stores its tab order again, the new fields after the numbered
    // ones (docwindow/tab_order_set.h).
    virtual void RebuildSetTabOrder(DocumentRecord* document) = 0;
};

// The installed services; Install gives back the ones it replaces.
inline WindowServices& Windows() {
    return InstalledServices<WindowServices>::Get();
}
inline WindowServices* InstallWindowServices(WindowServices* services) {
    return InstalledServices<WindowServices>::Install(services);
}
