// The web view set-up dialog (750): which layout's fields the web
// publishing plug-in shows in its Table View, Form View and Search page
// (panels 751 to 753 of PANL 750, each with the Layout pop-up of menu 650),
// and how the browser sorts (panel 754: not at all, by fields the user
// chooses in the browser, or by the predefined sort fields). The choices
// are the file's SharingSettings record (files/sharing_settings.h), written
// when the dialog ends; the predefined sort fields are written by the Sort
// dialog as soon as it is confirmed.
//
// Thread: the program's main thread only.
#pragma once

#include "app/exchange/plugin_table.h"

struct DocumentRecord;

// Runs the dialog for the file; the plug-in (may be none) is the sharing
// plug-in chosen in the File Sharing dialog: "Configure..." sends it its
// preferences call when it is enabled and offers preferences.
void ShowWebViewSetup(DocumentRecord* file, const PluginRecord* plugin);
