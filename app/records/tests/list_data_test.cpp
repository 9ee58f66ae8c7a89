// The list control's least selection calls and a row filter over stored
// rows, as the dialogs script them.
#include "app/records/list_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::array<uint8_t, 256> P(const std::string& s) {
    std::array<uint8_t, 256> p{};
    p[0] = uint8_t(s.size());
    std::copy(s.begin(), s.end(), p.begin() + 1);
    return p;
}

// Rows "a", "b", "c", ... as texts of an unattached list.
struct Rows {
    ListHandle list = NewListControl(nullptr, nullptr, 3, 0, 9, 0, shell::kListVerticalBar, false);
    explicit Rows(const std::string& texts) {
        list->style = shell::kListStoredRows | shell::kListDisabledRows;
        AddListRows(list, -1, int32_t(texts.size()));
        for (size_t i = 0; i < texts.size(); ++i)
            SetListCell(list, int32_t(i), P(std::string(1, texts[i])).data());
    }
    ~Rows() { DisposeListControl(&list); }
    std::string Shown() {
        std::string out;
        uint8_t text[256];
        for (int32_t r = 0; ListRowText(list, r, text); ++r)
            out += std::string(text + 1, text + 1 + text[0]);
        return out;
    }
    int32_t Selected() {
        int32_t row = -1;
        GetListSelection(list, &row);
        return row;
    }
};

TEST(ListSelectionTest, RowsInsertAndDeleteKeepingTheSelection) {
    const struct {
        const char* what;
        void (*act)(ListHandle);
        const char* shown;
        int32_t selected;  // "c" selected before
    } cases[] = {
        // The selected row keeps its number; the owner selects again.
        {"insert before", [](ListHandle l) { AddListRows(l, 0, 2); }, "abc", 2},
        {"append", [](ListHandle l) { AddListRows(l, -1, 1); }, "abc", 2},
        // A selection left past the last row is none.
        {"delete before", [](ListHandle l) { DeleteListRows(l, 0, 1); }, "bc", -1},
        {"delete every row", [](ListHandle l) { DeleteListRows(l, 0, -1); }, "", -1},
        {"deselect", [](ListHandle l) { SelectListRow(l, 2, 0); }, "abc", -1},
        // Selecting takes the old selection away, a missing row is none.
        {"select missing", [](ListHandle l) { SelectListRow(l, 9, 1); }, "abc", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rows r("abc");
        SelectListRow(r.list, 2, 1);
        c.act(r.list);
        EXPECT_EQ(r.Shown(), c.shown);
        EXPECT_EQ(r.Selected(), c.selected);
    }
}

TEST(ListSelectionTest, FlagsSelectionDataAndLookup) {
    Rows r("abc");
    SetListRowFlag(r.list, 1, shell::kRowNotSelectable, true);
    SelectListRow(r.list, 1, 1);
    EXPECT_EQ(r.Selected(), -1);
    SetListRowFlag(r.list, 0, shell::kRowNotMovable, true);
    EXPECT_TRUE(GetListRowFlag(r.list, 0, shell::kRowNotMovable));
    EXPECT_FALSE(GetListRowFlag(r.list, 0, shell::kRowNotSelectable));
    uint8_t key[256];
    int16_t length = 7;
    EXPECT_FALSE(GetListSelectionData(r.list, key, &length));
    EXPECT_EQ(length, 0);
    SelectListRow(r.list, 2, 1);
    ASSERT_TRUE(GetListSelectionData(r.list, key, &length));
    EXPECT_EQ(std::string(key + 1, key + 1 + length), "c");
    EXPECT_EQ(FindListRowForKey(r.list, P("b").data()), 1);
    EXPECT_EQ(FindListRowForKey(r.list, P("z").data()), -1);
    EXPECT_FALSE(GetListCell(r.list, 3, key));
    SetListCell(r.list, 3, P("d").data());  // only existing rows are written
    EXPECT_EQ(r.Shown(), "abc");
}

TEST(ListSelectionTest, HeaderRowsAndTheRowFilter) {
    Rows r("Habc");
    SetListRowFlag(r.list, 0, shell::kRowHeader, 1);
    EXPECT_EQ(GetListRowFlag(r.list, 0, shell::kRowHeader), 1);
    // A bold header row is an ordinary row until it is flagged 17.
    SelectListRow(r.list, 0, 1);
    EXPECT_EQ(r.Selected(), 0);
    SelectListRow(r.list, 0, 0);
    SetListRowFlag(r.list, 0, shell::kRowFilteredHeader, 1);
    SelectListRow(r.list, 0, 1);
    SelectListRow(r.list, 0, 1);
    EXPECT_EQ(r.Selected(), -1);
    // An owner's filter drops a refused selection and refuses its rows;
    // header drawing makes the flagged rows bold.
    SelectListRow(r.list, 2, 1);
    SetListRowFilter(
        r.list, [](const shell::ListRecord&, int32_t row) { return row != 2; }, true);
    EXPECT_EQ(r.list->boldProc, &BoldRowFace);
    EXPECT_EQ(r.Selected(), -1);
    SelectListRow(r.list, 2, 1);
    EXPECT_EQ(r.Selected(), -1);
    SelectListRow(r.list, 3, 1);
    EXPECT_EQ(r.Selected(), 3);
    EXPECT_FALSE(RefuseFilteredHeaders(*r.list, 0));
    EXPECT_TRUE(RefuseFilteredHeaders(*r.list, 1));
    // Without the filter the row is selectable again.
    SetListRowFilter(r.list, nullptr, false);
    EXPECT_EQ(r.list->boldProc, nullptr);
    SelectListRow(r.list, 2, 1);
    EXPECT_EQ(r.Selected(), 2);
}

}  // namespace
