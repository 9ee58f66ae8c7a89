// What the file dialogs make of a typed name (internal to the platform
// layer): filters, the names Windows refuses, the path a name stands for, and
// the caller's buffers filled from a chosen path.
#pragma once

#include <string>
#include <vector>

#include "win/commdlg.h"

namespace plat::comdlg {

struct FilterPair {
    std::string description;
    std::string patterns;  // "*.TAB;*.TXT"
};
// Pairs of zero-terminated strings ended by an empty one (null: none).
std::vector<FilterPair> ParseFilter(LPCSTR filter);

// Whether a name holds a character Windows refuses in file names (a ':' is
// allowed only after a drive letter).
bool ForbiddenName(const std::string& name);
// Whether a name (without folders) matches one of "a;b;c"'s patterns.
bool MatchesPatterns(const std::string& name, const std::string& patterns);

enum class Typed {
    Folder,   // an existing folder: enter it
    Pattern,  // a wildcard pattern (in `path`'s folder): becomes the filter
    File,     // a file, existing or not
    Invalid,  // forbidden characters, too long, or nothing typed
};
struct Resolution {
    Typed kind = Typed::Invalid;
    std::string path;     // the full path (Folder, File), or the folder (Pattern)
    std::string pattern;  // Pattern
};
// The typed text, relative to `folder` unless it is a full path; a file
// name whose last part has no '.' gets "." + defExt unless it exists as typed.
Resolution Resolve(const std::string& folder, const std::string& typed, const std::string& defExt);

// Fills lpstrFile (FNERR_BUFFERTOOSMALL with the size needed in its first
// two bytes when it is short), nFileOffset, nFileExtension and
// lpstrFileTitle; 0 on success.
DWORD FillResult(OPENFILENAMEA& ofn, const std::string& path);

// With OFN_ALLOWMULTISELECT: the names typed in quotes ("a.tab" "b.tab"),
// none when the text holds no quoted name.
std::vector<std::string> QuotedNames(const std::string& typed);
// Several files of one folder: lpstrFile gets the folder and each name,
// each ended by a zero, and one more zero; nFileOffset is where the first
// name begins, nFileExtension 0. 0 or FNERR_BUFFERTOOSMALL.
DWORD FillMultiple(OPENFILENAMEA& ofn, const std::string& folder,
                   const std::vector<std::string>& names);

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
// The folder part of a full path (up to its last '\', without it unless it
// is a root such as "C:\").
std::string FolderOf(const std::string& path);

}  // namespace plat::comdlg
