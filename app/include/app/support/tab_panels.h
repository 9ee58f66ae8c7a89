// Tab panels of a dialog: a tab control made over a placeholder item
// whose tabs and their item groups come from a PANL resource (tab count,
// the string list of the tabs' names, one panel template per tab).
// Selecting a tab removes the items above the dialog's own and brings in
// the panel's, each with the number its template gives it. The user's
// click on a tab is an item hit on the tab control's item; GetCurrentTab
// then names the tab the user chose.
//
// A panel procedure is told kPanelBuilt (item 0) when its items are built,
// and kPanelItem with an item; a tab switch first tells the outgoing panel
// kPanelItem with item 1, and a non-zero answer keeps the tab.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/support/dialog_items.h"

enum : int16_t { kPanelBuilt = 3, kPanelItem = 4 };

using TabPanelProc = int16_t (*)(DialogPtr dialog, int16_t item, int16_t message, void* reference);

struct TabPanel {
    int16_t panelTemplate = 0;
    std::string name;  // Macintosh set
    TabPanelProc procedure = nullptr;
};

struct TabPanels {
    DialogPtr dialog = nullptr;
    HWND control = nullptr;  // the tab control
    int16_t current = 0;
    int16_t baseLimit = 0;  // the dialog's last own item
    std::vector<TabPanel> tabs;
    // The PANL resource's copy (current tab and base limit written to it);
    // the procedures stay beside it, at the program's pointer width.
    std::vector<uint8_t> copy;
};
using TabPanelsHandle = TabPanels*;

// The placeholder item becomes the tab control of the PANL resource with
// firstTab selected (no panel built yet). False, *panels none and no tab
// control, when the resource is missing, names no tab, runs past its size
// or names a panel template that does not exist.
bool CreateTabPanels(int16_t item, TabPanelsHandle* panels, int16_t panelId, int16_t firstTab);
// Sets the tab's procedure; the current tab's panel is built at once.
void SetTabPanelProc(int16_t item, TabPanelsHandle panels, int16_t tab, void* reference,
                     TabPanelProc procedure);
// Switches to the tab; the current one is rebuilt without asking it. False,
// the previous tab shown again, when the edit item being left refused the
// focus or the outgoing panel keeps its tab. A tab without a procedure is
// built all the same.
bool SelectTabPanel(int16_t item, TabPanelsHandle panels, int16_t tab, void* reference);
// The tab the tab control shows (-1 for no tab control).
int16_t GetCurrentTab(int16_t item);
void ReleaseTabPanels(TabPanelsHandle* panels);
