// The web view set-up dialog: the frame, the Table View panel and its
// Layout pop-up.
#include "app/commands/web_view_setup.h"

#include <array>

#include "app/commands/layout_field_lists.h"
#include "app/files/documents.h"
#include "app/layout/layout_queries.h"
#include "app/slots/catalog_ids.h"
#include "app/support/dialog_items.h"
#include "app/support/menu_calls.h"
#include "app/support/shell_strings.h"
#include "engine/key_path.h"

namespace {

constexpr int16_t kFrameDialog = 750, kTableViewPanel = 751;
constexpr int16_t kLayoutMenu = 650;
// STR_ 751: 2 the pop-up's first item; STR_ 4.3 an unnamed layout.
constexpr int16_t kPanelStrings = 751, kAllFieldsText = 2;
constexpr int16_t kStatusStrings = 4, kUnnamedLayout = 3;
constexpr KeyPath kFieldListLevel{catalog::scratch::kFieldList};
constexpr uint8_t kSeparator[] = {2, '(', '-'};

// Menu 650: all fields, a separator, then one item per layout in order.
MenuHandle BuildLayoutMenu(DocumentRecord* file) {
    MenuHandle menu = GetMenuResource(kLayoutMenu);
    if (!menu) return nullptr;
    std::array<uint8_t, 256> text{};
    GetIndexedString(text.data(), kPanelStrings, kAllFieldsText);
    M_AppendMenu(menu, text.data());
    M_AppendMenu(menu, kSeparator);
    if (!file) return menu;
    // The position reached past the order is the number of layouts.
    int16_t count = 0;
    std::array<uint8_t, 256> key{};
    HostQueryLayoutEntry(file, &count, key.data());
    GetIndexedString(text.data(), kStatusStrings, kUnnamedLayout);
    for (int16_t n = 0; n < count; ++n) M_AppendMenu(menu, text.data());
    return menu;
}

// One panel operation between loading the panel's key and storing it back.
template <void (*Operation)(WebViewPanelContext*)>
void RunPanel(WebViewPanelContext* context, std::array<uint8_t, 6>* key) {
    WebViewPanelState& panels = WebViewPanels();
    panels.layoutKey = *key;
    Operation(context);
    *key = panels.layoutKey;
}

void Done(WebViewPanelContext* context) {
    ReadChosenLayout(context);
    ClearLayoutFieldLevel(context);
}

}  // namespace

void WebViewSetupDialog(DocumentRecord* file, WebViewLayouts* layouts) {
    WebViewPanelContext context;
    context.document = file;
    NewSlot(&context.listSlot);
    if (file) SlotCreateLevel(file->scratchFile, kFieldListLevel.data(), context.listSlot);
    WebViewPanelState& panels = WebViewPanels();
    panels = WebViewPanelState{};
    panels.layoutMenu = BuildLayoutMenu(file);
    panels.panelNumber = kTableViewPanel;

    DialogPtr frame = OpenDialog(kFrameDialog, 0);
    DialogPtr panel = OpenDialog(kTableViewPanel, 0);
    auto& key = layouts->keys[0];
    if (panel) {
        // Done ends the dialog, also for a user who closes it.
        SetDefaultAndCancel(kWebPanelDone, kWebPanelDone);
        RunPanel<SetUpLayoutFieldPanel>(&context, &key);
        for (int16_t item = 0; item != kWebPanelDone;) {
            ModalDialog(panel, &item);
            if (item == kWebPanelLayoutPopup) RunPanel<FillLayoutFieldList>(&context, &key);
        }
        RunPanel<Done>(&context, &key);
        DisposeDialog(&panel);
    }
    if (frame) DisposeDialog(&frame);
    DisposeListControl(&context.list);
    if (panels.layoutMenu) {
        DeleteMenu(kLayoutMenu);
        M_DisposeMenu(panels.layoutMenu);
    }
    panels = WebViewPanelState{};
    if (file) SlotDelete(file->scratchFile, kFieldListLevel.data());
    SlotFreeId(context.listSlot);
}
