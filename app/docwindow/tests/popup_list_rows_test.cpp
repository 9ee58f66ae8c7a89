// The pop-up list of a field's values reads its rows through the list's
// link as they are drawn: every row must show what reading the whole list
// at once (the rows stored one by one) shows, for values that sort and
// fold in tricky ways, and finding and taking a row must agree with it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/docwindow/document_events.h"
#include "app/docwindow/field_activation.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_selection.h"
#include "app/docwindow/popup_list_window.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/value_list_controls.h"
#include "app/docwindow/value_list_menu.h"
#include "app/layout/layout_lists.h"
#include "app/layout/object_records.h"
#include "app/support/dialog_manager.h"
#include "app/support/menu_calls.h"
#include "app/support/toolbox_context.h"
#include "qxtest/images.h"
#include "toolbox/text_editor.h"
#include "value_list_support.h"
#include "win/mdi.h"
#include "window_support.h"

namespace {

using namespace windowtest;

LRESULT CALLBACK PopupRowsTestProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

class PopupListRowsTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_EQ(InitShellMenus(nullptr, FrameWindow), noErr);
        WNDCLASSA c{};
        c.lpfnWndProc = PopupRowsTestProc;
        c.lpszClassName = "QXPRO3POPUPLIST";
        RegisterClassA(&c);  // already there when another test made it
        ASSERT_TRUE(InitDialogClasses());
        CLIENTCREATESTRUCT client{nullptr, 0x805};
        MdiClientWindow = CreateWindowExA(0, "MDICLIENT", "Area", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                          0, 0, 640, 480, nullptr, nullptr, nullptr, &client);
        ASSERT_NE(MdiClientWindow, nullptr);
        SetPopupUsableAreaForTest(Rect{0, 0, 640, 480});
    }
    void TearDown() override {
        ClosePopupList();
        ResetValueListControlsForTest();
        ResetActiveFieldForTest();
        DisposeShellMenus();
        SetPopupUsableAreaForTest(Rect{});
        DestroyWindow(MdiClientWindow);
        MdiClientWindow = nullptr;
        WindowTest::TearDown();
    }
    // A value list of the field's values.
    std::array<uint8_t, objects::kNameRoom> ListOfField(uint8_t field) {
        std::string definition(kValueListDefinitionSize, '\0');
        definition[1] = char(kValuesFromField);
        const Key key = FieldKey(field);
        definition.replace(kValuesFieldAt, key.size(), std::string(key.begin(), key.end()));
        return valuelisttest::SaveValueList(d_, definition, "");
    }
    ValueListReader* OpenList(const std::array<uint8_t, objects::kNameRoom>& list) {
        ValueListReader* reader = nullptr;
        EXPECT_EQ(OpenValueList(d_, d_, list.data(), &reader, nullptr, 0, 0), 0);
        return reader;
    }
    // Enters record 1's pop-up list field holding the text, its value list
    // the one given, and opens the pop-up list.
    ListHandle Open(const std::array<uint8_t, objects::kNameRoom>& list, const std::string& text) {
        ResetActiveFieldForTest();
        if (field_ < 0) {
            field_ = PlaceField(kName);
            int16_t count = 0;
            LayoutObjectEntry& e =
                LayoutObjectAt(GetLayoutObjectList(d_->currentLayout, &count), 0)[field_];
            e.bounds = Rect{10, 10, 200, 30};
            e.kindBytes[1] = kStylePopUpList;
            e.kindWord2 = kOptionSelectAll;
            OpenWindow();
        }
        int16_t extra = 0;
        EXPECT_EQ(EnterFieldAt(d_, 1, field_, 1, 1, &extra), 0);
        FieldEditState& s = EditState();
        ClosePopupList();
        QTESetSelect(0, kQTEMaxText, s.editor);
        EXPECT_EQ(SelectInActiveField(d_, text, 0), 0);
        if (s.valueList) CloseValueList(s.valueList);
        s.valueList = OpenList(list);
        ShowPopupList(true);
        return OpenPopupListControl();
    }
    std::string FieldText() {
        QTEHandle e = EditState().editor;
        Handle h = QTEGetTextHandle(e);
        return std::string(*h, *h + QTEGetTextLen(e));
    }
    static std::string Shown(ListHandle list, int32_t row) {
        uint8_t cell[256] = {0};
        EXPECT_TRUE(RowDisplayText(list, row, cell));
        return Text(cell);
    }
    int16_t field_ = -1;
};

int g_menusPopped = 0;

TEST_F(PopupListRowsTest, APopUpListOpensOnTabAndOnAClickAPopUpMenuOnlyOnTab) {
    AddRecord(d_, 1, {{kName, "Green"}, {kMatch, "Red"}});
    SetRecordCounter(d_, 1);
    const auto list = valuelisttest::SaveCustomValueList(d_, "Red\rGreen\rBlue\r");
    // Each field object names the list in its attribute record.
    std::vector<uint8_t> attributes(kObjectAttributeRoom);
    std::copy_n(list.begin(), 1 + list[0], attributes.begin() + kObjectValueListAt);
    const auto place = [&](uint8_t field, uint8_t style, uint8_t own, int16_t top) {
        const int16_t i = PlaceField(field);
        int16_t count = 0;
        LayoutObjectEntry& e = LayoutObjectAt(GetLayoutObjectList(d_->currentLayout, &count), 0)[i];
        e.bounds = Rect{10, top, 200, int16_t(top + 20)};
        e.kindBytes[1] = style;
        e.ownKey[0] = 2, e.ownKey[1] = 1, e.ownKey[2] = own;
        const uint8_t key[] = {2, 1, own};
        EXPECT_TRUE(SlotPutSized(LayoutAttributeSlot(d_->currentLayout), key, attributes));
        return i;
    };
    const int16_t popUpList = place(kName, kStylePopUpList, 1, 10);
    const int16_t popUpMenu = place(kMatch, kStylePopUpMenu, 2, 40);
    OpenWindow();
    // The document in front: an active child of the document area.
    d_->window = CreateMDIWindowA("QXPRO3POPUPLIST", "Doc", WS_VISIBLE, 0, 0, 400, 300,
                                  MdiClientWindow, nullptr, 0);
    ASSERT_NE(d_->window, nullptr);
    SendMessageA(MdiClientWindow, WM_MDIACTIVATE, WPARAM(d_->window), 0);
    SetMenuPopUpForTest([](MenuHandle) -> int16_t {
        ++g_menusPopped;
        return 0;
    });
    struct Case {
        int16_t object;
        bool click;
        bool listOpen;
        int menus;
    };
    const Case cases[] = {
        {popUpList, false, true, 0},
        {popUpList, true, true, 0},
        {popUpMenu, false, false, 1},
        {popUpMenu, true, false, 0},
    };
    for (const Case& c : cases) {
        ClosePopupList();
        ResetActiveFieldForTest();
        g_menusPopped = 0;
        if (c.click) {
            FieldEntryEvent click;
            click.what = kEntryMouseDown;
            click.where = MakePoint(20, int16_t(c.object == popUpList ? 15 : 45));
            SetPendingFieldEntry(click);
        }
        int16_t extra = 0;
        ASSERT_EQ(EnterFieldAt(d_, 1, c.object, 1, 1, &extra), 0) << c.object;
        ASSERT_TRUE(EditState().frontWindow);
        EXPECT_EQ(InFieldPopupList() != nullptr, c.listOpen) << c.object << " " << c.click;
        EXPECT_EQ(g_menusPopped, c.menus) << c.object << " " << c.click;
        EXPECT_EQ(EditState().flags & kEditShowValueList, 0) << "the idle took the request";
        if (c.listOpen) {
            // The field's text is found among the rows and selected.
            int32_t row = -1;
            ASSERT_TRUE(GetListSelection(OpenPopupListControl(), &row));
            EXPECT_EQ(row, 1);
        }
    }
    SetMenuPopUpForTest(nullptr);
    ClosePopupList();
    DestroyWindow(d_->window);
    d_->window = nullptr;
}

// The list window: rows in the field's font, the row of the field's text
// selected with the focus, "-" drawn as a line, and the bar of a list of
// more items than rows.
TEST_F(PopupListRowsTest, ThePopUpListWindowDrawsAsItsGolden) {
    AddRecord(d_, 1, {{kName, ""}});
    SetRecordCounter(d_, 1);
    const auto list = valuelisttest::SaveCustomValueList(
        d_, "Red\rGreen\rBlue\r-\rViolet\rAmber\rOchre\rTeal\rUmber\r");
    ListHandle popup = Open(list, "Blue");
    ASSERT_NE(popup, nullptr);
    const HWND window = InFieldPopupList()->port.window;
    // Painted as the program's loop paints it: the list and its bar too.
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    DrawListFocus(popup);
    const std::optional<plat::Image> image = plat::CaptureWindow(window);
    ASSERT_TRUE(image.has_value());
    qxtest::ExpectImage(*image, "app/docwindow/tests/golden/popup_list_window.png");
}

TEST_F(PopupListRowsTest, RowsReadAsDrawnShowWhatTheWholeReadShows) {
    // Macintosh set: 0x83 E acute, 0x8E e acute, 0x91 e diaeresis, 0x86
    // U diaeresis, 0x9F u diaeresis.
    const std::vector<std::string> texts = {
        "apple",
        "Apple",
        "APPLE pie",
        "\x83"
        "mile",
        "emile",
        "\x8E"
        "mile",
        "Zo\x91",
        "zoe",
        "\x86"
        "ber",
        "\x9F"
        "ber",
        "-",
        "",
        "10",
        "9",
        "2.50",
        "x\rApple",
        std::string(255, 'L'),
        "  spaced",
        "Zebra",
    };
    const std::vector<std::string> numbers = {"10", "9", "2.50", "-3", "", "1e3", "007"};
    uint32_t r = 1;
    for (const std::string& t : texts) AddRecord(d_, ++r, {{kMatch, t}});
    for (const std::string& n : numbers) AddRecord(d_, ++r, {{kNumber, n}});
    SetRecordCounter(d_, r);
    for (const uint8_t field : {kMatch, kNumber}) {
        const auto list = ListOfField(field);
        // The items read whole, as the rows were filled before they were
        // read as drawn (stored rows held at most 254 characters: the
        // 255 L's were cut there, and are shown whole now).
        ValueListReader* whole = OpenList(list);
        ASSERT_NE(whole, nullptr);
        const std::vector<ValueListItem> items = ReadValueListItems(whole);
        CloseValueList(whole);
        ASSERT_GE(items.size(), field == kMatch ? 12u : 5u) << int(field);
        ListHandle popup = Open(list, "");
        ASSERT_NE(popup, nullptr) << int(field);
        ASSERT_EQ(CountListRows(popup), int32_t(items.size())) << int(field);
        // Forwards, then jumping about (the link steps from the row read
        // last, or from an end).
        std::vector<int32_t> order;
        for (int32_t i = 0; i < int32_t(items.size()); ++i) order.push_back(i);
        const int32_t last = int32_t(items.size()) - 1;
        for (int32_t i : {last, 0, last / 2, last - 1, 1, last, last / 2 + 1, last / 2 - 1})
            order.push_back(i);
        for (int32_t i : order)
            EXPECT_EQ(Shown(popup, i), items[size_t(i)].shown) << int(field) << " row " << i;
        ClosePopupList();
        // Entered with an item's text, its row is found and selected; a
        // text that is no item selects nothing.
        for (size_t i = 0; i < items.size(); i += 3) {
            popup = Open(list, items[i].text);
            ASSERT_NE(popup, nullptr);
            int32_t row = -1;
            EXPECT_TRUE(GetListSelection(popup, &row)) << items[i].text;
            EXPECT_EQ(row, FindPopupRow(popup, EditState().valueList, items[i].text));
            EXPECT_EQ(Shown(popup, row), items[i].text) << int(field);
        }
        popup = Open(list, "no such value");
        int32_t none = -1;
        EXPECT_FALSE(GetListSelection(popup, &none));
        // Taking a row puts the item's whole text into the field.
        const size_t taken = items.size() / 2;
        SelectListRow(popup, int32_t(taken), 1);
        TakePopupListRow();
        EXPECT_EQ(InFieldPopupList(), nullptr);
        EXPECT_EQ(FieldText(), items[taken].text) << int(field);
    }
}

}  // namespace
