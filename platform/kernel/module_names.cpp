// Module names: folder test and the default extension.
#include "kernel/module_names.h"

namespace plat {

bool HasFolder(std::string_view name) {
    return name.find_first_of("\\/:") != name.npos;
}

std::string WithDefaultExtension(std::string_view name) {
    size_t start = name.find_last_of("\\/:");
    // Only the part after the last separator is tested, so "A.B\LIB" still becomes "A.B\LIB.DLL".
    std::string_view file = name.substr(start == name.npos ? 0 : start + 1);
    std::string out(name);
    // back() needs a non-empty string; a name ending in a separator falls through and gets ".DLL".
    if (!file.empty() && file.back() == '.')
        out.pop_back();
    else if (file.find('.') == file.npos)
        out += ".DLL";
    return out;
}

}  // namespace plat
