// Tab panels of a dialog: a tab item whose tabs and
// their item groups come from a PANL resource (tab count, the string list
// of the tabs' names, one panel template per tab). Selecting a tab removes
// the items above the dialog's own and appends the panel's, numbered on
// from them. The user's click on a tab is an item hit on the tab item with
// the item's value set to the tab (the responder scripts it so).
//
// A panel procedure is told kPanelBuilt (item 0) when its items are built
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
    int16_t current = 0;
    int16_t baseLimit = 0;  // the dialog's last own item
    std::vector<TabPanel> tabs;
};
using TabPanelsHandle = TabPanels*;

// The item becomes the tab control of the PANL resource with firstTab
// selected (no panel built yet); false, *panels none, when the resource is
// missing or names no tab.
bool CreateTabPanels(int16_t item, TabPanelsHandle* panels, int16_t panelId, int16_t firstTab);
// Sets the tab's procedure; the current tab's panel is built at once.
void SetTabPanelProc(int16_t item, TabPanelsHandle panels, int16_t tab, void* reference,
                     TabPanelProc procedure);
// Switches to the tab (the current one is rebuilt without asking); false
// when the outgoing panel keeps its tab or the tab has no procedure.
bool SelectTabPanel(int16_t item, TabPanelsHandle panels, int16_t tab, void* reference);
// The tab the tab item shows.
int16_t GetCurrentTab(int16_t item);
void ReleaseTabPanels(TabPanelsHandle* panels);
