// The web view's layout field lists: the Layout pop-up's choice listed
// one row per field, each row's serial key naming the K252 entry that
// holds its field's reference; the same on a guest of a shared file; and
// the set-up dialog's run of them.
#include "app/commands/layout_field_lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/commands/web_view_setup.h"
#include "app/files/layout_records.h"
#include "app/files/sharing_settings.h"
#include "app/layout/layout_lists.h"
#include "app/layout/object_records.h"
#include "app/records/field_refs.h"
#include "app/records/sort_orders.h"
#include "app/slots/catalog_keys.h"
#include "app/support/dialog_items.h"
#include "app/support/menu_calls.h"
#include "app/support/toolbox_context.h"
#include "dialog_driver.h"
#include "dialog_user.h"
#include "record_set_support.h"
#include "toolbox/menus.h"
#include "win/user.h"
#include "win/windows.h"

namespace {

using namespace recordsettest;
using slots::Slot;

constexpr uint8_t kAllFields[] = {2, 1, 255};
const Key kK252 = {2, 1, 252};
const Key kLayoutA = {2, 1, 'A'}, kLayoutB = {2, 1, 'B'};
// Pop-up items: 1 all fields, 2 the separator, 3 layout A, 4 layout B.
constexpr int16_t kItemAll = 1, kItemA = 3, kItemB = 4;

Key OwnRef(uint8_t field) {
    Key ref(kFieldRefRoom);
    ComposeFieldRef(Key{0}.data(), FieldKey(field).data(), 1, ref.data());
    ref.resize(size_t(ref[0]) + 1);
    return ref;
}

class LayoutFieldListTest : public RecordSetTest {
  protected:
    void SetUp() override {
        RecordSetTest::SetUp();
        d_ = File("W.QZ3");
        ASSERT_NE(d_, nullptr);
        for (uint8_t id : {uint8_t(3), uint8_t(1), uint8_t(2)})
            Define(d_, id, kFieldData, kFieldText);
        // Layout A shows field 2 above field 1; layout B shows no field.
        AddLayout('A', {{2, 10}, {1, 40}});
        AddLayout('B', {});
        ASSERT_EQ(ML_InitMenus(nullptr, &menuList_, &itemStore_, 0, nullptr), noErr);
        // The panels' templates are child windows: the frame holds them.
        FrameWindow = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                      nullptr, nullptr);
        const uint8_t title[] = {6, 'L', 'a', 'y', 'o', 'u', 't'};
        menu_ = ML_NewMenu(650, title, itemStore_, menuList_);
        for (const char* text : {"All Fields (no layout)", "(-", "A", "B"}) {
            uint8_t item[64] = {uint8_t(std::strlen(text))};
            std::memcpy(item + 1, text, item[0]);
            M_AppendMenu(menu_, item);
        }
    }
    void TearDown() override {
        if (menuFrame_) {
            EXPECT_TRUE(driver_.Done());
            shell::SetResponder(&responder);
            DisposeShellMenus();
            DestroyWindow(menuFrame_);
        }
        for (auto& c : contexts_) {
            DisposeListControl(&c.list);
            SlotFreeId(c.listSlot);
        }
        CloseDialogsForTest();
        DestroyWindow(FrameWindow);
        FrameWindow = nullptr;
        WebViewPanels() = WebViewPanelState{};
        M_DisposeMenu(menu_);
        ML_MenuShutdown(&itemStore_, &menuList_);
        RecordSetTest::TearDown();
    }

    // A layout in the order with field objects (field, top).
    void AddLayout(uint8_t name, const std::vector<std::pair<uint8_t, int16_t>>& fields) {
        const uint8_t id[] = {1, name};
        CreateLayoutRecords(d_->workingFile, id, nullptr);
        const Key body = Join({Key{2, 1, 4}, Key{2, 1, 5}, Key{2, 1, name}});
        const int16_t list =
            CreateLayoutLevel(d_->workingFile, body.data(), Key{2, 1, 4}.data(), false);
        ASSERT_GE(list, 0);
        for (const auto& [field, top] : fields) {
            LayoutObjectEntry e{};
            e.bounds = Rect{10, top, 100, int16_t(top + 20)};
            e.kindWord1 = 1;
            e.value20 = -1;
            SetFieldObjectKeys(&e, FieldKey(field).data(), Key{0}.data());
            ASSERT_TRUE(AddLayoutObject(list, e));
        }
        SaveLayoutObjects(list);
        DisposeLayoutObjectList(list);
    }

    // The panel of the document with its stored key, over K252 made anew.
    WebViewPanelContext& Panel(DocumentRecord* d, const Key& key) {
        EXPECT_NE(OpenDialog(751, 0), nullptr);
        WebViewPanelContext c;
        c.document = d;
        NewSlot(&c.listSlot);
        if (d) SlotCreateLevel(d->scratchFile, kK252.data(), c.listSlot);
        WebViewPanelState& panels = WebViewPanels();
        panels = WebViewPanelState{};
        panels.panelNumber = 751;
        panels.layoutMenu = menu_;
        std::copy(key.begin(), key.end(), panels.layoutKey.begin());
        contexts_.push_back(c);
        return contexts_.back();
    }
    static void Choose(WebViewPanelContext& c, int16_t item) {
        SetPopupValue(kWebPanelLayoutPopup, item);
        FillLayoutFieldList(&c);
    }

    // K252 of the document's third slot: serial key and reference, in order.
    static std::vector<std::pair<Key, Key>> Entries(DocumentRecord* d) {
        std::vector<std::pair<Key, Key>> entries;
        Slot s = slots::kNoSlot;
        NewSlot(&s);
        if (SlotFindLevel(d->scratchFile, kK252.data(), s)) {
            uint8_t key[256] = {}, value[256] = {};
            SlotCheckRootKey(s);
            while (SlotNext(s, key, value))
                entries.push_back({Key(key, key + 1 + key[0]), Key(value, value + 1 + value[0])});
        }
        SlotFreeId(s);
        return entries;
    }
    // Each row's key, and the reference its K252 entry holds.
    static std::vector<Key> RowRefs(DocumentRecord* d, ListHandle list) {
        std::vector<Key> refs;
        const auto entries = Entries(d);
        for (int32_t row = 0; row < CountListRows(list); ++row) {
            uint8_t key[256] = {};
            GetListCell(list, row, key);
            Key ref;
            for (const auto& [k, v] : entries)
                if (k == Key(key, key + 1 + key[0])) ref = v;
            refs.push_back(ref);
        }
        return refs;
    }
    static Key Serial(int n) {
        Key k = {0};
        k.resize(256);
        for (int i = 0; i < n; ++i) IncrementSerialValue(k.data());
        k.resize(size_t(k[0]) + 1);
        return k;
    }
    static Key ShownKey() {
        const auto& k = WebViewPanels().layoutKey;
        return Key(k.begin(), k.begin() + 1 + k[0]);
    }

    // The program's menus, which menu 650 is loaded into, on a frame of
    // their own; the test's dialogs are played by the driver.
    void OpenFrameWithMenus() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "QxtWebViewFrame";
        RegisterClassA(&wc);
        menuFrame_ = CreateWindowExA(0, "QxtWebViewFrame", "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 400,
                                     300, nullptr, CreateMenu(), nullptr, nullptr);
        ASSERT_NE(menuFrame_, nullptr);
        ASSERT_EQ(InitShellMenus(nullptr, menuFrame_), noErr);
        shell::SetResponder(&driver_);
    }

    DocumentRecord* d_ = nullptr;
    HWND menuFrame_ = nullptr;
    apptest::DialogDriver driver_{responder};
    std::vector<WebViewPanelContext> contexts_;
    Handle menuList_ = nullptr, itemStore_ = nullptr;
    MenuHandle menu_ = nullptr;
};

// All fields: the pop-up's first item, every field in id order under
// serial keys 1, 2, 3; the panel's picture is its number.
TEST_F(LayoutFieldListTest, AllFieldsListsEveryFieldInIdOrder) {
    auto& c = Panel(d_, Key(kAllFields, kAllFields + 3));
    SetUpLayoutFieldPanel(&c);
    EXPECT_EQ(GetPopupValue(kWebPanelLayoutPopup), kItemAll);
    EXPECT_EQ(GetItemPopupMenu(kWebPanelLayoutPopup), menu_);
    EXPECT_EQ(apptest::View(GetCurrentDialog()).Item(kWebPanelPicture)->pictureId, 751);
    const std::vector<std::pair<Key, Key>> expected = {
        {Serial(1), OwnRef(1)}, {Serial(2), OwnRef(2)}, {Serial(3), OwnRef(3)}};
    EXPECT_EQ(Entries(d_), expected);
    EXPECT_EQ(RowRefs(d_, c.list), (std::vector<Key>{OwnRef(1), OwnRef(2), OwnRef(3)}));
    EXPECT_EQ(c.list->style, 0x0388);
    EXPECT_EQ(ListDisplayKind(c.list), 9);
    EXPECT_EQ(ShownKey(), Key(kAllFields, kAllFields + 3));
    EXPECT_EQ(WebViewPanels().shownChoice, 0);
}

// A stored layout opens on its item; choosing the shown item again keeps
// the list and K252 as they are; another layout rebuilds both, and one
// without field objects leaves them empty.
TEST_F(LayoutFieldListTest, ChoosingLayoutsRebuildsOnlyOnAChange) {
    auto& c = Panel(d_, kLayoutA);
    SetUpLayoutFieldPanel(&c);
    EXPECT_EQ(GetPopupValue(kWebPanelLayoutPopup), kItemA);
    EXPECT_EQ(RowRefs(d_, c.list), (std::vector<Key>{OwnRef(2), OwnRef(1)}));

    const Key marker = {2, 1, 0x7F};
    SlotPutKey(c.listSlot, marker.data());
    Choose(c, kItemA);
    EXPECT_TRUE(SlotKeyExists(c.listSlot, marker.data())) << "not rebuilt";
    EXPECT_EQ(CountListRows(c.list), 2);

    Choose(c, kItemB);
    EXPECT_EQ(CountListRows(c.list), 0);
    EXPECT_TRUE(Entries(d_).empty());
    EXPECT_EQ(ShownKey(), kLayoutB);

    Choose(c, kItemAll);
    EXPECT_EQ(CountListRows(c.list), 3);
    ReadChosenLayout(&c);
    EXPECT_EQ(ShownKey(), Key(kAllFields, kAllFields + 3));
    SetPopupValue(kWebPanelLayoutPopup, kItemB);
    ReadChosenLayout(&c);
    EXPECT_EQ(ShownKey(), kLayoutB);
    ClearLayoutFieldLevel(&c);
    EXPECT_TRUE(Entries(d_).empty());
}

// Without a document the pop-up stays unbound, nothing is listed, and
// Done chooses all fields.
TEST_F(LayoutFieldListTest, ANilDocumentStoresAllFields) {
    auto& c = Panel(nullptr, kLayoutA);
    SetUpLayoutFieldPanel(&c);
    EXPECT_EQ(GetItemPopupMenu(kWebPanelLayoutPopup), nullptr);
    ASSERT_NE(c.list, nullptr);
    EXPECT_EQ(CountListRows(c.list), 0);
    SetPopupValue(kWebPanelLayoutPopup, kItemA);
    FillLayoutFieldList(&c);
    EXPECT_EQ(CountListRows(c.list), 0);
    ReadChosenLayout(&c);
    ClearLayoutFieldLevel(&c);
    EXPECT_EQ(ShownKey(), Key(kAllFields, kAllFields + 3));
}

// A row that cannot be added skips its field: the rows that follow take
// the next serial keys, each naming its own field's entry.
TEST_F(LayoutFieldListTest, RowsNotAddedKeepTheSerialKeysConsecutive) {
    auto& c = Panel(d_, Key(kAllFields, kAllFields + 3));
    c.list = NewListControl(GetCurrentDialog(), nullptr, kWebPanelFieldList, 0, 9, 0,
                            shell::kListVerticalBar, false);
    c.list->style = shell::kListStoredRows;
    SetItemPopupMenu(kWebPanelLayoutPopup, 10, kItemAll, menu_, 1, 1, 1);
    // The first row takes three growths (its offset, its entry, its key);
    // the second row's offset fails.
    FailListGrowthForTest(4);
    FillLayoutFieldList(&c);
    FailListGrowthForTest(0);
    const std::vector<std::pair<Key, Key>> expected = {{Serial(1), OwnRef(1)},
                                                       {Serial(2), OwnRef(3)}};
    EXPECT_EQ(Entries(d_), expected);
    EXPECT_EQ(RowRefs(d_, c.list), (std::vector<Key>{OwnRef(1), OwnRef(3)}));
}

// A guest of the shared file: the same panel asks the host for the
// layout's place (request 37) and for the layout at a place (38).
TEST_F(LayoutFieldListTest, AGuestAsksItsHostWithRequests37And38) {
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenGuest("W.QZ3", &guest), 0);
    auto& c = Panel(guest, kLayoutB);
    recordHex(TRUE);
    SetUpLayoutFieldPanel(&c);
    EXPECT_EQ(GetPopupValue(kWebPanelLayoutPopup), kItemB);
    EXPECT_EQ(CountListRows(c.list), 0);
    Choose(c, kItemA);
    EXPECT_EQ(ShownKey(), kLayoutA);
    Choose(c, kItemAll);
    EXPECT_EQ(RowRefs(guest, c.list), (std::vector<Key>{OwnRef(1), OwnRef(2), OwnRef(3)}));
    int requests37 = 0, requests38 = 0;
    for (const std::string& line : Recorded()) {
        if (line.rfind("> ", 0) != 0 || line.size() < 8) continue;
        requests37 += line.substr(6, 2) == "25";
        requests38 += line.substr(6, 2) == "26";
    }
    EXPECT_EQ(requests37, 1);
    EXPECT_EQ(requests38, 2) << "the stored key's layout, then the chosen one";
}

// The dialog without a stored record: all fields in every view and no
// sorting; Table View's choice of layout B is the record written at Done,
// and K252 is gone afterwards.
TEST_F(LayoutFieldListTest, TheSetupDialogStoresTheChosenLayouts) {
    OpenFrameWithMenus();
    std::vector<int16_t> shown;
    auto popup = [&](shell::Dialog& dialog) {
        shown.push_back(dialog.Item(kWebPanelLayoutPopup)->value);
        return int16_t(0);
    };
    auto tab = [&](int16_t to) {
        return [&, to](shell::Dialog& dialog) {
            dialog.Item(3)->value = to;
            return int16_t(3);
        };
    };
    std::vector<std::string> sortTexts;
    int16_t sortChoice = 0;
    driver_.Expect(750, [&](shell::Dialog& dialog) {
        popup(dialog);
        dialog.Item(kWebPanelLayoutPopup)->value = kItemB;
        return kWebPanelLayoutPopup;
    });
    driver_.Expect(750, tab(1));
    driver_.Expect(750, [&](shell::Dialog& dialog) {
        popup(dialog);
        return tab(2)(dialog);
    });
    driver_.Expect(750, [&](shell::Dialog& dialog) {
        popup(dialog);
        return tab(3)(dialog);
    });
    driver_.Expect(750, [&](shell::Dialog& dialog) {
        sortChoice = int16_t(dialog.Item(8)->value);
        for (int16_t item = 8; item <= 10; ++item) sortTexts.push_back(dialog.Item(item)->text);
        return int16_t(1);
    });
    ShowWebViewSetup(d_, nullptr);
    EXPECT_EQ(shown, (std::vector<int16_t>{kItemAll, kItemAll, kItemAll}));
    EXPECT_EQ(sortChoice, 1) << "Do not sort";
    EXPECT_EQ(sortTexts[0], "Do &not sort records");
    SharingSettings stored;
    GetSharingSettings(d_, &stored);
    EXPECT_EQ(Key(stored.layouts[0].begin(), stored.layouts[0].begin() + 3), kLayoutB);
    EXPECT_EQ(Key(stored.layouts[1].begin(), stored.layouts[1].begin() + 3),
              Key(kAllFields, kAllFields + 3));
    EXPECT_EQ(stored.sortMode, kWebNoSort);
    Slot s = slots::kNoSlot;
    NewSlot(&s);
    EXPECT_FALSE(SlotFindLevel(d_->scratchFile, kK252.data(), s));
    SlotFreeId(s);
}

// A stored layout deleted meanwhile shows a neighbour rather than failing;
// switching the sort mode back to none empties the list and keeps the
// stored fields.
TEST_F(LayoutFieldListTest, ADeletedLayoutShowsItsNeighbourAndNoSortKeepsTheFields) {
    OpenFrameWithMenus();
    SharingSettings settings = DefaultSharingSettings();
    settings.layouts[0] = {2, 1, 'C'};  // no such layout
    settings.sortMode = kWebPredefinedSort;
    PutSharingSettings(d_, settings);
    const KeyPath fields = KeyPath(kSharingSettingsLevel).Add(kPredefinedSortKey.view());
    {
        Slot level = slots::kNoSlot;
        NewSlot(&level);
        SlotCreateLevel(d_->writableFile, fields.data(), level);
        SortEntry entry;
        entry.flags = kSortAscending;
        const Key field = FieldKey(2);
        std::copy(field.begin(), field.end(), entry.fieldKey.begin());
        std::array<uint8_t, kSortEntryBytes> bytes{};
        const size_t n = WriteSortEntry(entry, bytes);
        ASSERT_TRUE(SlotPutSized(level, NumberedKey(1).data(), std::span(bytes.data(), n)));
        SlotFreeId(level);
    }
    int16_t neighbour = 0;
    std::vector<int32_t> rows;
    driver_.Expect(750, [&](shell::Dialog& dialog) {
        neighbour = dialog.Item(kWebPanelLayoutPopup)->value;
        dialog.Item(3)->value = 3;
        return int16_t(3);
    });
    driver_.Expect(750, [&](shell::Dialog& dialog) {
        rows.push_back(CountListRows(apptest::ItemList(dialog, 17)));
        return int16_t(8);  // Do not sort
    });
    driver_.Expect(750, [&](shell::Dialog& dialog) {
        rows.push_back(CountListRows(apptest::ItemList(dialog, 17)));
        return int16_t(1);
    });
    ShowWebViewSetup(d_, nullptr);
    EXPECT_GE(neighbour, kItemA) << "a layout, not all fields";
    EXPECT_EQ(rows, (std::vector<int32_t>{1, 0}));
    SharingSettings stored;
    GetSharingSettings(d_, &stored);
    EXPECT_EQ(stored.sortMode, kWebNoSort);
    Slot level = slots::kNoSlot;
    NewSlot(&level);
    EXPECT_TRUE(SlotFindLevel(d_->writableFile, fields.data(), level)) << "the fields stay";
    EXPECT_TRUE(SlotKeyExists(level, NumberedKey(1).data()));
    SlotFreeId(level);
}

}  // namespace
