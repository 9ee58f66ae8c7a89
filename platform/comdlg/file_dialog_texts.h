// The file dialogs' messages (internal to the platform layer), by their
// number in the common dialogs' string table. Each holds one "%s": the
// name or path it is about.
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

// The text with its "%s" replaced by `subject`.
std::string Text(TextId id, const std::string& subject);
// The raw text, "%s" and all ("" for an unknown id).
const char* RawText(unsigned id);

}  // namespace plat::comdlg
