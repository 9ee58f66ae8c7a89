// A database file's preferences record.
#include "app/files/document_preferences.h"

#include <algorithm>
#include <cstring>

#include "app/files/documents.h"
#include "app/files/host_locks.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/slots.h"

namespace {

// The stored length excludes its own byte, so a 54-byte record carries 53 in byte 0, the only
// value the parser accepts.
constexpr uint8_t kRecordLength = kDocumentPreferencesSize - 1;  // 53
// Offsets count from the length byte. Each key takes 1 + 5 bytes, so 4, 10 and 16 lead up to the
// password at 22, whose 1 + 31 bytes end exactly at 54. Byte 1 is not filled and stays 0.
constexpr size_t kFlags = 2, kOpeningScript = 4, kOpeningLayout = 10, kClosingScript = 16;
constexpr size_t kPassword = 22;
constexpr uint8_t kKeyMax = 5, kPasswordMax = 31;

template <size_t N>
void PutPascal(uint8_t* at, const std::array<uint8_t, N>& text, uint8_t max) {
    // Capping the length cuts an overlong text instead of letting it run into the next field.
    at[0] = std::min(text[0], max);
    std::memcpy(at + 1, text.data() + 1, at[0]);
}

// Clears the whole target first, so no bytes of an earlier text remain behind a shorter one; a
// stored length above the maximum is cut to it.
template <size_t N>
void TakePascal(const uint8_t* at, std::array<uint8_t, N>* text, uint8_t max) {
    *text = {};
    (*text)[0] = std::min(at[0], max);
    std::memcpy(text->data() + 1, at + 1, (*text)[0]);
}

KeyPath PreferencesPath() {
    return KeyPath{catalog::top::kDocument, catalog::document::kPreferences};
}

}  // namespace

std::array<uint8_t, kDocumentPreferencesSize> DocumentPreferencesBytes(
    const DocumentPreferences& p) {
    std::array<uint8_t, kDocumentPreferencesSize> bytes{};
    bytes[0] = kRecordLength;
    bytes[kFlags] = uint8_t(p.flags >> 8);
    bytes[kFlags + 1] = uint8_t(p.flags);
    PutPascal(bytes.data() + kOpeningScript, p.openingScript, kKeyMax);
    PutPascal(bytes.data() + kOpeningLayout, p.openingLayout, kKeyMax);
    PutPascal(bytes.data() + kClosingScript, p.closingScript, kKeyMax);
    PutPascal(bytes.data() + kPassword, p.defaultPassword, kPasswordMax);
    return bytes;
}

bool ParseDocumentPreferences(const uint8_t* bytes, DocumentPreferences* p) {
    *p = DocumentPreferences{};
    // With any other length the caller is left with default preferences, not partly filled ones.
    if (bytes[0] != kRecordLength) return false;
    // The high byte comes first: 0x12 then 0x34 gives 0x1234.
    p->flags = uint16_t(bytes[kFlags] << 8 | bytes[kFlags + 1]);
    TakePascal(bytes + kOpeningScript, &p->openingScript, kKeyMax);
    TakePascal(bytes + kOpeningLayout, &p->openingLayout, kKeyMax);
    TakePascal(bytes + kClosingScript, &p->closingScript, kKeyMax);
    TakePascal(bytes + kPassword, &p->defaultPassword, kPasswordMax);
    return true;
}

bool ReadDocumentPreferences(DocumentRecord* d, DocumentPreferences* p) {
    std::array<uint8_t, kDocumentPreferencesSize> bytes{};
    if (!SlotGetFixed(d->workingFile, PreferencesPath().data(), bytes)) {
        *p = DocumentPreferences{};
        return false;
    }
    return ParseDocumentPreferences(bytes.data(), p);
}

// False means either that the exclusive lock was refused, with nothing written, or that the write
// failed. The lock is released before returning in both write outcomes.
bool WriteDocumentPreferences(DocumentRecord* d, const DocumentPreferences& p) {
    const KeyPath path = PreferencesPath();
    if (!LockHostKey(d->workingFile, path.data(), kLockExclusive)) return false;
    const std::array<uint8_t, kDocumentPreferencesSize> bytes = DocumentPreferencesBytes(p);
    const bool written = SlotPutSized(d->workingFile, path.data(), bytes);
    UnlockHostKey(d->workingFile, path.data());
    return written;
}
