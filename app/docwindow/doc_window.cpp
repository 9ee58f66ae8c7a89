// The headless document window: its sets, its mode and the active field.
#include "app/docwindow/doc_window.h"

#include <cstring>

#include "app/docwindow/active_field_display.h"
#include "app/docwindow/current_document.h"
#include "app/docwindow/field_activation.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_store.h"
#include "app/docwindow/find_mode.h"
#include "app/docwindow/portal_scroll.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/record_drawing.h"
#include "app/docwindow/redraw_calls.h"
#include "app/docwindow/validation_failure.h"
#include "app/layout/layout_objects.h"
#include "app/layout/object_records.h"
#include "app/records/field_names.h"
#include "app/records/field_writes.h"
#include "app/records/record_edits.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/records/set_walks.h"
#include "app/slots/catalog_ids.h"
#include "app/support/errors.h"
#include "app/support/memory_calls.h"
#include "app/support/menu_state_services.h"
#include "engine/key_path.h"

using namespace catalog;

namespace {

// Holds the one active field state that all document windows share, and opens and closes the
// relation instances a window works through. OpenDocWindow readies a window in Browse;
// BeginFieldEdit then names the document and its instance, which ActivateFieldEditor relies on
// when it fills in the field, object and portal. Text is replaced and read through the editor in
// the shared edit state. CloseFieldEditor puts the editor away but keeps the position, while
// EndFieldEdit gives up the position and portal too.
ActiveFieldState g_active;

constexpr KeyPath kAllRecordsPath{top::kAllRecords};

}  // namespace

ActiveFieldState& ActiveField() {
    return g_active;
}

// The document pointer outlives EndFieldEdit, which clears just fieldActive, so a matching
// document alone does not mean that a field is active.
bool DocumentHoldsActiveField(const DocumentRecord* d) {
    return g_active.document == d && g_active.fieldActive;
}

bool ActiveFieldRestrictsMenus() {
    return g_active.fieldActive && (g_active.fieldFlags & kFieldRestrictsMenus) &&
           (g_active.moreFieldFlags & kMoreFieldRestrictsMenus);
}

// Instances that are already open are kept, so a call after a failure opens only what is still
// lacking. On false the mode and the current instance are unchanged, though the main instance may
// have been opened.
bool OpenDocWindow(DocumentRecord* d) {
    if (!d->mainInstance &&
        !OpenRelationInstance(d, kNoRecordKey.data(), kAllRecordsPath.data(), 0, &d->mainInstance))
        return false;
    GotoRelatedRecord(d->mainInstance, 1);
    if (!d->requestInstance &&
        !OpenRelationInstance(d, kNoRecordKey.data(), kFindRequestsPath.data(), 1,
                              &d->requestInstance))
        return false;
    d->windowMode = kModeBrowse;
    d->currentInstance = d->mainInstance;
    return true;
}

// The edit state and the active field go first, because they can still point to this document and
// to the instances closed below.
void CloseDocWindow(DocumentRecord* d) {
    if (EditState().editWindow == d) ClearEditState(true);
    if (g_active.document == d) {
        InstallFieldValueCallbacks(false);
        g_active = ActiveFieldState{};
    }
    ForgetCurrentDocument(d);
    CloseRelationInstance(&d->rowInstance);
    DisposeDrawnRows(d);
    CloseRelationInstance(&d->requestInstance);
    CloseRelationInstance(&d->mainInstance);
    // In Browse this is a second pointer to the main instance, not one of its own, so it is nulled
    // and not closed.
    d->currentInstance = nullptr;
}

namespace {

// The editor's whole text replaced, without drawing.
bool ReplaceEditorText(const std::string& text) {
    QTEHandle e = EditState().editor;
    if (!e) return false;
    EditorPortScope port;
    // Only the low byte is taken as the drawing state. It is put back before the error test, so a
    // failed insertion does not leave drawing off.
    const bool drew = QTEGetEditDraw(e) & 0xFF;
    QTESetEditDraw(0, e);
    // Cleared first, so that a nonzero value after the insertion cannot be left over from an
    // earlier call.
    EditState().editorError = 0;
    QTEInsert(text.data(), int32_t(text.size()), nullptr, 1, e);
    QTESetEditDraw(drew, e);
    if (EditState().editorError != 0) return false;
    g_active.typed = true;
    EditState().valueChanged = true;
    return true;
}

}  // namespace

// The text replaces all that the field's editor holds; it is not added at the caret. Containers,
// read-only fields and a missing editor give false.
bool TypeIntoActiveField(const std::string& text) {
    if (g_active.objectKind != kObjectText || (EditState().flags & kEditReadOnly)) return false;
    return ReplaceEditorText(text);
}

std::string ActiveFieldText() {
    QTEHandle e = EditState().editor;
    if (!e || g_active.objectKind != kObjectText) return {};
    Handle h = QTEGetTextHandle(e);
    const int32_t n = QTEGetTextLen(e);
    if (!h || !*h || n <= 0) return {};
    // Copied by length, so zero bytes inside the text are kept and the result does not depend on
    // the handle afterwards.
    return std::string(reinterpret_cast<const char*>(*h), size_t(n));
}

// The active position (object, repetition, portal row) stays while the
// record is in edit: the next field is found from it.
void CloseFieldEditor() {
    g_active.editorKind = kEditorNone;
    g_active.objectKind = kObjectNone;
    g_active.typed = false;
    // The value is drawn again where the editor was.
    InvalidateActiveField(true);
    if (EditState().editKind == kEditField) ClearEditState(false);
}

void EndFieldEdit() {
    // Called while the portal fields below still describe the portal that is ending.
    EndActivePortal(g_active.document);
    g_active.editInstance = nullptr;
    g_active.portalInstance = nullptr;
    g_active.portalObject = -1;
    g_active.portalRow = 0;
    g_active.portalRelation.fill(0);
    g_active.portalOptions = 0;
    g_active.fieldActive = 0;
    g_active.object = -1;
    g_active.repetition = 1;
    if (EditState().editKind == kEditField) ClearEditState(true);
}

// The instance is fixed here: if the document's current instance changes later, the edit goes on
// with the one it began in.
void BeginFieldEdit(DocumentRecord* d) {
    g_active.document = d;
    g_active.fieldActive = 1;
    g_active.editInstance = d->currentInstance;
}

namespace {

// The portal state of the active object: the portal holding it (or the
// portal itself) with its relationship and options.
void TakePortal(DocumentRecord* d, int16_t object) {
    // Reset before the lookups, so that each early return leaves the state of an object outside a
    // portal. The portal row is not touched here; callers set it after this call.
    g_active.portalObject = -1;
    g_active.portalRelation.fill(0);
    g_active.portalOptions = 0;
    int16_t count = 0;
    Handle list = GetLayoutObjectList(d->currentLayout, &count);
    if (!list || object < 0 || object >= count) return;
    const auto* objects = LayoutObjectAt(list, 0);
    // For a field at index 7 inside a portal at index 3 this gives 3, and for the portal itself,
    // at 3, also 3. A negative result means that no portal holds the object.
    const int16_t portal = objects[object].kind == kPortalObject
                               ? object
                               : ObjectPortalIndex(objects, count, objects[object]);
    if (portal < 0) return;
    g_active.portalObject = portal;
    GetPortalRelation(objects[portal], g_active.portalRelation.data());
    g_active.portalOptions = PortalOptions(objects[portal]);
}

}  // namespace

void ActivateFieldEditor(const FieldRefRecord* ref, int16_t*, int32_t row) {
    FieldEntryEvent event = TakePendingFieldEntry();
    DocumentRecord* d = g_active.document;
    g_active.field = *ref;
    // The saved copy outlives this call, so it keeps no pointer to the layout object; the index on
    // the next line stands in for it.
    g_active.field.layoutObject = nullptr;
    g_active.object = ref->layoutObject ? ref->layoutObject->index : -1;
    g_active.repetition = ref->repetition;
    g_active.fieldClass = ref->summary.fieldClass;
    g_active.fieldType = ref->summary.type;
    g_active.editorKind = kEditorField;
    // Containers are handled as a whole and other types as text. TypeIntoActiveField and
    // ActiveFieldText act on the text kind only.
    g_active.objectKind = ref->summary.type == kFieldContainer ? kObjectWhole : kObjectText;
    g_active.fieldActive = 1;
    g_active.typed = false;
    if (d) TakePortal(d, g_active.object);
    // A row counts only inside a portal: row 3 is kept as 3 there and becomes 0 elsewhere.
    // ActivateField below still gets at least 1, so a row of 0 reaches it as 1.
    g_active.portalRow = g_active.portalObject >= 0 ? row : 0;
    BindEditWindow(d);
    if (g_active.editInstance) EditState().relation = g_active.editInstance;
    ActivateField(ref, &event, std::max<int32_t>(row, 1));
    InstallFieldValueCallbacks(true);
}

// The row is not an argument: g_active.portalRow must already hold it when this is called. The two
// unnamed parameters are ignored.
void SelectWholePortalRow(DocumentRecord* d, int16_t, int16_t object, int16_t*) {
    g_active.document = d;
    g_active.fieldActive = 1;
    g_active.editorKind = kEditorPortalRow;
    g_active.objectKind = kObjectPortalRow;
    g_active.object = object;
    g_active.repetition = 1;
    g_active.typed = false;
    ClearEditState(false);
    EditState().displayKind = kDisplayPortalRow;
    const int32_t row = g_active.portalRow;
    TakePortal(d, object);
    g_active.portalRow = row;
    // The row is the active portal's, highlighted by the coming redraw.
    EditState().editWindow = d;
    SelectPortalRow(d, g_active.portalObject, row, true);
}

// Outside list view the answer is true even with no records. In list view the current instance
// must exist and hold at least one record; the layout object plays no part.
bool IsRecordRowValid(DocumentRecord* d, const LayoutObjectEntry&) {
    if (!d->listView) return true;
    return d->currentInstance && CountRelatedRecords(d->currentInstance) > 0;
}

void ResetActiveFieldForTest() {
    g_active = ActiveFieldState{};
    ResetFieldEditStateForTest();
    SetCurrentDocument(nullptr);
}
