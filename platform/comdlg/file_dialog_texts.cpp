// The common dialogs' string table.
#include "comdlg/file_dialog_texts.h"

namespace plat::comdlg {
namespace {

struct Entry {
    unsigned id;
    const char* text;
};

constexpr Entry kTexts[] = {
    {kReplacePrompt, "%s already exists.\nDo you want to replace it?"},
    {kFileMissing, "%s\nThis file cannot be found.\nCheck the file name and try again."},
    {kPathMissing, "%s\nThis folder cannot be found.\nCheck the path and try again."},
    {kCreatePrompt, "%s\nThis file does not exist.\nDo you want to create it?"},
    {kReadOnly, "%s\nThis file is read-only.\nChoose another name."},
    {kInvalidName, "%s\nThis file name is not valid."},
};

}  // namespace

const char* RawText(unsigned id) {
    for (const Entry& e : kTexts)
        if (e.id == id) return e.text;
    return "";
}

std::string Text(TextId id, const std::string& subject) {
    std::string text = RawText(id);
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, subject);
    return text;
}

}  // namespace plat::comdlg
