// The preferences dialogs. Application Preferences (700): its tab panels
// edit the preferences record (support/app_preferences.h) and the modem
// and dialing settings; leaving a panel stores its values and saves what
// changed.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

// The tabs by panel template: PANL 699 (General, Layout, Memory, Plug-Ins)
// when the system's telephony dials, else PANL 700 (General, Layout,
// Memory, Modem, Dialing, Plug-Ins).
int16_t ApplicationPreferencesPanels();
// Runs the dialog on the tab until Done; the window, when given, is
// redrawn afterwards.
void ShowApplicationPreferences(DocumentRecord* window, int16_t firstTab = 0);

// The Document Preferences dialog (720) of the file: its General panel
// edits the file's preferences record, written under an exclusive host
// lock; without a file, or without full access (error 3551), the items
// are disabled. Opened on the tab given (1: Spelling).
void ShowDocumentPreferences(DocumentRecord* window, int16_t firstTab = 0);

// Edit > Preferences through the dispatcher.
void InstallPreferencesDialogsLayer();
