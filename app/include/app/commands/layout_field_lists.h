// The field lists of the web view set-up's layout panels (Table View, Form
// View, Search): the panel's Layout pop-up chooses one layout of the file,
// or all its fields, and the list under it shows that choice's fields, one
// row per field. Each row's key is a serial key of level K252 in the
// document's third slot, whose entry holds the field's qualified reference.
//
// Thread: the program's main thread only; the panels work on the current
// dialog (the panel shown).
#pragma once

#include <array>
#include <cstdint>

#include "app/records/list_data.h"
#include "app/slots/slots.h"
#include "toolbox/menus.h"

struct DocumentRecord;

// Items of a layout panel.
enum : int16_t {
    kWebPanelDone = 1,
    kWebPanelPicture = 6,
    kWebPanelLayoutPopup = 11,
    kWebPanelFieldList = 13,
};

// One per open set-up dialog, handed to every panel operation.
struct WebViewPanelContext {
    DocumentRecord* document = nullptr;  // none: nothing is listed
    slots::Slot listSlot = slots::kNoSlot;
    ListHandle list = nullptr;  // the list of the panel shown last
};

// Shared by the panels while the dialog is open.
struct WebViewPanelState {
    int16_t panelNumber = 0;  // 751, 752 or 753
    // The panel's choice: a layout key, or K255 for all fields.
    std::array<uint8_t, 6> layoutKey{};
    // What the list shows: 0 all fields, n layout n, -1 nothing yet.
    int16_t shownChoice = -1;
    MenuHandle layoutMenu = nullptr;
};
WebViewPanelState& WebViewPanels();

// The panel is set up for display: its picture, the pop-up bound to the
// current key's layout, a new list (the context's) filled for it.
void SetUpLayoutFieldPanel(WebViewPanelContext* context);
// The Layout pop-up was hit: the list and K252 rebuilt for the chosen
// entry, unless it is the one shown.
void FillLayoutFieldList(WebViewPanelContext* context);
// Done was hit: the current key becomes the pop-up's choice.
void ReadChosenLayout(WebViewPanelContext* context);
// K252 emptied again (after ReadChosenLayout).
void ClearLayoutFieldLevel(WebViewPanelContext* context);
