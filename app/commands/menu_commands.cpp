// The dispatcher's table of the Mode, Select and Format commands.
#include "app/commands/menu_commands.h"

#include "app/docwindow/doc_window.h"
#include "app/docwindow/format_choice.h"
#include "app/scripts/script_state.h"
#include "toolbox/mouse_keys.h"

namespace {

void SwitchMode(DocumentRecord* w, uint8_t mode) {
    SetWindowMode(w, mode);
    // The mode steps of scripts pause the script with this bit.
    if (CurrentStepOptions() & kStepNoDialog) CurrentScript().paused = 1;
}

constexpr MenuCommand kCommands[] = {
    {kModeMenu, kModeBrowseItem, [](DocumentRecord* w, uint8_t) { SwitchMode(w, kModeBrowse); }},
    {kModeMenu, kModeFindItem, [](DocumentRecord* w, uint8_t) { SwitchMode(w, kModeFind); }},
    {kModeMenu, kModeLayoutItem, [](DocumentRecord* w, uint8_t) { SwitchMode(w, kModeLayout); }},
    {kModeMenu, kModePreviewItem, [](DocumentRecord* w, uint8_t) { SwitchMode(w, kModePreview); }},
    {kFormatMenu, kUseSystemFormatsItem,
     [](DocumentRecord* w, uint8_t) { SetUseSystemFormats(w, true, false); }},
};

}  // namespace

uint8_t MenuAskByte() {
    KeyMap keys{};
    GetKeys(keys);
    return !keys[kKeyMapShift] && !(CurrentStepOptions() & kStepNoDialog);
}

void DoMenuCommand(DocumentRecord* window, int16_t menu, int16_t item, bool) {
    if (!window) return;
    for (const MenuCommand& c : kCommands)
        if (c.menu == menu && c.item == item) {
            c.run(window, MenuAskByte());
            return;
        }
}
