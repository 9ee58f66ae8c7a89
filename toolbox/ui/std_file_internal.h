// The standard-file dialogs' block and rules (internal to QXTOOLS): one
// block per ML_StdFile call, the one open dialog, the default extension of
// a file type and when it is added to a typed name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/std_file.h"
#include "win/commdlg.h"
#include "win/files.h"

namespace qxtools::stdfile {

constexpr size_t kPathRoom = 260;
constexpr size_t kDefExtRoom = 5;  // up to 4 characters

// Zero-filled at the start of each call; lives until it returns.
struct DialogBlock {
    OPENFILENAMEA ofn;
    StdFileHookProc callerHook;
    FileFilterProc filter;
    WNDPROC savedListProc;  // the older look's file list, while filtered
    char path[kPathRoom];
    char title[kPathRoom];
    char defExt[kDefExtRoom];
    WIN32_FIND_DATAA found;
    bool accepted;  // SFCheckNewFile let the name through
    // Beside the record: whether the Explorer look is used, and the filter
    // text the dialog was given.
    bool explorer;
    bool save;
    std::vector<char> filterText;
};

// The open dialog's block, null when none is open.
DialogBlock*& OpenBlock();
constexpr char kBlockProperty[] = "SFProp";

// The filter's pairs; patterns of pair n.
struct FilterPair {
    std::string description, patterns;
};
std::vector<FilterPair> FilterPairs(const char* text, size_t size);
// The filter text of a FILTER_LIST resource id of instance, or of a
// filter string: the bytes up to and including the empty string that ends
// it (read within the resource); empty when the resource cannot be loaded.
__attribute__((visibility("default"))) std::vector<char> FilterText(HINSTANCE instance,
                                                                    LPCSTR filterList);

// The default extension of pair n's patterns: the text after the first
// ".", none when it holds "?" or "*" before the first ";", at most 4
// characters, cut at ";". In the older look with exactly two pairs, a
// pattern with no extension of its own takes the other pair's when none is
// set yet (current is what is set).
__attribute__((visibility("default"))) std::string DefaultExtension(
    const std::vector<FilterPair>& pairs, size_t n, bool olderLook, std::string_view current);
// The name typed with "." and the extension appended when it gets one: an
// extension exists, the name has no wildcard, names no existing folder,
// does not end in "\" or ":", and its last component has no ".".
__attribute__((visibility("default"))) std::string WithExtension(const std::string& typed,
                                                                 std::string_view extension);

// The name field's text of the file dialog, and writing it.
std::string NameField(HWND dialog);
// Adds the block's default extension to the name field (as above).
void AddDefaultExtension(DialogBlock& block, HWND dialog);
// Sets the default extension for the file type chosen (its index from 0).
void SetTypeExtension(DialogBlock& block, HWND dialog, size_t type);

// The replace question: string 257 of the common dialogs' library with the
// path in place of its one "%s"; a text with no "%s", or with any other "%",
// is shown as it stands with the path after it, so that a replaced string
// table cannot make the format read a value that is not there.
__attribute__((visibility("default"))) std::string ReplaceQuestion(std::string_view text,
                                                                   std::string_view path);

}  // namespace qxtools::stdfile
