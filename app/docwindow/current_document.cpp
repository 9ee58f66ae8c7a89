// The document commands act on by default.
#include "app/docwindow/current_document.h"

#include "app/files/close_files.h"
#include "app/support/toolbox_context.h"
#include "win/mdi.h"
#include "win/windows.h"

namespace {

// Finds the document a command acts on: the active MDI child's, or the one last stored here when
// no child gives one. The stored pointer owns nothing, so CloseDocWindow has it forgotten before
// the document's instances are closed.
DocumentRecord* g_current = nullptr;

}  // namespace

DocumentRecord* FrontDocument() {
    if (!MdiClientWindow) return nullptr;
    const auto child = reinterpret_cast<HWND>(SendMessageA(MdiClientWindow, WM_MDIGETACTIVE, 0, 0));
    return GetWindowReference(child);
}

DocumentRecord* FrontOrCurrentDocument() {
    DocumentRecord* front = FrontDocument();
    return front ? front : g_current;
}

DocumentRecord* CurrentDocument() {
    return g_current;
}

void SetCurrentDocument(DocumentRecord* document) {
    g_current = document;
}

// Clears on a match only, so closing one document leaves another current one in place.
void ForgetCurrentDocument(const DocumentRecord* document) {
    if (g_current == document) g_current = nullptr;
}
