// The function list's views: categories under their headers, the status
// flags, the external functions, the list separator, and header rows that
// cannot be picked.
#include "app/calc/function_list_views.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "dialog_driver.h"

namespace {

using FunctionListViewsTest = apptest::AppTest;

// Checks the rows FunctionListRows builds for each view, and what a list control does with them
// once FillFunctionList has put them in. The views are compared with each other as well as with
// fixed rows, so a function missing from one of them shows up. Texts keeps either the headers or
// the pickable rows, in their order, for these comparisons.
std::vector<std::string> Texts(const std::vector<FunctionListRow>& rows, bool headers) {
    std::vector<std::string> out;
    for (const auto& r : rows)
        if (r.header == headers) out.push_back(r.text);
    return out;
}

TEST_F(FunctionListViewsTest, ByTypeListsEveryFunctionOnceUnderItsCategory) {
    const auto byName = FunctionListRows(kViewAllByName, ',', {});
    // The size is asserted first because front() on an empty list would be undefined.
    ASSERT_EQ(byName.size(), 90u);
    EXPECT_EQ(byName.front().text, "Abs ( number )");
    EXPECT_TRUE(Texts(byName, true).empty());

    const auto byType = FunctionListRows(kViewAllByType, ',', {});
    EXPECT_EQ(Texts(byType, true),
              (std::vector<std::string>{"Text", "Number", "Date", "Time", "Aggregate", "Summary",
                                        "Repeating", "Financial", "Trigonometric", "Logical",
                                        "Status", "Design", "External"}));
    EXPECT_EQ(byType.back().text, "External ( name, parameter )");
    // The status flags stand for the Status function; otherwise the rows
    // are the functions by name, each once.
    std::multiset<std::string> listed;
    // The by-type view has a row for each status flag, such as "Status ( CurrentAppVersion )",
    // where the by-name view has one general row. The flag rows are left out and that one row is
    // put in their place. A multiset is used because a set would hide a function listed twice.
    for (const auto& text : Texts(byType, false))
        if (text.rfind("Status ( ", 0) != 0) listed.insert(text);
    listed.insert("Status ( status flag )");
    const auto names = Texts(byName, false);
    EXPECT_EQ(listed, std::multiset<std::string>(names.begin(), names.end()));

    const auto status = FunctionListRows(kViewStatus, ',', {});
    // The comparison above skips the flag rows, so their number is checked here.
    ASSERT_EQ(status.size(), 36u);
    EXPECT_EQ(status.front().text, "Status ( CurrentAppVersion )");
    EXPECT_TRUE(FunctionListRows(2, ',', {}).empty());
    EXPECT_TRUE(FunctionListRows(16, ',', {}).empty());
}

TEST_F(FunctionListViewsTest, ExternalFunctionsAndTheListSeparator) {
    // A plug-in without functions should get no header. The by-type case shows it: "[Tools]" comes
    // straight after the last design function, with neither "[Empty]" nor the general External row
    // between them.
    const std::vector<ExternalFunctionNames> plugins = {{"Empty", {}}, {"Tools", {"Add", "Mul"}}};
    const struct {
        int16_t view;
        uint8_t separator;
        std::vector<ExternalFunctionNames> external;
        std::vector<std::string> tail;  // the last rows, headers in brackets
    } cases[] = {
        {kViewExternal, ',', {}, {"External ( name, parameter )"}},
        {kViewExternal,
         ';',
         plugins,
         {"[Tools]", "External ( \"Add\"; parameter )", "External ( \"Mul\"; parameter )"}},
        {kViewAllByType,
         ',',
         plugins,
         {"ValueListItems ( dbname, valuelist )", "ValueListNames ( dbname )", "[Tools]",
          "External ( \"Add\", parameter )", "External ( \"Mul\", parameter )"}},
        {3, ';', {}, {"WordCount ( text )"}},
        {kViewAllByName,
         ';',
         {},
         {"WeekofYearFiscal ( date; starting day )", "WordCount ( text )", "Year ( date )"}},
    };
    for (const auto& c : cases) {
        const auto rows = FunctionListRows(c.view, c.separator, c.external);
        // Needed before the subtraction below, which is unsigned: with fewer rows than the tail it
        // would wrap round to a huge index.
        ASSERT_GE(rows.size(), c.tail.size());
        std::vector<std::string> tail;
        // The brackets make a header differ from a function row with the same text.
        for (size_t at = rows.size() - c.tail.size(); at < rows.size(); ++at)
            tail.push_back(rows[at].header ? "[" + rows[at].text + "]" : rows[at].text);
        EXPECT_EQ(tail, c.tail) << c.view;
    }
    const auto text = FunctionListRows(3, ';', {});
    // The tail for this view ends in a function with one parameter, which shows no separator; Left
    // has two and shows the ';'.
    EXPECT_NE(std::find_if(text.begin(), text.end(),
                           [](const auto& r) { return r.text == "Left ( text; number )"; }),
              text.end());
}

TEST_F(FunctionListViewsTest, HeaderRowsCannotBePicked) {
    ListHandle list = NewListControl(nullptr, nullptr, 5, 0, 9, 0, shell::kListVerticalBar, false);
    list->style = shell::kListStoredRows;
    SetListDoubleClickItem(list, 27);
    FillFunctionList(list, FunctionListRows(kViewAllByType, ',', {}));
    // Row 0 is the "Text" header and row 1 the first function under it. A header must carry both
    // flags.
    EXPECT_TRUE(GetListRowFlag(list, 0, shell::kRowHeader));
    EXPECT_TRUE(GetListRowFlag(list, 0, shell::kRowFilteredHeader));
    EXPECT_FALSE(GetListRowFlag(list, 1, shell::kRowHeader));
    int32_t row = -1;
    // The header is tried while nothing is selected yet; after a successful pick, an old selection
    // could not be told from a new one.
    SelectListRow(list, 0, 1);
    EXPECT_FALSE(GetListSelection(list, &row));
    SelectListRow(list, 1, 1);
    EXPECT_TRUE(GetListSelection(list, &row));
    // A view without headers takes the filter away.
    FillFunctionList(list, FunctionListRows(kViewAllByName, ',', {}));
    // The same list is filled again on purpose: the filter, the bold procedure and the flag on row
    // 0 from the first filling must all be gone, as row 0 is now a function.
    EXPECT_EQ(list->rowFilter, nullptr);
    EXPECT_EQ(list->boldProc, nullptr);
    EXPECT_FALSE(GetListRowFlag(list, 0, shell::kRowHeader));
    DisposeListControl(&list);
}

}  // namespace
