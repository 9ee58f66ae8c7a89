// Spelling as the user types, least form.
#include "app/exchange/spell_as_you_type.h"

#include <string>

#include "app/files/document_record.h"
#include "app/support/call_log.h"

// Spelling while typing counts as off for a null document, and the typing steps only write to the
// call log.
bool IsSpellableEditor(const DocumentRecord* w) {
    return w && w->spellAsYouType != kSpellAsYouTypeOff;
}

void SpellTypedKey(uint16_t key) {
    // Only the low byte is logged: 0x0141 gives 65.
    LogCall("SpellTypedKey " + std::to_string(int(key & 0xFF)));
}

void FindLastWordStart() {
    LogCall("FindLastWordStart");
}

void SpellCheckLastWord() {
    LogCall("SpellCheckLastWord");
}
