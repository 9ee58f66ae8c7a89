// The document window's ruler frame and tab-order dialog calls, least forms
// (the attribute calls are built with the field editor's styles).
#include "app/docwindow/text_format_calls.h"

#include <string>

#include "app/docwindow/tab_order_set.h"
#include "app/support/call_log.h"

void DrawRulerFrame(DocumentRecord*) {
    LogCall("DrawRulerFrame");
}

void SetTabOrderDialog(DocumentRecord* window) {
    LogCall("SetTabOrderDialog");
    OpenSetTabOrderDialog(window);
}
