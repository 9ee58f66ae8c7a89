// A document window's keys: WM_KEYDOWN and WM_CHAR, the translation of
// virtual keys into the document's key codes, and the event each key makes
// for the handler of its target.
#include "app/commands/menu_commands.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_events.h"
#include "app/docwindow/tab_order_set.h"
#include "app/layout/layout_events.h"
#include "app/scripts/script_state.h"
#include "app/shell/application.h"
#include "app/shell/document_window.h"
#include "app/shell/menu_bar.h"
#include "app/shell/menu_state.h"
#include "app/shell/online_help.h"
#include "app/support/dialog_manager.h"
#include "app/support/menu_calls.h"
#include "app/support/port_stack.h"
#include "app/support/toolbox_context.h"
#include "app/support/window_events.h"
#include "shell/document_messages.h"
#include "toolbox/datetime.h"
#include "toolbox/intl_text.h"
#include "win/windows.h"

using docwin::DocMessage;

namespace {

// Turns a document window's key messages into scrolling, script commands or events. OnKeyDown acts
// on the keys TranslateDocumentKey claims and leaves the others to the WM_CHAR that may follow,
// which OnChar takes. Both paths meet in DocumentKey, which builds one event from the key and the
// modifiers held and passes it to the handler of the current target. A running script, an iconic
// window or an open dialog keeps keys from reaching that point.
constexpr uint32_t kVirtualF2 = 0x71, kVirtualF3 = 0x72;
// The document's key codes.
enum : uint32_t {
    kLeftArrow = 28,
    kRightArrow = 29,
    kUpArrow = 30,
    kDownArrow = 31,
    kDeleteKey = 127,
    kHomeKey = 115,
    kEndKey = 119,
    kPageUpKey = 116,
    kPageDownKey = 121,
    kEnterCode = 3,
    kEscapeCharacter = 27,
    kEscapeMessage = 0x351B,
    kNonBreakingSpace = 0xCA,
    // The same value as kEscapeCharacter, but events tell the two apart: Escape goes out as
    // 0x351B, a clear as plain 0x1B.
    kClearCode = 0x1B,
};
// Home and End inside a field: the command modifier.
constexpr int32_t kInFieldKeyData = -1;
// Bit 24 of the key data: an extended key (the keypad's Enter).
constexpr uint32_t kExtendedKey = 1u << 24;
// The window part keys are handled in: the record or page area.
constexpr uint8_t kDocumentContentPart = 4;

// GetKeyState sets the high bit of its short result while the key is held, which makes the result
// negative.
bool Down(int key) {
    return GetKeyState(key) < 0;
}

bool FieldBeingEdited() {
    return ActiveField().fieldActive != 0;
}

// Ctrl with a digit: the Script menu's item whose command key is the
// digit, when it is enabled. Nothing without a loaded Script menu.
void RunScriptOfDigit(uint32_t digit) {
    MenuHandle menu = MenuHandles(kScriptMenu);
    if (!menu) return;
    for (int16_t item = int16_t(ScriptMenuFixedItems() + 1); item <= CountMItems(menu); ++item) {
        uint8_t key = 0;
        GetItemCmd(menu, item, &key);
        if (key != digit) continue;
        // The menus are adjusted before the enabled test, and only once an item with this digit
        // has been found.
        AdjustMenus(nullptr, 0);
        if (IsMenuItemEnabled(kScriptMenu, item)) docwin::ChooseMenuCommand(kScriptMenu, item);
        // The first item with the digit ends the search, even when it is disabled and nothing was
        // run.
        return;
    }
}

uint8_t KeyTarget(DocumentRecord* d) {
    // A target set for the active field wins; 0 means none, and the window's mode decides.
    if (uint8_t target = ActiveField().keyTarget) return target;
    switch (d->windowMode) {
        case kModeLayout:
            return Shell().modelessDialog ? kKeyTargetLayoutText : kKeyTargetLayout;
        case kModePreview:
            return kKeyTargetStatusArea;
        default:
            return kKeyTargetBrowse;
    }
}

}  // namespace

// True means the caller passes the key on now; false leaves it to WM_CHAR. The function flag is
// only ever set here, never cleared, so the caller must start it at false.
bool TranslateDocumentKey(uint32_t* key, int32_t* keyData, bool* functionKey) {
    const bool ctrl = Down(VK_CONTROL);
    struct KeyCode {
        uint32_t virtualKey, code;
    };
    static constexpr KeyCode kFixed[] = {{VK_PRIOR, kPageUpKey}, {VK_NEXT, kPageDownKey},
                                         {VK_LEFT, kLeftArrow},  {VK_RIGHT, kRightArrow},
                                         {VK_UP, kUpArrow},      {VK_DOWN, kDownArrow},
                                         {VK_DELETE, kDeleteKey}};
    for (const KeyCode& f : kFixed)
        if (*key == f.virtualKey) {
            *key = f.code;
            return true;
        }
    switch (*key) {
        case VK_HOME:
        case VK_END: {
            const bool home = *key == VK_HOME;
            // Inside a field these keys become arrows marked by the key data: Ctrl+Home turns into
            // 30 with -1, which DocumentKey reads as the command modifier.
            if (FieldBeingEdited()) {
                *key = home ? (ctrl ? kUpArrow : kLeftArrow) : (ctrl ? kDownArrow : kRightArrow);
                *keyData = kInFieldKeyData;
            } else {
                *key = home ? kHomeKey : kEndKey;
            }
            return true;
        }
        case kVirtualF2:
        case kVirtualF3:
            *functionKey = true;
            return true;
        case VK_TAB:
            // Plain Tab is left to the character message; Ctrl+Tab goes on from here with its code
            // unchanged.
            return ctrl;
        default:
            break;
    }
    // Alt must be up because Windows reports AltGr as Ctrl with Alt, and AltGr with a digit types
    // a character on many keyboards.
    if (*key >= '0' && *key <= '9' && ctrl && !Down(VK_MENU)) RunScriptOfDigit(*key);
    return false;
}

// Takes either a translated key code or a typed character. The event's message may be rewritten
// below, while its key field keeps the code as it came in.
void DocumentKey(DocumentRecord* d, uint32_t key, int32_t keyData, bool functionKey) {
    if (!d) return;
    SetWindowPort(DocWindowOf(d->window), kDocumentContentPart);
    uint8_t target = KeyTarget(d);
    WindowEvent event;
    event.what = kKeyDownEvent;
    event.when = TickCount();
    event.message = key;
    event.key = uint16_t(key);
    event.keyData = uint32_t(keyData);
    if (key == kEscapeCharacter) {
        event.message = kEscapeMessage;
        // Without a field to leave, Escape goes to the status area whatever the window's mode.
        if (!FieldBeingEdited()) target = kKeyTargetStatusArea;
    } else if (key == '\n' || (key == '\r' && (uint32_t(keyData) & kExtendedKey))) {
        // The extended bit tells the keypad's Enter from the main Return key, which stays '\r';
        // '\n' is what Ctrl+Enter types.
        event.message = kEnterCode;
    } else if (key > 127 && key <= 255 && !functionKey) {
        // Handlers get characters above 127 in the Mac character set, not the Windows one.
        auto c = static_cast<unsigned char>(key);
        MapText(&c, 1, kMapWinToMac, 0);
        event.message = c;
    }
    uint16_t modifiers = Down(VK_SHIFT) ? kShiftModifier : 0;
    if (Down(VK_CONTROL) && key == ' ') {
        event.message = kNonBreakingSpace;
    } else if (keyData == kInFieldKeyData) {
        // Tested before Ctrl, so that Ctrl+Home in a field carries the command modifier alone and
        // not the option modifier as well.
        modifiers |= kCommandModifier;
    } else if (Down(VK_CONTROL)) {
        const uint8_t kind = FieldEntryKind();
        if (key == kDeleteKey && (kind == 2 || kind == 3))
            event.message = kClearCode;
        else
            modifiers |= kOptionModifier;
    }
    event.modifiers = modifiers;
    // 0x71 and 0x72 are also the characters 'q' and 'r', so the flag is needed to tell F2 and F3
    // from typed letters. Both keys bypass the target chosen above.
    if (functionKey && (key == kVirtualF2 || key == kVirtualF3)) {
        if (key == kVirtualF2 && Shell().modelessDialog) return;
        StatusAreaKey(d, int32_t(key), modifiers | kFunctionKeyModifier);
        return;
    }
    // While the layout's tab order is set, its number box takes the keys.
    if (TabOrderKey(d, &event)) return;
    switch (target) {
        case kKeyTargetBrowse:
            BrowseKey(d, &event);
            break;
        case kKeyTargetLayout:
            LayoutKey(d, int32_t(event.message), modifiers);
            break;
        case kKeyTargetStatusArea:
            StatusAreaKey(d, int32_t(event.message), modifiers);
            break;
        case kKeyTargetLayoutText:
            LayoutTextKey(d, &event);
            break;
        default:
            break;
    }
}

namespace docwin {

void ChooseMenuCommand(int16_t menu, int16_t item) {
    // Menu and item are packed into one number for the record: menu 4, item 6 is 1030.
    RecordHandledEvent("DoMenuCommand", nullptr, menu << 8 | item, 0);
    DoMenuCommand(nullptr, menu, item, false);
}

LRESULT OnKeyDown(const DocMessage& m) {
    ShellState& s = Shell();
    const ScriptState& script = CurrentScript();
    // A running script swallows every key press. Escape only posts the halt message, so the halt
    // comes from the message queue and not from inside this handler.
    if (script.running) {
        // (The field flags that let a running script's field be left are
        // not kept by the field entry yet.)
        if (m.wParam == VK_ESCAPE && script.allowAbort && FrameWindow)
            PostMessageA(FrameWindow, kMsgHaltScript, 0, 0);
        return m.filtered;
    }
    if (m.wParam == VK_F1 || (m.wParam == VK_ESCAPE && s.helpMode)) {
        HelpKey(m.window, m.wParam, nullptr);
        if (m.wParam == VK_ESCAPE) {
            // The Escape's own WM_CHAR is taken out of the queue, or OnChar would hand the same
            // key press to DocumentKey after help has used it.
            MSG pending{};
            PeekMessageA(&pending, m.window, WM_CHAR, WM_CHAR, PM_REMOVE);
        }
        return m.filtered;
    }
    if (IsIconic(m.window) || GetCurrentDialog()) return m.filtered;
    auto key = uint32_t(m.wParam);
    auto keyData = int32_t(m.lParam);
    bool functionKey = false;
    // The translation runs before the document test, so Ctrl with a digit can choose a script even
    // in a window without a document.
    if (!TranslateDocumentKey(&key, &keyData, &functionKey) || !m.document) return m.filtered;
    SetDocumentPort(DocWindowOf(m.window));
    switch (key) {
        // Home and End arrive with these codes only when no field is being edited; otherwise they
        // are arrows by now and take the default branch.
        case kHomeKey:
        case kEndKey:
            ScrollDocumentWindow(m.document, kVerticalScrollBar, int16_t(key));
            break;
        case kPageUpKey:
        case kPageDownKey:
            ScrollDocumentWindow(m.document,
                                 Down(VK_CONTROL) ? kHorizontalScrollBar : kVerticalScrollBar,
                                 key == kPageUpKey ? kScrollPageUp : kScrollPageDown);
            break;
        default:
            DocumentKey(m.document, key, keyData, functionKey);
            break;
    }
    return m.filtered;
}

LRESULT OnChar(const DocMessage& m) {
    if (IsIconic(m.window) || CurrentScript().running || GetCurrentDialog()) return m.filtered;
    // DocumentKey itself returns on a null document, so none is tested for here.
    DocumentKey(m.document, uint32_t(m.wParam), int32_t(m.lParam), false);
    return m.filtered;
}

}  // namespace docwin
