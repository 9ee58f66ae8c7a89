// The Edit menu's selection operations, least forms.
#include "app/docwindow/edit_commands.h"

#include <string>

#include "app/support/call_log.h"

namespace {

void Named(const char* name, int flag) {
    LogCall(std::string(name) + " " + std::to_string(flag));
}

}  // namespace

void CutCommand(DocumentRecord*) {
    LogCall("CutCommand");
}

void CopySelection(DocumentRecord*) {
    LogCall("CopySelection");
}

void PasteCommand(DocumentRecord*, bool keepStyles) {
    Named("PasteCommand", keepStyles);
}

void PasteAsCommand(DocumentRecord*) {
    LogCall("PasteAsCommand");
}

void ClearCommand(DocumentRecord*, int16_t kind) {
    Named("ClearCommand", kind);
}

void SelectAllCommand(DocumentRecord*, bool sameKinds) {
    Named("SelectAllCommand", sameKinds);
}
