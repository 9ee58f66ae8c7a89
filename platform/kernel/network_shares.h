// Drive letters connected to network shares (internal to the platform layer).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The drive whose share root begins path ("\\server\share", then the end or
// a separator; either case), and the root's length in *rootLength.
std::optional<char> ShareDrive(std::string_view path, size_t* rootLength);
// The share root of a letter, or nothing.
std::optional<std::string> ShareOf(char letter);

struct ShareEntry {
    char letter;
    std::string root;
};
std::vector<ShareEntry> ConnectedShares();  // in letter order

}  // namespace plat
