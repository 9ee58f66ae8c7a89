// The help context: which help topic F1 opens. Dialogs push theirs while
// they are shown and pop it when they close.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

void PushHelpContext(int16_t context);
// Popping more than was pushed does nothing.
void PopHelpContext();
// The context on top, 0 for none.
int16_t CurrentHelpContext();
// The number of contexts pushed and not yet popped.
int32_t HelpContextDepth();
// Tests: every context forgotten.
void ResetHelpContextsForTest();
