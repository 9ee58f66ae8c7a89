// Registry keys of the settings sections.
#include <cstring>

#include "core/library_state.h"
#include "core/settings_internal.h"
#include "win/resources.h"

namespace qxtools {
namespace {

constexpr UINT kProductNameString = 10000;
constexpr char kMakerKey[] = "Software\\Orlesk Corp.\\";
constexpr char kProductKey[] = "Software\\Orlesk Corp.\\Quindoral Pro\\";

// String 10000 of the resource library; empty before its instance is known.
std::string ProductName() {
    HINSTANCE resources = Library().resourceInstance;
    char name[256];
    if (!resources || LoadStringA(resources, kProductNameString, name, sizeof name) <= 0) return {};
    return name;
}

}  // namespace

std::string SectionKey(const char* section) {
    if (std::strcmp(section, "Orlesk") == 0) return std::string(kMakerKey) + section;
    std::string product = ProductName();
    if (!product.empty() && product == section) return kProductKey + product + " 3.0";
    return kProductKey + std::string(section);
}

}  // namespace qxtools
