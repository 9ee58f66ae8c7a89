// The document window's answers to the menu rules.
#include "app/docwindow/field_editing.h"

#include <algorithm>
#include <cstring>

#include "app/docwindow/clipboard_targets.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/flavour_set.h"
#include "app/files/document_record.h"
#include "app/records/relation_instance.h"

namespace {

const FieldEditingState* g_standIn = nullptr;
uint32_t g_clipboardKinds = 0;
const uint32_t* g_givenKinds = nullptr;
uint8_t g_description[256] = {};
DocumentRecord* g_previewWindow = nullptr;

}  // namespace

FieldEditingState CurrentFieldEditing() {
    if (g_standIn) return *g_standIn;
    FieldEditingState s;
    const ActiveFieldState& a = ActiveField();
    // Without a document that still holds the active field, the default state is returned.
    if (!a.document || !DocumentHoldsActiveField(a.document)) return s;
    s.window = a.document;
    // The order decides: a container edited as a portal row counts as a portal row.
    if (a.editorKind == kEditorPortalRow || a.objectKind == kObjectPortalRow)
        s.kind = kEditKindPortalRow;
    else if (a.fieldType == kFieldContainer)
        s.kind = kEditKindContainer;
    else if (a.objectKind == kObjectText)
        s.kind = kEditKindText;
    s.place = a.document->windowMode == kModeLayout ? kEditPlaceLayoutText : kEditPlaceRecord;
    s.flags = uint16_t(a.fieldFlags | ((a.editorState & 1) ? kEditFieldReadOnly : 0));
    s.summary = a.field.summary;
    s.summary.fieldClass = a.fieldClass;
    s.summary.type = a.fieldType;
    // Related means that the edit's record belongs to another document than the window's;
    // otherwise the instance stays null.
    const bool related =
        a.editInstance && a.editInstance->document && a.editInstance->document != a.document;
    s.instance = related ? a.editInstance : nullptr;
    s.fieldDocument = related ? a.editInstance->document : a.document;
    s.portalRow = a.portalRow;
    s.portalOptions = a.portalOptions;
    // A portal row reports the portal's instance in place of the one chosen above.
    if (s.kind == kEditKindPortalRow) s.instance = a.portalInstance;
    s.changed = a.typed;
    s.editor = a.editor;
    return s;
}

void SetFieldEditingForTest(const FieldEditingState* state) {
    g_standIn = state;
}

uint32_t ClipboardKinds() {
    return g_clipboardKinds;
}

void RefreshClipboardKinds() {
    if (g_givenKinds) {
        // Read through the pointer at each refresh, so a test can change the value in between.
        g_clipboardKinds = *g_givenKinds;
        return;
    }
    ScanClipboardFlavours();
    const FlavourSet& set = ClipboardFlavours();
    // Byte 0 lands lowest: bytes 1, 2 and 4 give 0x040201.
    g_clipboardKinds =
        uint32_t(set.bits[0]) | uint32_t(set.bits[1]) << 8 | uint32_t(set.bits[2]) << 16;
}

void SetClipboardKindsForTest(const uint32_t* kinds) {
    g_givenKinds = kinds;
    g_clipboardKinds = kinds ? *kinds : 0;
}

void DescribeClipboard(DocumentRecord* w) {
    // The Paste item names the OLE object waiting on the clipboard.
    ScanClipboardFlavours();
    (void)SetupPasteAsList(w, ClipboardFlavours());
    const std::string& name = PasteSourceName();
    // A length byte comes first, so 255 characters just fill the 256-byte buffer.
    const size_t n = std::min<size_t>(name.size(), 255);
    g_description[0] = uint8_t(n);
    std::memcpy(g_description + 1, name.data(), n);
}

const uint8_t* ClipboardDescription() {
    return g_description;
}

DocumentRecord* PreviewPageCache() {
    return g_previewWindow;
}

void SetPreviewPageCache(DocumentRecord* window) {
    g_previewWindow = window;
}

bool CanModifyRecords(const DocumentRecord* window, const RelationInstance* instance) {
    // A given instance decides alone, whatever the window's state; one without a document cannot
    // be modified.
    if (instance) return instance->document && !instance->document->readOnly;
    return window && !window->readOnly;
}

QxOleObject* SelectedLayoutOleObject(DocumentRecord*) {
    return nullptr;
}

bool IsLinkedOleObject(const QxOleObject*) {
    return false;
}
