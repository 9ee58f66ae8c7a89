// A database file's own preferences: the record {2}{24} of 54 bytes (a
// length byte 53, a spare byte, the 16-bit option word big-endian, three
// 6-byte keys at 4, 10 and 16 — the script performed at opening, the layout
// switched to at opening, the script performed at closing — and the default
// password at 22, a length byte and at most 31 characters). The option
// bits other than the three the dialog edits are the file's own and stay.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct DocumentRecord;

enum : uint16_t {
    kDocPrefSmartQuotes = 1u << 3,
    kDocPrefNoCompatibleGraphics = 1u << 4,
    kDocPrefTryPassword = 1u << 5,
};
constexpr size_t kDocumentPreferencesSize = 54;

struct DocumentPreferences {
    uint16_t flags = 0;
    std::array<uint8_t, 6> openingScript{}, openingLayout{},
        closingScript{};                        // length-prefixed keys
    std::array<uint8_t, 32> defaultPassword{};  // length-prefixed
};

std::array<uint8_t, kDocumentPreferencesSize> DocumentPreferencesBytes(
    const DocumentPreferences& p);
// False for bytes that are no such record (its length byte is not 53).
bool ParseDocumentPreferences(const uint8_t* bytes, DocumentPreferences* p);

// The file's record; false, and the defaults, when it has none.
bool ReadDocumentPreferences(DocumentRecord* document, DocumentPreferences* p);
// Written while an exclusive host lock on its key is held, so that a
// guest's change reaches the host whole. The default password is stored
// as it was typed. False when the lock was not had or the store refused.
bool WriteDocumentPreferences(DocumentRecord* document, const DocumentPreferences& p);
