// The document window's formatting and ruler calls, least forms.
#include "app/docwindow/text_format_calls.h"

#include <string>

#include "app/support/call_log.h"

void ApplyTextAttribute(DocumentRecord*, QTERecord*, int16_t kind) {
    LogCall("ApplyTextAttribute " + std::to_string(kind));
}

void GetSelectionTextStyle(DocumentRecord*, QTERecord*, TextAttributes*, bool) {
    LogCall("GetSelectionTextStyle");
}

void ShowTSquares(bool show) {
    LogCall("ShowTSquares " + std::to_string(int(show)));
}

void DrawRulerFrame(DocumentRecord*) {
    LogCall("DrawRulerFrame");
}

void InvalidateRulers(DocumentRecord*) {
    LogCall("InvalidateRulers");
}

void SetTabOrderDialog(DocumentRecord*) {
    LogCall("SetTabOrderDialog");
}
