// The document window's answers to the menu rules.
#include "app/docwindow/field_editing.h"

#include <algorithm>
#include <cstring>

#include "app/docwindow/doc_window.h"
#include "app/files/document_record.h"
#include "app/records/relation_instance.h"
#include "app/support/scrap_calls.h"
#include "win/clipboard.h"

namespace {

const FieldEditingState* g_standIn = nullptr;
uint32_t g_clipboardKinds = 0;
const uint32_t* g_givenKinds = nullptr;
uint8_t g_description[256] = {};
DocumentRecord* g_previewWindow = nullptr;

constexpr OSType Code(const char (&c)[5]) {
    return OSType(uint8_t(c[0])) << 24 | OSType(uint8_t(c[1])) << 16 | OSType(uint8_t(c[2])) << 8 |
           OSType(uint8_t(c[3]));
}

// The data kinds by bit, with the words that describe them.
struct ClipKind {
    OSType type;
    uint8_t bit;
    const char* description;
};
constexpr ClipKind kClipKinds[] = {
    {Code("TEXT"), 0, "Text"},           {Code("WTXT"), 1, "Text"},
    {Code("PICT"), 2, "Picture"},        {Code("snd "), 3, "Sound"},
    {Code("QXP3"), 4, "Layout Objects"}, {Code("EPS "), 5, "EPS"},
    {Code("moov"), 6, "Movie"},          {Code("META"), 7, "Picture"},
    {Code("BIT "), 8, "Bitmap"},         {Code("WAVE"), 11, "Sound"},
    {Code("PATH"), 12, "Path"},          {Code("PTFR"), 13, "Pointer"},
    {Code("EMBO"), 14, "Object"},        {Code("EMBS"), 15, "Object"},
    {Code("OFN "), 16, "File"},          {Code("LNKS"), 17, "Link"},
    {Code("NAME"), 18, "Name"},          {Code("GIFf"), 19, "GIF"},
    {Code("JPEG"), 20, "JPEG"},
};

}  // namespace

FieldEditingState CurrentFieldEditing() {
    if (g_standIn) return *g_standIn;
    FieldEditingState s;
    const ActiveFieldState& a = ActiveField();
    if (!a.document || !DocumentHoldsActiveField(a.document)) return s;
    s.window = a.document;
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
    const bool related =
        a.editInstance && a.editInstance->document && a.editInstance->document != a.document;
    s.instance = related ? a.editInstance : nullptr;
    s.fieldDocument = related ? a.editInstance->document : a.document;
    s.portalRow = a.portalRow;
    s.portalOptions = a.portalOptions;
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
        g_clipboardKinds = *g_givenKinds;
        return;
    }
    g_clipboardKinds = 0;
    if (!OpenClipboard(nullptr)) return;
    for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format)) {
        OSType type = 0;
        Boolean prefixed = false;
        MapWinToMacType(format, &type, &prefixed);
        for (const ClipKind& k : kClipKinds)
            if (k.type == type) g_clipboardKinds |= 1u << k.bit;
    }
    CloseClipboard();
    if (g_clipboardKinds & kClipMovie) g_clipboardKinds &= ~kClipSound;
}

void SetClipboardKindsForTest(const uint32_t* kinds) {
    g_givenKinds = kinds;
    g_clipboardKinds = kinds ? *kinds : 0;
}

void DescribeClipboard(DocumentRecord*) {
    g_description[0] = 0;
    for (const ClipKind& k : kClipKinds) {
        if (!(g_clipboardKinds & (1u << k.bit))) continue;
        const size_t n = std::min<size_t>(std::strlen(k.description), 255);
        g_description[0] = uint8_t(n);
        std::memcpy(g_description + 1, k.description, n);
        return;
    }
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
    if (instance) return instance->document && !instance->document->readOnly;
    return window && !window->readOnly;
}

QxOleObject* SelectedLayoutOleObject(DocumentRecord*) {
    return nullptr;
}

bool IsLinkedOleObject(const QxOleObject*) {
    return false;
}
