// Shared by the font menu and font cache tests: the maker's settings folder
// inside the test's machine, and the screen's faces.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolbox/settings.h"
#include "win/files.h"
#include "win/gdi.h"
#include "win/gdi_text.h"

namespace qxtest {

// The font preview file is made in the settings folder first; without one
// inside the machine it would land in the program's folder, which test
// processes share.
inline void UseSettingsFolderInside() {
    CreateDirectoryA("C:\\Orlesk", nullptr);
    ASSERT_NE(ML_WriteOrleskProfileString("Orlesk", "Orlesk Directory", "C:\\Orlesk"), 0);
}

// The screen's families in enumeration order.
inline std::vector<std::string> ScreenFaces() {
    std::vector<std::string> out;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesA(
        dc, nullptr,
        [](const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM p) {
            reinterpret_cast<std::vector<std::string>*>(p)->push_back(lf->lfFaceName);
            return 1;
        },
        reinterpret_cast<LPARAM>(&out));
    ReleaseDC(nullptr, dc);
    return out;
}

}  // namespace qxtest
