// The registered names of the 0xC000..0xFFFF range, for the process.
#include "user/registered_names.h"

#include <map>
#include <mutex>
#include <vector>

#include "text/case_fold.h"
#include "win/errors.h"

namespace plat::user {
namespace {

constexpr UINT kFirst = 0xC000, kLast = 0xFFFF;

struct Names {
    std::mutex mu;
    std::map<std::string, UINT> ids;  // by the folded name
    std::vector<std::string> names;   // as first registered; index id - kFirst
};

Names& TheNames() {
    static auto* n = new Names;
    return *n;
}

}  // namespace

UINT RegisterName(LPCSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Names& n = TheNames();
    std::lock_guard lock(n.mu);
    const std::string key = FoldCase(name);
    if (auto it = n.ids.find(key); it != n.ids.end()) return it->second;
    const UINT id = kFirst + static_cast<UINT>(n.names.size());
    if (id > kLast) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    n.names.emplace_back(name);
    return n.ids[key] = id;
}

std::optional<std::string> RegisteredName(UINT id) {
    Names& n = TheNames();
    std::lock_guard lock(n.mu);
    if (id < kFirst || id - kFirst >= n.names.size()) return std::nullopt;
    return n.names[id - kFirst];
}

}  // namespace plat::user
