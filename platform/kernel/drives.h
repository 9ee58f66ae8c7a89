// The drive table: which Linux folder each drive letter stands for
// (internal to the platform layer).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plat {

// Linux folder of a drive letter (either case), or nothing when unmapped.
std::optional<std::string> DriveFolder(char letter);

// The upper-case letter of a drive's root as the volume calls take it: "X:",
// "X:\" or "X:/"; NULL is the current directory's drive. Nothing for any
// other text (the letter need not be mapped).
std::optional<char> RootLetter(const char* root);

// Every mapped drive as (letter, folder), in letter order.
struct DriveEntry {
    char letter;
    std::string folder;
};
std::vector<DriveEntry> MappedDrives();

}  // namespace plat
