// The dispatcher: the window made current, the handler chosen by menu
// number, the cursor put back.
#include "app/commands/menu_commands.h"

#include "app/commands/preferences_services.h"
#include "app/docwindow/current_document.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/format_choice.h"
#include "app/scripts/script_state.h"
#include "app/support/cursors.h"
#include "app/support/menu_calls.h"
#include "app/support/port_stack.h"
#include "toolbox/mouse_keys.h"

namespace {

// The part of a document window that follows its scroll origin.
constexpr uint8_t kContentPart = 4;
constexpr int16_t kArrowCursor = 0;
constexpr int16_t kLastMenuNumber = 36;

void SwitchMode(DocumentRecord* w, uint8_t mode) {
    SetWindowMode(w, mode);
    // The mode steps of scripts pause the script with this bit.
    if (CurrentStepOptions() & kStepNoDialog) CurrentScript().paused = 1;
}

// The Mode menus' first four items, the same in Browse and Find mode's
// menu and in Layout mode's: Browse, Find, Layout, Preview.
void ModeItems(DocumentRecord* w, int16_t item) {
    static constexpr uint8_t kModes[] = {kModeBrowse, kModeFind, kModeLayout, kModePreview};
    if (w && item >= kModeBrowseItem && item <= kModePreviewItem) SwitchMode(w, kModes[item - 1]);
}

// Until the Preferences menu has its own command: its two dialogs.
void PreferencesItems(DocumentRecord* w, int16_t item) {
    if (item == kApplicationPreferencesItem) PreferencesDialogs().ShowApplicationPreferences(w);
    if (item == kDocumentPreferencesItem) PreferencesDialogs().ShowDocumentPreferences(w);
}

void FormatItems(DocumentRecord* w, int16_t item) {
    if (w && item == kUseSystemFormatsItem) SetUseSystemFormats(w, true, false);
}

using Handler = void (*)(DocumentRecord* window, int16_t item, bool fromMenu);

template <void (*Run)(DocumentRecord*, int16_t)>
void Plain(DocumentRecord* window, int16_t item, bool) {
    Run(window, item);
}

// The handler of each menu number; none for the menus whose commands are
// not built yet, for the Window menu (the frame's), the line widths'
// pop-up, the empty menu 17 and the numbers 30 to 35.
struct MenuHandlerTable {
    Handler handlers[kLastMenuNumber + 1] = {};
    constexpr MenuHandlerTable() {
        handlers[kFileMenu] = FileMenuCommand;
        handlers[kModeMenu] = Plain<ModeItems>;
        handlers[kFormatMenu] = Plain<FormatItems>;
        handlers[kImportExportMenu] = Plain<ImportExportCommand>;
        handlers[kAccessPrivilegesMenu] = Plain<AccessPrivilegesCommand>;
        handlers[kLayoutModeMenu] = Plain<ModeItems>;
        handlers[kDefineMenu] = Plain<DefineMenuCommand>;
        handlers[kPreferencesMenu] = Plain<PreferencesItems>;
        handlers[kHelpMenu] = Plain<HelpAndAboutCommand>;
    }
};
constexpr MenuHandlerTable kHandlers;

}  // namespace

uint8_t MenuAskByte() {
    KeyMap keys{};
    GetKeys(keys);
    return !keys[kKeyMapShift] && !(CurrentStepOptions() & kStepNoDialog);
}

void DoMenuCommand(DocumentRecord* window, int16_t menu, int16_t item, bool fromMenu) {
    if (!window) window = FrontOrCurrentDocument();
    if (window) {
        SetCurrentDocument(window);
        SetWindowPort(DocWindowOf(window->window), kContentPart);
    }
    if (menu >= 0 && menu <= kLastMenuNumber && kHandlers.handlers[menu])
        kHandlers.handlers[menu](window, item, fromMenu);
    if (!CurrentScript().running) SetCursorKind(kArrowCursor);
}
