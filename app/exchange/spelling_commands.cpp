// The Spelling menu's commands, least forms.
#include "app/exchange/spelling_commands.h"

#include "app/support/call_log.h"

// Each command here only writes its name to the call log; the document arguments are ignored.
void SpellCheckSelection() {
    LogCall("SpellCheckSelection");
}

void SpellCheckLayout(DocumentRecord*) {
    LogCall("SpellCheckLayout");
}

void SpellCheckRecords(DocumentRecord*, bool all) {
    // The flag becomes part of the logged text, so true and false calls can be told apart.
    LogCall(all ? "SpellCheckRecords 1" : "SpellCheckRecords 0");
}

void CorrectWordCommand() {
    LogCall("CorrectWordCommand");
}

void SelectDictionariesCommand(DocumentRecord*) {
    LogCall("SelectDictionariesCommand");
}

void EditUserDictionaryCommand(DocumentRecord*) {
    LogCall("EditUserDictionaryCommand");
}
