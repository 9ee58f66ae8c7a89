// Passwords, their privileges and groups, as a database file stores them
// under key 23, and the admission of a user by the password typed.
//
// {23}{5}{5}{serial}{1} holds a password record, {23}{5}{5}{serial}{14}
// its group list, {23}{5}{2} the check record over the passwords level,
// {23}{14}{5} the group names. A password record is stored in one of two
// forms (docs/FILE_FORMAT.md): the hashed form this program writes (77
// bytes, length byte 76: Argon2id over the file key and the upper-cased
// text, nothing from which the text can be read back) and the older
// scrambled form (length byte 36 to 67), still matched, and rewritten in
// the hashed form at the first writable open of a local file.
//
// Nothing here reads a missing record as "no passwords": only an existing
// passwords level that holds no entry is; a missing level, an entry
// without its record, or a record of no known form is damage (808).
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "app/files/documents.h"
#include "app/slots/slots.h"

// What a file without passwords, and a password with the whole file, grants.
constexpr uint16_t kNoPasswordsPrivileges = 0x07FF;
// Privilege indexes a caller asks for: browse (an open), print, the whole file.
enum : uint8_t { kPrivilegeIndexBrowse = 0, kPrivilegeIndexPrint = 2, kPrivilegeIndexWhole = 4 };

// Longest password text kept.
constexpr uint8_t kPasswordMaxLength = 31;
// Bytes of a stored record in the hashed form, its length byte included.
constexpr size_t kHashedRecordBytes = 77;
// Costs of new records: passes, and memory in KiB; and the bounds a reader
// accepts (anything else is damage, so that a crafted file cannot make an
// open take hours).
constexpr uint32_t kHashTimeCost = 2, kHashMemoryKiB = 19 * 1024;
constexpr uint32_t kHashTimeMin = 1, kHashTimeMax = 10;
constexpr uint32_t kHashMemoryMinKiB = 8 * 1024, kHashMemoryMaxKiB = 256 * 1024;
// The check of an empty passwords level.
constexpr uint32_t kPasswordCheckStart = 0x2E5A3C71;

// Errors: damaged privileges, a wrong password, a password without the
// privilege asked for, another user holding the passwords, a wrong old
// password at Change Password.
enum : int16_t {
    kPrivilegesDamaged = 808,
    kPasswordIncorrect = 3306,
    kPasswordNotEnabled = 3307,
    kPasswordsInUse = 304,
    kPasswordsNotCorrect = 3851,
};

// A stored password record read from its bytes.
struct StoredPassword {
    enum class Form : uint8_t { kScrambled, kHashed } form = Form::kHashed;
    uint8_t length = 0;  // the record's length byte
    uint16_t privilegeBits = 0;
    // The scrambled form: the typed text (scrambled with the file key), the
    // salt byte and the upper-cased text (length-prefixed, scrambled).
    std::array<uint8_t, 32> typed{};
    uint8_t salt = 0;
    std::array<uint8_t, 32> upper{};
    // The hashed form.
    uint32_t timeCost = 0;
    uint32_t memoryKiB = 0;
    std::array<uint8_t, 16> hashSalt{};
    std::array<uint8_t, 32> hash{};
};

// The stored bytes (length byte first) as a record; nullopt for bytes of
// no known form, shorter than their length byte, or with costs out of
// bounds.
std::optional<StoredPassword> ParsePasswordRecord(std::span<const uint8_t> value);

// The user admitted to a document: the password as typed (clear,
// length-prefixed, kept in memory only while the file is open), its bits
// (native order), the length byte of the record that matched (36 when the
// file has no passwords) and that record's bytes, by which its entry is
// found again.
struct AccessPrivilegeSet {
    std::array<uint8_t, 32> password{};
    uint16_t privilegeBits = 0;
    uint8_t recordLength = 0;
    std::array<uint8_t, kHashedRecordBytes> stored{};
    // A guest's set: the entry key its host admitted it with
    // (length-prefixed).
    std::array<uint8_t, 16> entryKey{};
};

// A new record in the hashed form for the text (cut to 31 characters) and
// bits, under the file key; false when the random source or the hash failed.
bool BuildPasswordRecord(const uint8_t* password, uint16_t privilegeBits,
                         std::array<uint8_t, kHashedRecordBytes>* record, uint32_t fileKey);
// Whether the typed text (length-prefixed, cut to 31) matches the stored
// record in the file whose key is fileKey; letter case is not told apart.
bool PasswordMatches(uint32_t fileKey, const uint8_t* candidate, const StoredPassword& stored);
// The first entry of the passwords level (slot on {23}{5}{5}) whose record
// matches set->password: its bits, length and record go into set, its key
// (length-prefixed, 16 bytes) into entryKey.
bool FindPasswordByText(uint32_t fileKey, slots::Slot passwordsLevel, AccessPrivilegeSet* set,
                        uint8_t* entryKey);
// Whether an entry other than skipKey (length-prefixed, empty: none)
// matches the candidate.
bool IsDuplicatePassword(uint32_t fileKey, slots::Slot passwordsLevel, const uint8_t* skipKey,
                         const uint8_t* candidate);
// Finds the entry of the file (slot on its top level) that set's record
// came from; *found tells whether one exists. With groupSlot, groupSlot is
// put in the entry's group list and the answer tells whether it exists.
bool FindCurrentPasswordEntry(slots::Slot file, slots::Slot groupSlot,
                              const AccessPrivilegeSet& set, bool* found);
// The check over the passwords level; false when an entry has no record.
bool ComputePasswordCheck(slots::Slot passwordsLevel, uint32_t* check);
// Stores the check of the file's passwords level at {23}{5}{2}.
void StorePasswordCheck(slots::Slot file);
// 0, or 808 (reported) when the file's privileges are missing, damaged or
// changed behind the program's back.
int16_t VerifyAccessPrivileges(slots::Slot file);
// Gives a file (slot on its top level) the empty passwords level and its
// check record that a new file gets.
void GiveEmptyPasswords(slots::Slot file);
// Rewrites every scrambled record of the file in the hashed form (text
// recovered by the inverse scramble), then its check; the set of the
// current user follows its record. False when a record could not be
// rewritten (that one keeps what it had); nothing written when every
// record is hashed already.
bool UpgradePasswordRecords(slots::Slot file, uint32_t fileKey, AccessPrivilegeSet* current);

// Change Password of one entry (entryKey length-prefixed): the old text
// must match its record, the new one must not be empty nor match another
// entry. Then a fresh hashed record with the entry's bits replaces the
// old one (its group list untouched) and the check is stored anew. 0,
// 3851 (nothing written), or 808 when the privileges are damaged (or no
// fresh record could be made).
int16_t ChangeEntryPassword(slots::Slot file, uint32_t fileKey, const uint8_t* entryKey,
                            const uint8_t* oldText, const uint8_t* newText);

// The automatic admission and one try of a text, in the file whose top
// level is the slot: 0 admitted (set filled), 1 a password is needed
// (*blankExists: a blank password exists), 3306 no match, 3307 a match
// without the privilege index, 808 damage.
int16_t AdmitByPassword(slots::Slot file, uint32_t fileKey, const uint8_t* candidate,
                        uint8_t privilegeIndex, AccessPrivilegeSet* set, bool* blankExists);

// Admits the user to the document: the automatic admission, then the
// given text (tryGiven: set->password) and, with mayAsk, the password
// dialog and its alerts until a password with the privilege index is
// typed or the user cancels. On success set holds the admitted user's
// set. A guest's tries are its host's to decide (request 57).
bool EvaluatePassword(DocumentRecord* document, AccessPrivilegeSet* set, uint8_t privilegeIndex,
                      bool lockHost, bool tryGiven, bool mayAsk);
// A local writable document's scrambled records hashed, under the
// passwords' lock (nothing done when none is left).
void UpgradeStoredPasswords(DocumentRecord* document);
// Makes the set the document's current privileges.
void ApplyPrivilegeSet(DocumentRecord* document, const AccessPrivilegeSet& set);
// The set the document holds now.
AccessPrivilegeSet CurrentPrivilegeSet(const DocumentRecord* document);

// When the file (slot on its top level) has groups and the new layout or
// field (its level at itemSlot) has no group list, the list is made naming
// every group, each key without a value (accessible).
void CopyKeyedDefinitions(slots::Slot file, slots::Slot itemSlot);
// The file's groups level exists and holds a group.
bool FileHasGroups(DocumentRecord* document);
