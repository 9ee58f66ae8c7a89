// The document window procedure's handlers, kept in two files:
// document_window.cpp (the procedure, its table, activation, system
// commands, hit tests and clicks) and document_keys.cpp (keys and the
// key translation).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "toolbox/window_records.h"
#include "win/types.h"

namespace docwin {

// One message as the table's handlers see it: filtered is the filter's
// result, the procedure's answer unless a handler names another.
struct DocMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT filtered;
    DocumentRecord* document;  // none for a window without one
    WindowPtr record;          // the bound window record, or null
};

// DefMDIChildProcA.
LRESULT Default(const DocMessage& m);
LRESULT OnKeyDown(const DocMessage& m);
LRESULT OnChar(const DocMessage& m);
// After the update bracket drew and validated the client area: the
// window's frame is painted and the paint request ends.
void FinishPaint(HWND window);
// A menu command the windows choose themselves (a script's key, the
// palette's close box), noted among the handled events, then dispatched.
void ChooseMenuCommand(int16_t menu, int16_t item);

}  // namespace docwin
