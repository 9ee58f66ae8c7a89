#include "app/docwindow/window_startup.h"

#include "app/docwindow/document_table.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/tool_icons.h"
#include "app/docwindow/undo_actions.h"
#include "app/docwindow/window_modes.h"
#include "app/support/call_log.h"

void InitClipboardCommands() {
    LogCall(__func__);
}
void InitDocumentFrames() {
    LogCall(__func__);
    InitToolIcons();
}
void ResetPictureImport() {
    LogCall(__func__);
}
void InitFieldEditor() {
    LogCall(__func__);
    // Without the styled text editor's tables the editors are still made
    // on first use; start-up goes on.
    (void)InitFieldEditors();
    InitUndo();
}
void ResetFieldEntry() {
    LogCall(__func__);
}
void InitDragSettings() {
    LogCall(__func__);
}
void ResetDocumentState() {
    LogCall(__func__);
    ResetDocumentTable();
    // The Browse Mode menu stands in the bar while no document is active.
    DocumentTable().defaultModeMenu = DocumentTable().installedModeMenu = ModeMenuOf(nullptr);
}
void EndDragManager() {
    LogCall(__func__);
}
void DisposeDocumentFrames() {
    LogCall(__func__);
    CloseToolIcons();
}
void DisposeFieldEditor() {
    LogCall(__func__);
    DisposeFieldEditors();
}
void EndOleContainer() {
    LogCall(__func__);
}

bool InitOleContainer(HWND, HWND) {
    LogCall(__func__);
    return false;
}
