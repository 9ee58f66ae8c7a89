// The dispatcher: the window made current, the handler chosen by menu
// number, the cursor put back.
#include "app/commands/menu_commands.h"

#include "app/commands/browse_menu_commands.h"
#include "app/commands/edit_menu_commands.h"
#include "app/commands/layout_mode_commands.h"
#include "app/commands/text_format_commands.h"
#include "app/docwindow/current_document.h"
#include "app/docwindow/doc_window.h"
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

// The units pop-up numbers its items in 32 bits.
void UnitsItems(DocumentRecord* w, int16_t item) {
    UnitsMenuCommand(w, item);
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
        handlers[kEditMenu] = Plain<EditMenuCommand>;
        handlers[kModeMenu] = Plain<ModeMenuCommand>;
        handlers[kSelectMenu] = Plain<SelectMenuCommand>;
        handlers[kScriptsMenu] = Plain<ScriptMenuCommand>;
        handlers[kNavigationMenu] = Plain<NavigationCommand>;
        handlers[kPasteSpecialMenu] = Plain<PasteSpecialCommand>;
        handlers[kSpellingMenu] = Plain<SpellingMenuCommand>;
        handlers[kObjectsMenu] = Plain<ObjectsMenuCommand>;
        handlers[kFormatMenu] = Plain<FormatMenuCommand>;
        handlers[kFontsMenu] = Plain<FontMenuCommand>;
        handlers[kTextSizeMenu] = Plain<SizeMenuCommand>;
        handlers[kTextStyleMenu] = Plain<StyleMenuCommand>;
        handlers[kAlignTextMenu] = Plain<AlignMenuCommand>;
        handlers[kTextColorMenu] = Plain<ColorMenuCommand>;
        handlers[kLineSpacingMenu] = Plain<LineSpacingMenuCommand>;
        handlers[kShowMenu] = Plain<ShowMenuCommand>;
        handlers[kArrangeMenu] = Plain<ArrangeMenuCommand>;
        handlers[kLayoutFormatMenu] = Plain<LayoutFormatMenuCommand>;
        handlers[kRulerUnitsMenu] = Plain<UnitsItems>;
        handlers[kImportExportMenu] = Plain<ImportExportCommand>;
        handlers[kAccessPrivilegesMenu] = Plain<AccessPrivilegesCommand>;
        handlers[kLayoutModeMenu] = Plain<LayoutModeMenuCommand>;
        handlers[kDefineMenu] = Plain<DefineMenuCommand>;
        handlers[kPreferencesMenu] = Plain<PreferencesMenuCommand>;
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
