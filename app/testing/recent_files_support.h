// Tests: the File menu listing that many recent files (local paths), through
// the list's own rebuild.
#pragma once

#include <string>

#include "app/files/recent_files.h"
#include "app/support/app_preferences.h"

namespace apptest {

inline void ListRecentFiles(int count) {
    AppPrefs().flags |= kPrefShowRecentFiles;
    Preferences().recentFilesMax = kRecentFilesMost;
    auto& entries = RecentFiles().entries;
    for (int i = 0; i < kRecentFileEntries; ++i)
        entries[size_t(i)] = i < count ? "C:\\FILE" + std::to_string(i) + ".QZ3" : "";
    RebuildRecentFileMenu();
}

}  // namespace apptest
