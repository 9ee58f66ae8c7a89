// The per-handle places kept beside the handle table.
#include "records/handle_places.h"

#include <vector>

namespace engine {

std::vector<HandlePlace> handlePlaces;
size_t handlePlaceCount = 0;

void GrowPlaces(uint16_t handle) {
    handlePlaces.resize(size_t(handle) + 1);
    handlePlaceCount = handlePlaces.size();
}

void ResetPlace(uint16_t handle) {
    HandlePlace& p = PlaceOf(handle);
    p = HandlePlace{};
    p.hint.assign(1, '\0');  // the empty key sorts first: the level's start
}

}  // namespace engine
