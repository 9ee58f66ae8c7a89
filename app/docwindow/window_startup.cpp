#include "app/docwindow/window_startup.h"

#include "app/docwindow/document_lifecycle.h"
#include "app/docwindow/tool_icons.h"
#include "app/files/close_files.h"
#include "app/files/documents.h"
#include "app/files/file_flushes.h"
#include "app/support/call_log.h"

void InitClipboardCommands() {
    LogCall(__func__);
}
void InitDocumentFrames() {
    LogCall(__func__);
    InitToolIcons();
}
void BeginMovies() {
    LogCall(__func__);
}
void ResetPictureImport() {
    LogCall(__func__);
}
void InitFieldEditor() {
    LogCall(__func__);
}
void ResetFieldEntry() {
    LogCall(__func__);
}
void InitDragSettings() {
    LogCall(__func__);
}
void ResetDocumentState() {
    LogCall(__func__);
}
void EndMovies() {
    LogCall(__func__);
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
}
void EndOleContainer() {
    LogCall(__func__);
}

bool InitOleContainer(HWND, HWND) {
    LogCall(__func__);
    return false;
}

void ApplicationIdle() {
    IdleFlushFiles();
    // A document's idle step may close it: the next is taken first.
    for (DocumentRecord* d = OpenFileListHead(); d;) {
        DocumentRecord* next = d->next;
        DocumentIdle(d);
        d = next;
    }
    RunPendingQuit();
}
