// What every text fuzz target checks of an editor after each step.
#pragma once

#include "toolbox/text_editor.h"

// Aborts, naming the target and the fault, unless it holds.
void FuzzCheck(bool condition, const char* target, const char* what);

// The style and paragraph runs cover the text soundly, the lines equal a
// full layout of the text, the selection lies within the text and the text
// within its 64000 bytes.
void CheckEditor(QTEHandle editor, const char* target);
