#include "toolbox/text_editor.h"

QXTOOLS_API void QTEActivate(QTEHandle editor) {
    if (!editor || editor->active) return;
    editor->active = 1;
    editor->outlined = 0;
}

QXTOOLS_API void QTEDeactivate(int16_t outline, QTEHandle editor) {
    if (!editor) return;
    if (!editor->active && !(editor->outlined && outline == 0)) return;
    editor->active = 0;
    editor->outlined = Boolean(outline & 1);
}
