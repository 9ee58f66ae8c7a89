// The per-handle places kept beside the handle table.
#include "handle_places.h"

#include <vector>

namespace engine {
namespace {

std::vector<HandlePlace>& Places() {
    static std::vector<HandlePlace> places;
    return places;
}

}  // namespace

HandlePlace& PlaceOf(uint16_t handle) {
    auto& places = Places();
    if (places.size() <= handle) places.resize(size_t(handle) + 1);
    return places[handle];
}

void ResetPlace(uint16_t handle) {
    HandlePlace& p = PlaceOf(handle);
    p = HandlePlace{};
    p.hint.assign(1, '\0');  // the empty key sorts first: the level's start
}

}  // namespace engine
