// What the shape calls and the shape regions share (internal to the
// platform layer).
#pragma once

#include <cstddef>

#include "win/gdi.h"

namespace plat::gdi {

// Checks polygon point lists given by callers (often read from stored
// data): at least one polygon, each of at least `minimum` points, at most
// kMaxShapePoints in all, every coordinate within the shapes' range. Sets
// `total` to the number of points; false with ERROR_INVALID_PARAMETER.
bool ValidPolygons(const POINT* points, const int* counts, size_t polygons, int minimum,
                   size_t& total);

}  // namespace plat::gdi
