// Windows paths of FileSpec records (internal to the engine).
#pragma once

#include <string>
#include <string_view>

#include "toolbox/file_spec.h"

namespace engine {

// The folder (or the current directory with a backslash added), then the
// name mapped from the Macintosh set to Windows ANSI.
std::string FullPath(const FileSpec* spec);

// The same for another name (length-prefixed, Macintosh set) in the
// record's folder.
std::string FullPathWithName(const FileSpec* spec, const uint8_t* name);

// Rewrites the record from a path as opened: the folder up to and including
// the last backslash, the name as the file system spells it, mapped to the
// Macintosh set. A folder that does not fit the record leaves it unchanged.
void RewriteSpec(FileSpec* spec, const std::string& path);

// The path after following shortcuts, at most 20 of them.
std::string FollowShortcuts(std::string path);

// The path up to and including its last backslash ("" when it has none).
std::string_view FolderOf(std::string_view path);

// Whether something (a file or, with folders, a folder) is at the path.
bool FileExists(const std::string& path);
bool AnythingExists(const std::string& path);

}  // namespace engine
