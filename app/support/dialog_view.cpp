// A dialog read as its user sees it.
#include "app/support/dialog_view.h"

#include <cstring>

#include "app/support/dialog_items.h"
#include "support/dialog_records.h"
#include "win/combo_boxes.h"
#include "win/commctrl.h"
#include "win/dialogs.h"
#include "win/windows.h"

namespace shell {
namespace {

// Takes a snapshot of an open dialog as plain values: caption, focus, default and cancel items,
// and the state of its items. ReadDialogView gathers these from the windows, the item calls and
// the dialog's records. The item calls take no dialog argument, so the dialog is made current for
// the reading and the earlier one is put back at the end. KindOf goes by the item's type property
// and turns to the window class name only when the property settles nothing.
ItemType KindOf(HWND w) {
    switch (dialogs::ItemTypeOf(w)) {
        case kButtonItemType:
            return ItemType::kButton;
        case kCheckBoxItemType:
            return ItemType::kCheckBox;
        case kRadioItemType:
            return ItemType::kRadio;
        case kStaticItemType:
            return ItemType::kStatic;
        case kEditItemType:
        case kEditItemType + kDisabledItemMark:
            return ItemType::kEdit;
        default:
            break;
    }
    char cls[32] = "";
    GetClassNameA(w, cls, sizeof cls);
    // Windows matches class names without regard to case, so these comparisons do too.
    if (strcasecmp(cls, "ComboBox") == 0 || strcasecmp(cls, "QX3DlogCombo") == 0)
        return ItemType::kPopup;
    if (strcasecmp(cls, "ListBox") == 0 || strcasecmp(cls, "QX3List") == 0) return ItemType::kList;
    if (strcasecmp(cls, "Edit") == 0) return ItemType::kEdit;
    if (strcasecmp(cls, "Static") == 0) return ItemType::kStatic;
    return ItemType::kOther;
}

bool IsTabControl(HWND w) {
    char cls[32] = "";
    GetClassNameA(w, cls, sizeof cls);
    return strcasecmp(cls, WC_TABCONTROLA) == 0;
}

}  // namespace

Dialog ReadDialogView(DialogPtr dialog) {
    Dialog view;
    // A window without a record gives a default view; this return comes before the current dialog
    // is switched, so there is nothing to restore.
    if (!dialogs::RecordOf(dialog)) return view;
    // The item calls read the current dialog: this one, for the reading.
    const DialogPtr was = SetCurrentDialog(dialog);
    view.window = dialog;
    view.id = DialogTemplateId(dialog);
    char caption[256] = "";
    GetWindowTextA(dialog, caption, sizeof caption);
    view.caption = caption;
    dialogs::ToMac(&view.caption);
    view.defaultItem = DialogDefaultItem(dialog);
    view.cancelItem = DialogCancelItem(dialog);
    view.alertId = dialogs::RecordOf(dialog)->alertId;
    view.alertIcon = dialogs::RecordOf(dialog)->alertIcon;
    HWND focus = GetFocus();
    // Only a direct child counts: when the edit field inside a combo box has the focus, its parent
    // is the combo box and the result is 0.
    view.focus = focus && GetParent(focus) == dialog ? int16_t(GetDlgCtrlID(focus)) : int16_t(0);
    const int16_t count = DialogItemCount(dialog);
    for (int16_t n = 1; n <= count; ++n) {
        DialogItem item;
        HWND w = GetDlgItem(dialog, n);
        // A number without a window still gets an entry, hidden and disabled, so that item n stays
        // at index n - 1.
        if (!w) {
            item.visible = item.enabled = false;
            view.items.push_back(item);
            continue;
        }
        item.type = KindOf(w);
        item.text = GetItemString(n);
        item.enabled = IsWindowEnabled(w) != 0;
        // The item's own style bit is read, because IsWindowVisible would also answer no while the
        // dialog itself is hidden.
        item.visible = (GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) != 0;
        // An item with a pop-up menu is read as a pop-up whatever its type; a tab control gives
        // its zero-based selection, -1 for none.
        if (item.type == ItemType::kCheckBox || item.type == ItemType::kRadio)
            item.value = GetCheckBox(n) ? 1 : 0;
        else if (item.type == ItemType::kPopup || GetItemPopupMenu(n))
            item.value = GetPopupValue(n);
        else if (IsTabControl(w))
            item.value = int16_t(SendMessageA(w, TCM_GETCURSEL, 0, 0));
        else
            item.value = GetItemValue(n);
        // Passing false keeps the reading from making a record; an item without one keeps the
        // view's defaults.
        if (const auto* e = dialogs::ItemRecord(dialog, n, dialogs::kEditRecord, false)) {
            if (e->flags & dialogs::kItemIntegerRange)
                item.minimum = e->minimum, item.maximum = e->maximum;
            item.editOptions = e->options;
            // The default limit, 32760, is shown as 0; other limits go out as stored.
            item.limit = e->limit == dialogs::kDefaultTextLimit ? int16_t(0) : e->limit;
            item.modified = (e->flags & dialogs::kItemChanged) != 0;
        }
        GetEditSelection(n, &item.selStart, &item.selEnd);
        GetItemRect(n, item.rect);
        item.popupMenu = GetItemPopupMenu(n);
        if (const auto* p = dialogs::ItemRecord(dialog, n, dialogs::kPopupRecord, false))
            item.popupOption = p->popupOption, item.popupStyle = p->popupStyle;
        GetItemPicture(n, &item.pictureId, &item.pictureIndex);
        GetItemDrawProc(n, &item.drawSetting, &item.drawValue);
        item.list = GetItemListControl(n);
        view.items.push_back(item);
    }
    for (int i = 0; i < CountDialogKeyEntries(); ++i) {
        DialogKeyEntry e{};
        GetDialogKeyEntry(i, e.data());
        view.keyEntries.push_back(e);
    }
    if (const auto* r = dialogs::RecordOf(dialog))
        for (const auto& g : r->buttonGroups) view.buttonGroups.push_back(g);
    // Any return added between the switch and this line must restore the current dialog as well.
    SetCurrentDialog(was);
    return view;
}

}  // namespace shell
