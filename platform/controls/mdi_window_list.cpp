// "More Windows...": the "Select Window" dialog listing every MDI child,
// built from a template in memory.
#include <string>
#include <vector>

#include "controls/dialog_modal.h"
#include "controls/dialog_template.h"
#include "controls/mdi_client.h"
#include "win/controls.h"
#include "win/list_boxes.h"

namespace plat::controls {
namespace {

constexpr WORD kListId = 100;
constexpr WORD kButtonClass = 0x80, kListBoxClass = 0x83;

struct Choice {
    const std::vector<HWND>* children;
    HWND active;
};

DialogItem Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD cls,
                const char* text) {
    DialogItem item;
    item.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | style;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.id = id;
    item.cls.isOrdinal = true;
    item.cls.ordinal = cls;
    item.text.text = text;
    return item;
}

// A list box of the titles above OK and Cancel; sizes in dialog units.
std::vector<BYTE> SelectWindowTemplate() {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    t.cx = 160;
    t.cy = 100;
    t.caption = "Select Window";
    t.items = {
        Item(WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 7, 7, 146, 66, kListId,
             kListBoxClass, ""),
        Item(BS_DEFPUSHBUTTON, 28, 79, 48, 14, IDOK, kButtonClass, "OK"),
        Item(BS_PUSHBUTTON, 84, 79, 48, 14, IDCANCEL, kButtonClass, "Cancel"),
    };
    return WriteDialogTemplate(t);
}

// WM_INITDIALOG: the children's titles listed, the active one selected
// and the list focused (so the answer is FALSE: the focus is set).
INT_PTR OnInitDialog(HWND dlg, LPARAM lp) {
    const auto* choice = reinterpret_cast<const Choice*>(lp);
    HWND list = GetDlgItem(dlg, kListId);
    for (HWND child : *choice->children) {
        char title[256];
        GetWindowTextA(child, title, sizeof title);
        const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title));
        if (child == choice->active) SendMessageA(list, LB_SETCURSEL, at, 0);
    }
    SetFocus(list);
    return FALSE;
}

// WM_COMMAND: OK or a double click ends the dialog with the selected index,
// Cancel with -1.
INT_PTR OnCommand(HWND dlg, WPARAM wp) {
    const WORD id = LOWORD(wp);
    if (id == IDOK || (id == kListId && HIWORD(wp) == LBN_DBLCLK)) {
        EndDialog(dlg, SendDlgItemMessageA(dlg, kListId, LB_GETCURSEL, 0, 0));
        return TRUE;
    }
    if (id == IDCANCEL) {
        EndDialog(dlg, -1);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK SelectWindowProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_INITDIALOG:
            return OnInitDialog(dlg, lp);
        case WM_COMMAND:
            return OnCommand(dlg, wp);
        default:
            return FALSE;
    }
}

}  // namespace

int ChooseMdiChild(HWND frame, const std::vector<HWND>& children, HWND active) {
    const std::vector<BYTE> t = SelectWindowTemplate();
    Choice choice{&children, active};
    const INT_PTR chosen = ModalDialog(nullptr, t.data(), t.size(), frame, SelectWindowProc,
                                       reinterpret_cast<LPARAM>(&choice), "");
    return chosen >= 0 && static_cast<size_t>(chosen) < children.size() ? static_cast<int>(chosen)
                                                                        : -1;
}

}  // namespace plat::controls
