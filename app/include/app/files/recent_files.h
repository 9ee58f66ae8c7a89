// The recently opened files: nine entries kept in the settings section
// "4.0 Recent File List" (keys File1 to File9) from one run to the next,
// listed in the File menu between Recover's separator and Exit while the
// preference "Show Recent Files" is on; and the files dropped on the frame.
//
// An entry is a local file's full path or a hosted file as its name, "::"
// and the host's name, in the Windows set; entry 1 is the most recent.
// "Recent Files Max" (1 to 9) bounds how many are read, searched and
// listed; the whole nine always move and are always written.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/file_spec.h"
#include "win/drop_files.h"
#include "win/types.h"

constexpr int16_t kRecentFileEntries = 9;
// A path of this length or more is no entry (nor a dropped file).
constexpr size_t kRecentPathLimit = 255;
// The File menu's items above the list.
constexpr int16_t kItemsAboveRecentFiles = 15;

struct RecentFilesState {
    std::array<std::string, kRecentFileEntries> entries;
    // The entries listed in the File menu at its last rebuild.
    int16_t listed = 0;
    // The File menu must be rebuilt before it is next shown.
    bool menuStale = false;
};
RecentFilesState& RecentFiles();

// Start-up: the entries from the store.
void InitRecentFiles();
// All nine keys: the entries within the maximum, empty texts past it.
void SaveRecentFiles();
// The opened file moves (or comes) to the top.
void AddRecentFile(const FileSpec* spec);
// The File menu's list made anew from the entries when it is stale.
void RebuildRecentFileMenu();
// A rebuild before the File menu is next shown (the list's preferences
// changed, or the menu was loaded afresh without a list).
void MarkRecentFileMenu(bool menuReloaded);
// The entries the File menu lists (menu items 16 on).
int16_t RecentFilesListed();
// The file of the File menu's item (16 for entry 1) opened again: a local
// path, or a hosted file's name and host (its address zero: the host is
// found by name). RecentFileSpec: false for an item with no entry.
void OpenRecentFile(int16_t item);
bool RecentFileSpec(int16_t item, FileSpec* spec);

// The files of a drop opened in their order, each as a file handed over
// (foreign formats go to import); the drop is finished.
void OpenDroppedFiles(HWND window, HDROP drop);
// The drop's files in order; a path of kRecentPathLimit characters or more
// is skipped (with a debug report) rather than cut into another name.
std::vector<FileSpec> DroppedFileSpecs(HDROP drop);
void AcceptDroppedFiles(HWND window, bool accept);

void ResetRecentFilesForTest();
