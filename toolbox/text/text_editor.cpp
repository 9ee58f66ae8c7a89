// Activation: the active and outline options. Nothing is drawn yet.
#include "toolbox/text_editor.h"

// Switches an editor between its active and outline options, so that activating it always drops
// the outline.
QXTOOLS_API void QTEActivate(QTEHandle editor) {
    if (!editor || (editor->options & kQTEActive)) return;
    editor->options = (editor->options | kQTEActive) & ~uint32_t(kQTEOutline);
}

QXTOOLS_API void QTEDeactivate(int16_t outline, QTEHandle editor) {
    if (!editor) return;
    const bool active = editor->options & kQTEActive;
    // An editor that is not active changes only to lose its outline, when outline is 0.
    if (!active && !((editor->options & kQTEOutline) && outline == 0)) return;
    editor->options &= ~uint32_t(kQTEActive | kQTEOutline);
    if (outline & 1) editor->options |= kQTEOutline;
}
