// The dispatcher's table of the Mode, Select and Format commands.
#include "app/commands/menu_commands.h"

#include "app/docwindow/doc_window.h"
#include "app/docwindow/format_choice.h"
#include "app/docwindow/window_startup.h"
#include "app/files/close_files.h"
#include "app/files/open_commands.h"
#include "app/files/open_files.h"
#include "app/scripts/script_state.h"
#include "toolbox/mouse_keys.h"
#include "toolbox/splash.h"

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

void OpenCommand() {
    FileSpec chosen{};
    if (ChooseFileToOpen(kDatabaseFileType, &chosen))
        (void)OpenFileFromSpec(&chosen, nullptr, kOpenShown, nullptr, nullptr);
}

// Commands that need no window: the File menu's Open and Exit, and the
// Help menu (only About so far: the help files come with help).
struct AppCommand {
    int16_t menu;
    int16_t item;
    void (*run)();
};
constexpr AppCommand kAppCommands[] = {
    {kFileMenu, kFileOpenItem, OpenCommand},
    {kFileMenu, kFileExitItem, QuitApplication},
    {kHelpMenu, kHelpAboutItem, [] { (void)OrleskAboutBox(0); }},
};

}  // namespace

uint8_t MenuAskByte() {
    KeyMap keys{};
    GetKeys(keys);
    return !keys[kKeyMapShift] && !(CurrentStepOptions() & kStepNoDialog);
}

void DoMenuCommand(DocumentRecord* window, int16_t menu, int16_t item, bool) {
    for (const AppCommand& c : kAppCommands)
        if (c.menu == menu && c.item == item) {
            c.run();
            return;
        }
    if (!window) return;
    for (const MenuCommand& c : kCommands)
        if (c.menu == menu && c.item == item) {
            c.run(window, MenuAskByte());
            return;
        }
}
