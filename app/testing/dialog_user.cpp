/*
 * Stands in for the user at dialogs that are really on screen. While the program waits,
 * AnswerCurrentDialog reads the dialog into a view, lets the current responder change a copy of
 * it, and turns each difference into typing, a click or a message to the control, then hits the
 * item the responder named. Alerts take a shorter path: their view becomes a request, and the
 * answer is a button position. RunDialogSteps instead drives one dialog with the caller's own
 * steps, sending dialogs that come up over it through AnswerCurrentDialog.
 */
#include "dialog_user.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/support/dialog_items.h"
#include "app/support/dialog_view.h"
#include "app/support/errors.h"
#include "app/support/responder.h"
#include "list_user.h"
#include "plat/ui_input.h"
#include "toolbox/intl_text.h"
#include "win/combo_boxes.h"
#include "win/commctrl.h"
#include "win/dialogs.h"
#include "win/windows.h"

namespace apptest {
namespace {

// Takes what the actions queued, as the dialog's loop would.
void Pump(DialogPtr dialog) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        // The quit message is posted again for the loop outside; without the break this loop would
        // fetch it again forever.
        if (m.message == WM_QUIT) {
            PostQuitMessage(int(m.wParam));
            break;
        }
        if (!IsDialogMessageA(dialog, &m)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
}

void ClickCentre(HWND item) {
    RECT r;
    GetWindowRect(item, &r);
    plat::Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// Typed as the user types it, over the whole text; a text with line breaks
// is pasted.
void TypeInto(HWND item, std::string text) {
    // Converted in place, so the text is taken by value.
    MapText(reinterpret_cast<unsigned char*>(text.data()), int32_t(text.size()), kMapMacToWin, 0);
    SetFocus(item);
    // With the whole text selected, the first character typed replaces the old content.
    SendMessageA(item, EM_SETSEL, 0, -1);
    // Typing nothing would leave the old text standing, so the selection is deleted.
    if (text.empty()) {
        plat::PressKey(VK_DELETE);
    } else if (text.find_first_of("\r\n") != std::string::npos) {
        SendMessageA(item, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    } else {
        plat::Type(text);
    }
}

bool IsCombo(HWND w) {
    char cls[32] = "";
    GetClassNameA(w, cls, sizeof cls);
    return strcasecmp(cls, "ComboBox") == 0 || strcasecmp(cls, "QX3DlogCombo") == 0;
}

// Windows sends CBN_SELCHANGE only for a choice made by the user, so for a combo box it is sent
// here, after the value is set and drawn. Other controls just take the value.
void Choose(DialogPtr dialog, int16_t item, HWND w, int16_t value) {
    if (!IsCombo(w)) {
        SetPopupValue(item, value);
        return;
    }
    SetFocus(w);
    SetPopupValue(item, value);
    // An owner-drawn pop-up takes the entry it draws chosen as the choice
    // (drawn again when the step had chosen it already).
    InvalidateRect(w, nullptr, FALSE);
    // Paints at once, so that the drawing comes before the notification.
    UpdateWindow(w);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(item, CBN_SELCHANGE), reinterpret_cast<LPARAM>(w));
}

// A tab control's tab clicked at its centre; false for another item.
bool ClickTab(HWND w, int16_t tab) {
    char cls[32] = "";
    GetClassNameA(w, cls, sizeof cls);
    RECT r{};
    if (strcasecmp(cls, WC_TABCONTROLA) != 0 ||
        !SendMessageA(w, TCM_GETITEMRECT, WPARAM(tab), reinterpret_cast<LPARAM>(&r)))
        return false;
    // The tab's rectangle is in the control's client coordinates; the click needs screen ones. The
    // two points are the rectangle's corners.
    MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&r), 2);
    plat::Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    return true;
}

bool Clickable(const shell::DialogItem& i) {
    return i.type == shell::ItemType::kButton || i.type == shell::ItemType::kCheckBox ||
           i.type == shell::ItemType::kRadio;
}

// The alert as the responder reads it: its title, its texts with the
// parameter texts filled in (one line each, the icon's none), its buttons
// in item order; the button the responder presses is then clicked.
void AnswerAlert(DialogPtr dialog, const shell::Dialog& view) {
    // Buttons are answered by their position among the buttons, not by item number: with buttons
    // at items 1 and 3 and a text at 2, default item 3 gives defaultButton 2, and buttonItems
    // leads back from 2 to item 3.
    shell::AlertRequest request;
    request.id = view.alertId;
    request.title = view.caption;
    request.icon = view.alertIcon;
    std::vector<int16_t> buttonItems;
    for (int16_t n = 1; size_t(n) <= view.items.size(); ++n) {
        const shell::DialogItem& item = *view.Item(n);
        if (item.type == shell::ItemType::kButton) {
            buttonItems.push_back(n);
            request.buttons.push_back(item.text);
            if (n == view.defaultItem) request.defaultButton = int16_t(buttonItems.size());
            if (!item.visible) request.hiddenButtons.push_back(int16_t(buttonItems.size()));
        } else if (item.type == shell::ItemType::kStatic && !item.text.empty()) {
            uint8_t text[256];
            // A length byte comes first, so the text is cut at 255 bytes. The length is read again
            // after the substitution, which can change it.
            text[0] = uint8_t(std::min<size_t>(item.text.size(), 255));
            std::memcpy(text + 1, item.text.data(), text[0]);
            SubstituteParams(text);
            if (!request.text.empty()) request.text += "\r";
            request.text.append(reinterpret_cast<const char*>(text + 1), text[0]);
        }
    }
    const int16_t button = shell::CurrentResponder().Answer(request);
    if (GetCurrentDialog() != dialog) return;
    if (button < 1 || size_t(button) > buttonItems.size()) {
        ADD_FAILURE() << "alert " << view.alertId << " has no button " << button;
        return;
    }
    DropPendingItemHitForTest();
    const int16_t item = buttonItems[size_t(button - 1)];
    HWND target = GetDlgItem(dialog, item);
    // A hidden or disabled button takes no mouse click, so its command is posted to the dialog
    // directly.
    if (view.Item(item)->visible && view.Item(item)->enabled)
        ClickCentre(target);
    else
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(item, BN_CLICKED),
                     reinterpret_cast<LPARAM>(target));
}

}  // namespace

// Each idle call runs one step. Once the steps are used up the hook returns false, so the last
// step has to bring about the hit that ends the loop.
int16_t RunDialogSteps(DialogPtr dialog, const std::vector<std::function<void()>>& steps) {
    size_t next = 0;
    plat::SetIdleHook([&](const plat::IdleState& state) {
        if (MoveHand()) return true;
        if (GetCurrentDialog() != dialog) return AnswerCurrentDialog(state);
        if (next >= steps.size()) return false;
        steps[next++]();
        return true;
    });
    int16_t hit = 0;
    do ModalDialog(dialog, &hit);
    while (hit == 0);
    // The hook refers to this function's locals and must not outlive it. No idle hook is installed
    // afterwards, not even one that was set before the call.
    plat::SetIdleHook({});
    return hit;
}

void ClickItem(DialogPtr dialog, int16_t item) {
    ClickCentre(GetDlgItem(dialog, item));
}

bool AnswerCurrentDialog(const plat::IdleState& state) {
    DialogPtr dialog = GetCurrentDialog();
    if (!dialog || !IsWindowVisible(dialog)) return false;
    // Another active window, such as a message box over the dialog, has to be answered first.
    if (state.active && state.active != dialog) return false;
    const shell::Dialog before = shell::ReadDialogView(dialog);
    if (before.alertId) {
        AnswerAlert(dialog, before);
        return true;
    }
    // The responder edits this copy; before stays as read, to compare against.
    shell::Dialog view = before;
    const int16_t hit = shell::CurrentResponder().ItemHit(view);
    if (GetCurrentDialog() != dialog) return true;
    for (int16_t n = 1; size_t(n) <= view.items.size() && size_t(n) <= before.items.size(); ++n) {
        const shell::DialogItem& was = before.items[size_t(n - 1)];
        const shell::DialogItem& now = view.items[size_t(n - 1)];
        HWND w = GetDlgItem(dialog, n);
        if (!w) continue;
        if (now.text != was.text && was.type == shell::ItemType::kEdit) {
            TypeInto(w, now.text);
        } else if (now.value != was.value) {
            if (was.type == shell::ItemType::kCheckBox || was.type == shell::ItemType::kRadio) {
                // The hit itself is clicked at the end; a click here as well would toggle a check
                // box twice.
                if (n == hit) continue;
                ClickCentre(w);
            } else if (was.type == shell::ItemType::kPopup || was.popupMenu) {
                Choose(dialog, n, w, now.value);
            } else if (!ClickTab(w, now.value)) {
                SetItemValue(n, now.value);
            }
        } else if (now.text != was.text) {
            // Builds the length byte and the text, so "abc" becomes 3, a, b, c. The temporary
            // string lives until the call returns.
            SetItemText(n, reinterpret_cast<const uint8_t*>(
                               (std::string(1, char(std::min<size_t>(now.text.size(), 255))) +
                                now.text.substr(0, 255))
                                   .c_str()));
        }
        // The dialog handles each change before the next one is made, and may close while doing
        // so.
        Pump(dialog);
        if (GetCurrentDialog() != dialog) return true;
    }
    DropPendingItemHitForTest();
    HWND target = GetDlgItem(dialog, hit);
    const shell::DialogItem* item = view.Item(hit);
    if (target && item && Clickable(*item) && item->visible && item->enabled)
        ClickCentre(target);
    else if (target && item && (item->type == shell::ItemType::kPopup || item->popupMenu)) {
        // The step chose in the view, or on the dialog itself through the
        // item calls: the choice as it stands now.
        const shell::DialogItem* was = before.Item(hit);
        const shell::Dialog now = shell::ReadDialogView(dialog);
        const shell::DialogItem* shown = now.Item(hit);
        // A value changed in the view wins: 1 before and 3 in the view gives 3. If the view still
        // has 1 but the dialog now reads 2, the choice is 2.
        const int16_t value =
            (was && was->value != item->value) || !shown ? item->value : shown->value;
        Choose(dialog, hit, target, value);
    } else
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(hit, BN_CLICKED),
                     reinterpret_cast<LPARAM>(target));
    return true;
}

}  // namespace apptest
