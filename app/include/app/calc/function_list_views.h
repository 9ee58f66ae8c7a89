// The rows of the calculation dialog's function list, by view (the View
// pop-up's value minus one): 0 every function by name; 1 every function
// under its category's header, then the external functions; 3 to 14 one
// category (13 the status flags, one row each); 15 the external functions.
// Template commas become the file's list separator.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/records/list_data.h"

struct FunctionListRow {
    std::string text;  // Macintosh set
    bool header = false;
};

// A plug-in that adds functions: its name and theirs, in its order.
struct ExternalFunctionNames {
    std::string plugin;
    std::vector<std::string> functions;
};

enum : int16_t { kViewAllByName = 0, kViewAllByType = 1, kViewStatus = 13, kViewExternal = 15 };

// Nothing for a view number outside 0-15 or the separator line (2).
std::vector<FunctionListRow> FunctionListRows(int16_t view, uint8_t listSeparator,
                                              const std::vector<ExternalFunctionNames>& external);
// The list shows the rows; header rows carry flags 15 and 17, and while
// there are any the list refuses them and draws them as headers.
void FillFunctionList(ListHandle list, const std::vector<FunctionListRow>& rows);
