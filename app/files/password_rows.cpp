// The text a password list shows for an entry.
#include "app/files/password_rows.h"

#include <array>
#include <optional>
#include <span>

#include "app/files/access_privileges.h"
#include "app/files/define_passwords.h"
#include "app/files/group_lists.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/support/scrambling.h"
#include "app/support/shell_strings.h"

namespace {

constexpr int16_t kWordsList = 11, kNoPasswordWord = 5;

}  // namespace

bool MayShowPasswords(const DocumentRecord* document) {
    return document && (document->privileges & kPrivilegeFullAccess);
}

void PasswordRowText(DocumentRecord* document, slots::Slot level, const uint8_t* entryKey,
                     uint8_t* text) {
    // The text stays empty when passwords may not be shown or when the record is absent, too long
    // or not parsable.
    text[0] = 0;
    if (!MayShowPasswords(document)) return;
    std::array<uint8_t, 256> record{};
    uint16_t length = 0;
    KeyPath path;
    path.Add(KeyPathView::At(entryKey)).Add(catalog::privileges::kPasswordRecord);
    // The length is compared with the buffer before a span is built from it, as the span would
    // otherwise reach past the array.
    if (!SlotGetSized(level, path.data(), record, &length) || length > record.size()) return;
    const std::optional<StoredPassword> stored =
        ParsePasswordRecord(std::span(record.data(), length));
    if (!stored) return;
    constexpr uint8_t kBlank[] = {0};
    // A scrambled record keeps the text's count byte readable, so a zero count means blank. Other
    // forms can only be tested by matching the empty password against them.
    const bool blank = stored->form == StoredPassword::Form::kScrambled
                           ? stored->typed[0] == 0
                           : PasswordMatches(document->fileKey, kBlank, *stored);
    // A blank password shows a fixed word, and a scrambled one is turned back into its text. For
    // other forms the entry's label is read instead, provided the key yields an entry.
    if (blank)
        GetIndexedString(text, kWordsList, kNoPasswordWord);
    else if (stored->form == StoredPassword::Form::kScrambled)
        UnscramblePString(stored->typed.data(), text, document->fileKey);
    else if (const EntryKey entry = EntryFromReturnedKey(entryKey); entry[0] != 0)
        ReadPasswordLabelInLevel(level, entry, text);
}
