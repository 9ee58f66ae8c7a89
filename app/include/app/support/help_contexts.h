// The help context: which help topic F1 opens. Dialogs push theirs while
// they are shown and pop it when they close.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/installed_services.h"

struct DocumentRecord;

// Five contexts are kept. A push past the fifth is counted but keeps no
// context: the fifth stays on top until that push is popped, so a dialog
// opened six deep shows the fifth's topic and its pop leaves the fifth's
// dialog with its own.
void PushHelpContext(int16_t context);
// Popping more than was pushed does nothing.
void PopHelpContext();
// The context on top, 0 for none.
int16_t CurrentHelpContext();
// The number of contexts pushed and not yet popped.
int32_t HelpContextDepth();

// What the layers below the shell ask of its help: the Help menu's items
// and the status bar's one line of text. The shell installs it
// (shell/online_help.h).
class HelpServices {
  public:
    virtual ~HelpServices() = default;
    // Items 1 (help mode), 2 (the help topics) and 3 (the help index).
    virtual void HelpMenuCommand(int16_t item) = 0;
    // The status bar's text ("^1" the current file's name, "^2" the
    // clipboard object's type); none clears it.
    virtual void ShowStatusText(const char* text) = 0;
    virtual void SetStatusTextLock(bool locked) = 0;
};
inline HelpServices& Help() {
    return InstalledServices<HelpServices>::Get();
}
inline HelpServices* InstallHelpServices(HelpServices* services) {
    return InstalledServices<HelpServices>::Install(services);
}

// The Help menu's first three items for the window's file, written to the
// call log and handed to the installed help (none installed: only logged).
void HelpMenuCommand(DocumentRecord* document, int16_t item);

// What a help-mode click found in a document window: a help context in two
// 16-bit halves (high << 16 | low is the topic asked for).
struct ClickHelp {
    uint16_t high = 0, low = 0;
};

// Tests: every context forgotten.
void ResetHelpContextsForTest();
