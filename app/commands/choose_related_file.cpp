// Choosing the file a relationship relates to: dialog 8009 names the file
// being related while the open-file dialog asks for a database file.
#include <array>
#include <string>

#include "app/commands/define_relationships.h"
#include "app/files/documents.h"
#include "app/records/file_references.h"
#include "app/support/dialog_items.h"
#include "app/support/file_dialogs.h"
#include "app/support/shell_strings.h"

namespace {

constexpr int16_t kPromptDialog = 8009;
constexpr int16_t kPromptItem = 1;

// Files without the database extension are hidden.
bool HideOtherFiles(const FileSpec* file) {
    std::array<uint8_t, 256> name{};
    PStrCopy(FileSpecName(file), name.data());
    const uint8_t length = name[0];
    return !(ToggleExtension(name.data()) && name[0] < length);
}

// The prompt's text with ^0 replaced by the file's name.
void ShowPrompt(DialogPtr dialog, const uint8_t* fileName) {
    if (!dialog || !GetItemWindow(kPromptItem)) return;
    const std::string name(reinterpret_cast<const char*>(fileName + 1), fileName[0]);
    std::string text = GetItemString(kPromptItem);
    if (const size_t at = text.find("^0"); at != std::string::npos) text.replace(at, 2, name);
    std::array<uint8_t, 256> shown{};
    PStrCopyZ(text.substr(0, 255).c_str(), shown.data());
    SetItemText(kPromptItem, shown.data());
}

}  // namespace

bool ChooseDatabaseFile(FileSpec* spec) {
    StandardFileReply reply;
    StdFileDialog(0, nullptr, HideOtherFiles, 1, 4, nullptr, &reply, 0, 0, 0);
    if (!reply.good) return false;
    *spec = reply.spec;
    return true;
}

bool ChooseRelatedFile(DocumentRecord* d, FileSpec* spec) {
    DialogPtr prompt = OpenDialog(kPromptDialog, 0);
    if (prompt) ShowPrompt(prompt, FileSpecName(&d->spec));
    const bool chosen = ChooseDatabaseFile(spec);
    if (prompt) DisposeDialog(&prompt);
    return chosen;
}
