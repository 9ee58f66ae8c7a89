// Reading a movie's "PATH" item: the reference form, or the path of an
// older movie record checked before it is used.
#include "app/docwindow/movie_path_items.h"

#include <algorithm>
#include <cctype>

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// "X:\..." or "\\server\share...": a path that does not depend on the
// current folder, with no control character (a zero would cut it short
// where the platform reads it).
bool UsablePath(const std::string& path) {
    if (std::any_of(path.begin(), path.end(), [](char c) { return uint8_t(c) < 0x20; }))
        return false;
    const bool drive = path.size() >= 3 && std::isalpha(uint8_t(path[0])) && path[1] == ':' &&
                       IsSeparator(path[2]);
    const bool network =
        path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2]);
    return drive || network;
}

}  // namespace

MoviePathItem ReadMoviePathItem(std::span<const uint8_t> bytes) {
    MoviePathItem item;
    if (bytes.size() == movie_path::kReferenceSize) {
        item.kind = MoviePathKind::kReference;
        return item;
    }
    if (bytes.size() < movie_path::kOldRecordLeast) return item;
    const size_t length = bytes[movie_path::kOldPathOffset];
    if (bytes.size() < movie_path::kOldRecordLeast + length) return item;
    std::string path(reinterpret_cast<const char*>(bytes.data() + movie_path::kOldRecordLeast),
                     length);
    if (!UsablePath(path)) return item;
    item.kind = MoviePathKind::kOldRecord;
    item.path = std::move(path);
    return item;
}
