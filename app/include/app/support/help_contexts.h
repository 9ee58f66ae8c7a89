// The help context: which help topic F1 opens. Dialogs push theirs while
// they are shown and pop it when they close.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

void PushHelpContext(int16_t context);
// Popping more than was pushed does nothing.
void PopHelpContext();
// The context on top, 0 for none.
int16_t CurrentHelpContext();
// The number of contexts pushed and not yet popped.
int32_t HelpContextDepth();
// The Help menu's first three items (1 help mode, 2 the help topics, 3
// the help index) for the window's file. Least form: the help files are
// not built yet, so the command is only named in the call log.
void HelpMenuCommand(DocumentRecord* document, int16_t item);

// Tests: every context forgotten.
void ResetHelpContextsForTest();
