// The function list's views from the template list (7), the category lists
// (22) and the category names (23).
#include "app/calc/function_list_views.h"

#include <algorithm>
#include <array>

#include "app/support/shell_strings.h"

namespace {

// Turns a chosen view into rows of text and then puts them into a list control. FunctionListRows
// gathers the rows from indexed string lists, with the caller's list separator in place of the
// commas, and adds the plug-ins' functions it is given. FillFunctionList takes the finished rows
// and touches only the control. The header mark set on a row while gathering decides later how
// that row is flagged and whether a filter is installed.
constexpr int16_t kTemplateList = 7, kCategoryList = 22, kCategoryNameList = 23;
constexpr int16_t kStatusFlagList = 28;
constexpr int16_t kFirstCategoryView = 3, kLastCategoryView = 14;
constexpr int16_t kExternalTemplate = 19, kStatusTemplate = 70, kStatusFlags = 36;
constexpr int16_t kExternalHeader = 13;  // entry of list 23

std::string Entry(int16_t list, int16_t index) {
    // Zeroed first, so the length byte is 0 and the result empty if the lookup writes nothing.
    std::array<uint8_t, 256> s{};
    GetIndexedString(s.data(), list, index);
    return std::string(reinterpret_cast<const char*>(s.data() + 1), s[0]);
}

std::string Template(int16_t index, uint8_t separator) {
    std::string t = Entry(kTemplateList, index);
    std::replace(t.begin(), t.end(), ',', char(separator));
    return t;
}

// "Name ( " of a template, up to and with the blank after its "(".
std::string Opening(const std::string& t) {
    const size_t open = t.find('(');
    // The 2 takes in the "(" and the character after it: "Round ( number )" gives "Round ( ".
    return open == std::string::npos ? t + " ( " : t.substr(0, open + 2);
}

void AddStatusRows(std::vector<FunctionListRow>* rows, uint8_t separator) {
    const std::string opening = Opening(Template(kStatusTemplate, separator));
    // Flags are counted from 1, and each gets a row of its own in place of the template's
    // argument.
    for (int16_t flag = 1; flag <= kStatusFlags; ++flag)
        rows->push_back({opening + Entry(kStatusFlagList, flag) + " )"});
}

// The functions list 22 gives for the view (entry view + 1).
void AddCategory(std::vector<FunctionListRow>* rows, int16_t view, uint8_t separator) {
    if (view == kViewStatus) return AddStatusRows(rows, separator);
    // Each byte of the entry is itself a template number, not text to show. The cast to uint8_t
    // keeps numbers above 127 from turning negative.
    for (const char entry : Entry(kCategoryList, int16_t(view + 1)))
        rows->push_back({Template(int16_t(uint8_t(entry)), separator)});
}

// The plug-ins' functions under their names; without any, the generic row
// (under its header when asked).
void AddExternal(std::vector<FunctionListRow>* rows, uint8_t separator,
                 const std::vector<ExternalFunctionNames>& external, bool genericHeader) {
    const std::string generic = Template(kExternalTemplate, separator);
    // "External ( " and ", parameter )": the word between them goes.
    const std::string opening = Opening(generic);
    // The search starts after the opening, so the first separator among the arguments is found.
    // With a semicolon, a function Foo gives External ( "Foo"; parameter ).
    const size_t rest = generic.find(char(separator), opening.size());
    const std::string closing = rest == std::string::npos ? " )" : generic.substr(rest);
    bool any = false;
    for (const auto& plugin : external) {
        // A plug-in without functions gets no header and does not count, so the generic row still
        // appears when all of them are empty.
        if (plugin.functions.empty()) continue;
        any = true;
        rows->push_back({plugin.plugin, true});
        for (const auto& name : plugin.functions)
            rows->push_back({opening + '"' + name + '"' + closing});
    }
    if (any) return;
    if (genericHeader) rows->push_back({Entry(kCategoryNameList, kExternalHeader), true});
    rows->push_back({generic});
}

}  // namespace

std::vector<FunctionListRow> FunctionListRows(int16_t view, uint8_t listSeparator,
                                              const std::vector<ExternalFunctionNames>& external) {
    // A view that matches no branch gives an empty list.
    std::vector<FunctionListRow> rows;
    if (view == kViewAllByName) {
        AddCategory(&rows, view, listSeparator);  // entry 1: every function
    } else if (view == kViewAllByType) {
        for (int16_t category = kFirstCategoryView; category <= kLastCategoryView; ++category) {
            // Views 3 to 14 map to names 1 to 12, which leaves entry 13 for the external header.
            rows.push_back({Entry(kCategoryNameList, int16_t(category - 2)), true});
            AddCategory(&rows, category, listSeparator);
        }
        AddExternal(&rows, listSeparator, external, true);
    } else if (view >= kFirstCategoryView && view <= kLastCategoryView) {
        AddCategory(&rows, view, listSeparator);
    } else if (view == kViewExternal) {
        AddExternal(&rows, listSeparator, external, false);
    }
    return rows;
}

void FillFunctionList(ListHandle list, const std::vector<FunctionListRow>& rows) {
    if (!list) return;
    // Drawing stays off while the rows are replaced and must be turned on again at the end, so a
    // return added in between would have to do that too.
    SetListDrawing(list, false);
    DeleteListRows(list, 0, -1);
    AddListRows(list, -1, int32_t(rows.size()));
    bool headers = false;
    for (size_t at = 0; at < rows.size(); ++at) {
        const std::string& text = rows[at].text;
        std::array<uint8_t, 256> cell{};
        // A cell is a length-prefixed string, so longer text is cut to 255 characters.
        cell[0] = uint8_t(std::min<size_t>(text.size(), 255));
        std::copy_n(text.begin(), cell[0], cell.begin() + 1);
        const auto row = int32_t(at);
        SetListCell(list, row, cell.data());
        SetListRowFlag(list, row, shell::kRowHeader, rows[at].header);
        SetListRowFlag(list, row, shell::kRowFilteredHeader, rows[at].header);
        headers = headers || rows[at].header;
    }
    // The filter is installed only when some row is a header; otherwise null takes away one left
    // by an earlier view.
    SetListRowFilter(list, headers ? RefuseFilteredHeaders : nullptr, headers);
    SetListDrawing(list, true);
}
