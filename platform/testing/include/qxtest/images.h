// Comparing drawn images with goldens: PNG files kept in each module's
// tests/golden/ folder.
#pragma once

#include <string>

#include "plat/ui.h"

namespace qxtest {

struct ImageTolerance {
    int channel = 2;           // the largest difference of a channel that still matches
    double differing = 0.001;  // the largest share of pixels that may differ
};

// Adds a test failure unless `image` matches the golden, a path from the
// source tree's root ("platform/tests/golden/frame.png"). On a mismatch the
// actual image and a difference image (differing pixels red, the rest grey)
// go to the test's output folder (test-output/<suite>.<test>/ in the build
// folder). With $QX_UPDATE_GOLDENS=1 the golden is written instead.
void ExpectImage(const plat::Image& image, const std::string& golden,
                 ImageTolerance tolerance = {});

}  // namespace qxtest
