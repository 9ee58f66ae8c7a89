// The start shared by the text fuzz targets: a fresh machine with the
// drawing support, the resource library's tables, the font table, and the
// editor started on an off-screen port of the given size.
#pragma once

#include "toolbox/grafport.h"

// The port the editor measures and draws in; aborts when it cannot be made.
GrafPtr StartTextFuzzing(int width, int height);
