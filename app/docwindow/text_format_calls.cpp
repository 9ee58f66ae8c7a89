// The document window's ruler and tab-order dialog calls, least forms
// (the attribute calls are built with the field editor's styles).
#include "app/docwindow/text_format_calls.h"

#include <string>

#include "app/docwindow/tab_order_set.h"
#include "app/support/call_log.h"

void ShowTSquares(bool show) {
    LogCall("ShowTSquares " + std::to_string(int(show)));
}

void DrawRulerFrame(DocumentRecord*) {
    LogCall("DrawRulerFrame");
}

void InvalidateRulers(DocumentRecord*) {
    LogCall("InvalidateRulers");
}

void SetTabOrderDialog(DocumentRecord* window) {
    LogCall("SetTabOrderDialog");
    OpenSetTabOrderDialog(window);
}
