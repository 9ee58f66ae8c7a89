// The "PATH" item of a container that holds a movie: either 4 zero bytes,
// the movie file then being named by the file-reference items stored
// beside it, or an older movie record that names the file itself by a
// length-prefixed path at byte 156.
//
// The item comes from a database file and is not trusted: an older record
// is read only when it holds its whole path, and the path is taken only
// when it is an absolute drive or network path of printable characters.
// What it names is opened for reading as a movie and never run.
//
// Thread: any thread (no state).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace movie_path {
// The item of a movie kept by file reference.
constexpr size_t kReferenceSize = 4;
// Where an older movie record keeps its path's length byte; the path's
// characters follow it.
constexpr size_t kOldPathOffset = 156;
constexpr size_t kOldRecordLeast = kOldPathOffset + 1;
}  // namespace movie_path

enum class MoviePathKind : uint8_t {
    kReference,  // 4 bytes: open through the file-reference items
    kOldRecord,  // an older record whose path was read
    kDamaged,    // anything else: the file must be located anew
};

struct MoviePathItem {
    MoviePathKind kind = MoviePathKind::kDamaged;
    std::string path;  // kOldRecord only: the Windows path as stored
};

// Reads an item's bytes (any bytes at all).
MoviePathItem ReadMoviePathItem(std::span<const uint8_t> bytes);
