#include "dialog_user.h"

#include <gtest/gtest.h>

#include "app/support/dialog_items.h"
#include "app/support/dialog_view.h"
#include "app/support/responder.h"
#include "plat/ui_input.h"
#include "toolbox/intl_text.h"
#include "win/combo_boxes.h"
#include "win/dialogs.h"
#include "win/windows.h"

namespace apptest {
namespace {

// Takes what the actions queued, as the dialog's loop would.
void Pump(DialogPtr dialog) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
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
    MapText(reinterpret_cast<unsigned char*>(text.data()), int32_t(text.size()), kMapMacToWin, 0);
    SetFocus(item);
    SendMessageA(item, EM_SETSEL, 0, -1);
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

void Choose(DialogPtr dialog, int16_t item, HWND w, int16_t value) {
    if (!IsCombo(w)) {
        SetPopupValue(item, value);
        return;
    }
    SetFocus(w);
    SetPopupValue(item, value);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(item, CBN_SELCHANGE), reinterpret_cast<LPARAM>(w));
}

bool Clickable(const shell::DialogItem& i) {
    return i.type == shell::ItemType::kButton || i.type == shell::ItemType::kCheckBox ||
           i.type == shell::ItemType::kRadio;
}

}  // namespace

bool AnswerCurrentDialog(const plat::IdleState& state) {
    DialogPtr dialog = GetCurrentDialog();
    if (!dialog || !IsWindowVisible(dialog)) return false;
    if (state.active && state.active != dialog) return false;
    const shell::Dialog before = shell::ReadDialogView(dialog);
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
                if (n == hit) continue;
                ClickCentre(w);
            } else if (was.type == shell::ItemType::kPopup || was.popupMenu) {
                Choose(dialog, n, w, now.value);
            } else {
                SetItemValue(n, now.value);
            }
        } else if (now.text != was.text) {
            SetItemText(n, reinterpret_cast<const uint8_t*>(
                               (std::string(1, char(std::min<size_t>(now.text.size(), 255))) +
                                now.text.substr(0, 255))
                                   .c_str()));
        }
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
        const int16_t value =
            (was && was->value != item->value) || !shown ? item->value : shown->value;
        Choose(dialog, hit, target, value);
    } else
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(hit, BN_CLICKED),
                     reinterpret_cast<LPARAM>(target));
    return true;
}

}  // namespace apptest
