// What the dispatcher asks of the shell for Edit > Preferences (menu 29):
// the Application and Document Preferences dialogs, which read the
// program's start-up state. The shell installs its answers
// (shell/preferences_dialogs.h).
//
// Thread: the program's main thread only.
#pragma once

#include "app/support/installed_services.h"

struct DocumentRecord;

class PreferencesDialogServices {
  public:
    virtual ~PreferencesDialogServices() = default;
    // The window, when given, is redrawn afterwards.
    virtual void ShowApplicationPreferences(DocumentRecord* window) = 0;
    virtual void ShowDocumentPreferences(DocumentRecord* window) = 0;
};

inline PreferencesDialogServices& PreferencesDialogs() {
    return InstalledServices<PreferencesDialogServices>::Get();
}
inline PreferencesDialogServices* InstallPreferencesDialogServices(
    PreferencesDialogServices* services) {
    return InstalledServices<PreferencesDialogServices>::Install(services);
}
