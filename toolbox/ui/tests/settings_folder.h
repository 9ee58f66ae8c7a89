// The maker's settings folder inside the test's machine. The font preview
// file is made there first; without it the file would land in the
// program's folder, which test processes share.
#pragma once

#include <gtest/gtest.h>

#include "toolbox/settings.h"
#include "win/files.h"

namespace qxtest {

inline void UseSettingsFolderInside() {
    CreateDirectoryA("C:\\Orlesk", nullptr);
    ASSERT_NE(ML_WriteOrleskProfileString("Orlesk", "Orlesk Directory", "C:\\Orlesk"), 0);
}

}  // namespace qxtest
