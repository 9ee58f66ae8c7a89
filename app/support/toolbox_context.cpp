// The implicit toolbox context's values and their start-up state.
#include "app/support/toolbox_context.h"

// Holds the shared state that the glue calls read instead of taking it as arguments, such as the
// current port and the main windows.
GrafPtr CurrentPort = nullptr;
HINSTANCE ResourceInstance = nullptr;
OSErr ResourceResult = 0;
ScrapRecord* AppScrap = nullptr;
HWND FrameWindow = nullptr;
HWND MdiClientWindow = nullptr;
HWND ActiveDocumentHwnd = nullptr;
HINSTANCE AppInstance = nullptr;
const char* DocumentWindowClass = "";
const char* CommandLineText = "";
Handle MenuList = nullptr;
Handle MenuBarList = nullptr;
Pattern StandardPatterns[5] = {};
Handle OpenPictureHandle = nullptr;
uintptr_t StackBase = 0;

void RecordStackBase() {
    // Records this call's own frame address; StackSpace measures how far the stack has since grown
    // below it.
    StackBase = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}

// Repeats the start-up values above, so a variable added there needs a line here.
void ResetToolboxContextForTest() {
    CurrentPort = nullptr;
    ResourceInstance = nullptr;
    ResourceResult = 0;
    AppScrap = nullptr;
    FrameWindow = MdiClientWindow = ActiveDocumentHwnd = nullptr;
    AppInstance = nullptr;
    DocumentWindowClass = "";
    CommandLineText = "";
    MenuList = MenuBarList = nullptr;
    for (Pattern& p : StandardPatterns) p = {};
    OpenPictureHandle = nullptr;
    StackBase = 0;
}
