// The file dialogs' messages (internal to the platform layer), by their
// number in the string table of the common dialogs' library (COMDLG32.DLL).
// Each holds one "%s": the name or path it is about.
#pragma once

#include <string>

namespace plat::comdlg {

enum TextId : unsigned {
    kReplacePrompt = 257,  // the full path
    kFileMissing = 258,
    kPathMissing = 259,
    kCreatePrompt = 260,
    kReadOnly = 261,
    kInvalidName = 393,  // begins with "%s"
};

// The text with its "%s" replaced by `subject` (the subject alone when the
// library or the string is missing).
std::string Text(TextId id, const std::string& subject);

}  // namespace plat::comdlg
