// The cursor stack: long operations push a cursor kind and pop it when done.
// Kinds 3, 4 and 5 animate; 6 is the busy cursor of flushing, 7 the waiting
// cursor of lock retries.
#pragma once

#include <cstdint>

void PushCursor(int16_t kind);
void PopCursor();
// Advances an animated cursor once its period has passed.
void AnimateCursor();
// The kind on top (0 for the arrow) and its animation frame.
int16_t CurrentCursorKind();
uint32_t CursorFrame();
// Tests: an empty stack.
void ResetCursorsForTest();
