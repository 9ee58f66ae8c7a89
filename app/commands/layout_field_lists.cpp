// The layout panels' field lists.
#include "app/commands/layout_field_lists.h"

#include <algorithm>
#include <cstring>

#include "app/files/documents.h"
#include "app/layout/layout_objects.h"
#include "app/layout/layout_queries.h"
#include "app/records/field_refs.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/key_paths.h"
#include "app/support/dialog_items.h"
#include "exchange/layout_walk_calls.h"

namespace {

constexpr KeyPath kFieldListLevel{catalog::scratch::kFieldList};
// The pop-up: item 1 all fields, 2 a separator, 2 + n layout n.
constexpr int16_t kAllFieldsItem = 1, kLayoutItemBase = 2;
constexpr int16_t kAttachedKind = 9;  // rows: serial keys of qualified references
constexpr uint8_t kListOptions[] = {0x88, 0x03, 0x00};
// The dialog font of the program's settings: font id and size.
constexpr int16_t kDialogFontNumber = 0, kDialogFontSize = 9;

WebViewPanelState gPanels;

void SetLayoutKey(const uint8_t* key) {
    CopyKey(gPanels.layoutKey, key);
}

// The key of the pop-up's choice: K255, or the layout at its position.
void ChosenKey(DocumentRecord* d, int16_t choice, uint8_t* key) {
    if (choice == 0) {
        CopyKey(PathRoom(key), kAllFieldsLayout.data());
        return;
    }
    int16_t position = choice;
    HostQueryLayoutEntry(d, &position, key);
}

int16_t ChoiceOfPopup() {
    const int16_t value = GetPopupValue(kWebPanelLayoutPopup);
    return value == kAllFieldsItem ? 0 : int16_t(value - kLayoutItemBase);
}

// K252 of the third slot deleted and made again, the list slot inside.
void RenewFieldLevel(const WebViewPanelContext& c) {
    SlotDelete(c.document->scratchFile, kFieldListLevel.data());
    SlotCreateLevel(c.document->scratchFile, kFieldListLevel.data(), c.listSlot);
}

}  // namespace

WebViewPanelState& WebViewPanels() {
    return gPanels;
}

void SetUpLayoutFieldPanel(WebViewPanelContext* c) {
    ShowItemLater(kWebPanelPicture, gPanels.panelNumber, 0);
    if (c->document) {
        int16_t value = kAllFieldsItem;
        if (!SameKey(gPanels.layoutKey.data(), kAllFieldsLayout.data())) {
            std::array<uint8_t, 256> key{};
            std::memcpy(key.data(), gPanels.layoutKey.data(), 1u + gPanels.layoutKey[0]);
            value = int16_t(HostQueryLayout(c->document, key.data()) + kLayoutItemBase);
        }
        SetItemPopupMenu(kWebPanelLayoutPopup, 10, value, gPanels.layoutMenu, 1, 1, 1);
    }
    c->list = NewListControl(GetCurrentDialog(), nullptr, kWebPanelFieldList, kDialogFontNumber,
                             kDialogFontSize, 0, shell::kListVerticalBar, false);
    if (c->list) {
        SetListOptions(c->list, kListOptions[0], kListOptions[1], kListOptions[2]);
        InstallUserItem(kWebPanelFieldList, c->list);
    }
    gPanels.shownChoice = -1;
    FillLayoutFieldList(c);
}

void FillLayoutFieldList(WebViewPanelContext* c) {
    DocumentRecord* d = c->document;
    if (!d || !c->list) return;
    const int16_t choice = ChoiceOfPopup();
    if (choice == gPanels.shownChoice) return;
    DeleteListRows(c->list, 0, -1);
    RenewFieldLevel(*c);
    std::array<uint8_t, 256> key{};
    ChosenKey(d, choice, key.data());
    SetLayoutKey(key.data());

    ExternLayoutWalk walk;
    if (ExternOpenLayoutObjects(d, key.data(), 1, 1, &walk)) {
        std::array<uint8_t, 256> serial{};  // the empty key: before the first row's
        std::array<uint8_t, kFieldRefRoom> ref{};
        ColumnObject object;
        int32_t number = 0;
        while (ExternNextLayoutObject(&walk, ref.data(), &object, &number)) {
            // A row that cannot be added (memory) skips its field; the
            // serial keys of the rows stay consecutive.
            if (!AddListRows(c->list, -1, 1)) continue;
            IncrementSerialValue(serial.data());
            SlotPut(c->listSlot, serial.data(), ref.data());
            SetListCell(c->list, CountListRows(c->list) - 1, serial.data());
        }
        ExternCloseLayoutObjects(&walk);
    }
    AttachListData(c->list, d, c->listSlot, slots::kNoSlot, kAttachedKind);
    DrawListFocus(c->list);
    gPanels.shownChoice = choice;
}

void ReadChosenLayout(WebViewPanelContext* c) {
    const int16_t value = GetPopupValue(kWebPanelLayoutPopup);
    std::array<uint8_t, 256> key{};
    if (value == kAllFieldsItem || !c->document)
        CopyKey(key, kAllFieldsLayout.data());
    else
        ChosenKey(c->document, int16_t(value - kLayoutItemBase), key.data());
    SetLayoutKey(key.data());
}

void ClearLayoutFieldLevel(WebViewPanelContext* c) {
    if (c->document) RenewFieldLevel(*c);
}
