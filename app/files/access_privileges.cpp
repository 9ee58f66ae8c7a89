// Password records in both stored forms, the check over them, and the
// admission of a user by the text typed.
#include "app/files/access_privileges.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/slots/catalog_ids.h"
#include "app/slots/work_slot.h"
#include "app/support/scrambling.h"
#include "engine/key_path.h"
#include "plat/password_hash.h"
#include "toolbox/intl_text.h"

namespace {

namespace pv = catalog::privileges;

// Keeps the password entries in a file's slot tree: parses their records, compares typed text with
// them, admits a user and rewrites records. A record is parsed into a StoredPassword in a
// scrambled or an Argon2id form, and PasswordMatches hides that difference from the searches built
// on it. Searches gather the entry keys first and read through slot copies, so the level slot they
// share stays at its start. A check value computed over the records is stored beside them, so
// whatever writes a record must call StorePasswordCheck afterwards, or VerifyAccessPrivileges
// reports the file as damaged.
constexpr uint8_t kTop = catalog::top::kPrivileges;
constexpr uint8_t kCheckKey = 2;
constexpr KeyPath kPasswordsLevel{kTop, pv::kPasswords, pv::kEntries};
constexpr KeyPath kCheckRecord{kTop, pv::kPasswords, kCheckKey};
constexpr KeyPath kGroupsLevel{kTop, pv::kGroups, pv::kEntries};

// The hashed form: form byte, lanes, and where its fields lie.
constexpr uint8_t kHashedLength = 76;
constexpr uint8_t kHashedForm = 1;
constexpr uint8_t kHashLanes = 1;
// Offsets count from the length byte at 0. The privilege bits take bytes 2 and 3, the salt 13 to
// 28 and the hash 29 to 60. The length byte of 76 also covers bytes 61 to 76, which the parser
// does not read.
constexpr size_t kAtTime = 4, kAtMemory = 8, kAtLanes = 12, kAtSalt = 13, kAtHash = 29;
// The scrambled form: its length byte is n + 36.
constexpr uint8_t kScrambledBase = 36;
// The typed copy has its length at 4 and room for 31 characters, 5 to 35. The upper-case copy
// starts at 37 and has no length of its own. With 5 characters it fills 37 to 41, and the length
// byte is 41.
constexpr size_t kAtTyped = 4, kAtSaltByte = 36, kAtUpper = 37;
// Room for a record as read (values of 256 bytes and more are not found).
constexpr size_t kRecordRoom = 256;

// Big-endian whatever the machine. The casts come before the shifts because a first byte of 0x80
// or more would not fit a signed int when shifted by 24.
uint32_t Long(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
void PutLong(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}

// Clears a secret so that it does not linger in freed memory.
void Wipe(std::span<uint8_t> bytes) {
    // Through a volatile pointer the stores must be carried out, even though nothing reads the
    // buffer again.
    volatile uint8_t* p = bytes.data();
    for (size_t i = 0; i < bytes.size(); ++i) p[i] = 0;
}

// The candidate cut to 31 characters and upper-cased, diacritics kept.
std::array<uint8_t, 256> UpperCandidate(const uint8_t* candidate) {
    std::array<uint8_t, 256> upper{};
    // The cut length bounds the copy as well: a candidate of 40 characters gives 31, and the rest
    // takes no part in any comparison.
    upper[0] = std::min(candidate[0], kPasswordMaxLength);
    std::memcpy(upper.data() + 1, candidate + 1, upper[0]);
    UpperString(upper.data(), true);
    return upper;
}

// The Argon2id of the file key and the upper-cased text.
bool HashOf(uint32_t fileKey, const std::array<uint8_t, 256>& upper, uint32_t timeCost,
            uint32_t memoryKiB, std::span<const uint8_t, 16> salt, std::span<uint8_t, 32> out) {
    // Sized for the key and the longest cut text, so upper must come from UpperCandidate, which
    // keeps upper[0] within kPasswordMaxLength.
    std::array<uint8_t, 4 + kPasswordMaxLength> input{};
    // With the file key in front, the same text and salt hash differently in a file with another
    // key.
    PutLong(input.data(), fileKey);
    std::memcpy(input.data() + 4, upper.data() + 1, upper[0]);
    // Just the used bytes are hashed, not the zero padding: a text of 5 characters gives 9 bytes
    // of input.
    const bool ok = plat::HashPasswordArgon2id(std::span(input.data(), 4u + upper[0]), salt,
                                               timeCost, memoryKiB, out);
    Wipe(input);
    return ok;
}

// The password entries of a level, in key order (keys as returned). The
// walk goes on a copy, so that the level's slot stays at its start.
std::vector<std::array<uint8_t, kReturnedKeyRoom + 1>> EntryKeys(slots::Slot level) {
    // The keys are collected in full before a caller acts on them, so UpgradePasswordRecords can
    // rewrite records inside its loop without disturbing the walk.
    std::vector<std::array<uint8_t, kReturnedKeyRoom + 1>> keys;
    std::array<uint8_t, kReturnedKeyRoom + 1> key{};
    WorkSlot walk;
    SlotCopyPtr(level, walk.slot);
    // In a returned key, byte 0 counts the bytes that follow and byte 1 is the length of the first
    // part, which starts at byte 2. So {2, 1, 5} is the one-byte key 5. Keys with an empty part
    // are passed over.
    while (SlotNextKey(walk.slot, key.data()))
        if (key[0] >= 2 && key[1] > 0) keys.push_back(key);
    return keys;
}

// The path {entry}{tail} inside the level, from a returned entry key.
KeyPath EntryPath(const std::array<uint8_t, kReturnedKeyRoom + 1>& key, uint8_t tail) {
    KeyPath path;
    path.Add(std::span<const uint8_t>(key.data() + 2, key[1]));
    path.Add(tail);
    return path;
}

// The record of an entry as stored; false when it is missing. Read
// through a copy: a read moves a slot, and the level's walks start from it.
bool ReadRecord(slots::Slot level, const std::array<uint8_t, kReturnedKeyRoom + 1>& key,
                std::array<uint8_t, kRecordRoom>* value, uint16_t* length) {
    // FindEntry reuses one buffer for all its entries, so the bytes of a longer earlier record
    // must not remain behind a shorter one.
    value->fill(0);
    WorkSlot read;
    SlotCopyPtr(level, read.slot);
    // A length of zero or beyond the buffer counts as missing, which lets callers form a span of
    // length bytes without testing it again.
    return SlotGetSized(read.slot, EntryPath(key, pv::kPasswordRecord).data(), *value, length) &&
           *length > 0 && *length <= value->size();
}

// An entry's record as stored; nullopt when it is missing or damaged.
std::optional<StoredPassword> ReadStored(slots::Slot level,
                                         const std::array<uint8_t, kReturnedKeyRoom + 1>& key) {
    std::array<uint8_t, kRecordRoom> record{};
    uint16_t length = 0;
    if (!ReadRecord(level, key, &record, &length)) return std::nullopt;
    const std::optional<StoredPassword> stored =
        ParsePasswordRecord(std::span(record.data(), length));
    // The raw bytes are cleared after parsing, since a scrambled record carries the typed text in
    // a reversible form.
    Wipe(record);
    return stored;
}

// The same stored password: the scrambled upper-case copy, or salt and hash.
bool SameIdentity(const StoredPassword& a, const StoredPassword& b) {
    // Compares stored bytes, not texts. Two hashed records of one password have different random
    // salts and so count as different. Privilege bits are left out, and records of different forms
    // do not match even if they were made from the same text.
    if (a.form != b.form) return false;
    if (a.form == StoredPassword::Form::kHashed)
        return a.hashSalt == b.hashSalt && a.hash == b.hash;
    return a.upper[0] == b.upper[0] &&
           std::equal(a.upper.begin() + 1, a.upper.begin() + 1 + a.upper[0], b.upper.begin() + 1);
}

// Damage is kept apart from a plain miss so that AdmitByPassword can report a damaged file instead
// of a wrong password.
enum class Walk : uint8_t { kFound, kNotFound, kDamaged };

// The first entry whose record the predicate accepts.
template <typename Accept>
Walk FindEntry(slots::Slot level, Accept accept, std::array<uint8_t, kRecordRoom>* record,
               std::array<uint8_t, kReturnedKeyRoom + 1>* entry) {
    // The search ends at the first accepted entry, so a damaged record behind it goes unnoticed
    // here. A predicate that refuses everything forces all entries to be parsed.
    for (const auto& key : EntryKeys(level)) {
        uint16_t length = 0;
        if (!ReadRecord(level, key, record, &length)) return Walk::kDamaged;
        const std::optional<StoredPassword> stored =
            ParsePasswordRecord(std::span(record->data(), length));
        if (!stored) return Walk::kDamaged;
        if (accept(key, *stored)) {
            *entry = key;
            // Only with this result do record and entry belong together. After a miss, record may
            // still hold the last entry read.
            return Walk::kFound;
        }
    }
    return Walk::kNotFound;
}

// Fills set from a matching record and its entry.
void TakeRecord(const std::array<uint8_t, kRecordRoom>& record,
                const std::array<uint8_t, kReturnedKeyRoom + 1>& key, AccessPrivilegeSet* set) {
    // The optional is dereferenced without a test, so the record must be one that FindEntry has
    // just parsed and accepted.
    const StoredPassword stored = *ParsePasswordRecord(std::span(record.data(), 1u + record[0]));
    set->privilegeBits = stored.privilegeBits;
    set->recordLength = record[0];
    set->stored.fill(0);
    std::copy_n(record.begin(), std::min<size_t>(1u + record[0], set->stored.size()),
                set->stored.begin());
    set->entryKey.fill(0);
    // The set keeps the key as one length byte and its bytes, without the outer count: the
    // returned key {2, 1, 5} becomes {1, 5}. The other functions here take entry keys in this
    // shorter form.
    set->entryKey[0] = std::min<uint8_t>(key[1], uint8_t(set->entryKey.size() - 1));
    std::copy_n(key.begin() + 2, set->entryKey[0], set->entryKey.begin() + 1);
}

// A null set asks only whether the text is there, and a null skipKey searches all entries. The set
// is written only on a match.
Walk FindByText(uint32_t fileKey, slots::Slot level, const uint8_t* text, AccessPrivilegeSet* set,
                const uint8_t* skipKey) {
    std::array<uint8_t, kRecordRoom> record{};
    std::array<uint8_t, kReturnedKeyRoom + 1> entry{};
    const Walk walk = FindEntry(
        level,
        [&](const auto& key, const StoredPassword& stored) {
            // The skipped entry is refused before PasswordMatches runs, so it costs no hash. The
            // offsets differ because skipKey has one length byte in front and the returned key has
            // two.
            if (skipKey && skipKey[0] == key[1] &&
                std::equal(skipKey + 1, skipKey + 1 + skipKey[0], key.begin() + 2))
                return false;
            return PasswordMatches(fileKey, text, stored);
        },
        &record, &entry);
    if (walk == Walk::kFound && set) TakeRecord(record, entry, set);
    return walk;
}

}  // namespace

std::optional<StoredPassword> ParsePasswordRecord(std::span<const uint8_t> v) {
    // Bytes after the record are allowed, so a whole fixed-size buffer such as set.stored can be
    // passed. Once this holds, offsets up to v[0] can be read.
    if (v.empty() || v.size() < 1u + v[0]) return std::nullopt;
    StoredPassword s;
    s.length = v[0];
    // The length alone tells the forms apart: a scrambled record has at most 36 + 31 = 67, below
    // the 76 of a hashed one.
    if (v[0] == kHashedLength) {
        if (v[1] != kHashedForm || v[kAtLanes] != kHashLanes) return std::nullopt;
        s.form = StoredPassword::Form::kHashed;
        s.privilegeBits = uint16_t(v[2] << 8 | v[3]);
        s.timeCost = Long(&v[kAtTime]);
        s.memoryKiB = Long(&v[kAtMemory]);
        // The costs come from the file and go straight into the hash function, so values out of
        // range are refused before a comparison spends time or memory on them.
        if (s.timeCost < kHashTimeMin || s.timeCost > kHashTimeMax ||
            s.memoryKiB < kHashMemoryMinKiB || s.memoryKiB > kHashMemoryMaxKiB)
            return std::nullopt;
        std::copy_n(&v[kAtSalt], s.hashSalt.size(), s.hashSalt.begin());
        std::copy_n(&v[kAtHash], s.hash.size(), s.hash.begin());
        return s;
    }
    // This also refuses a zeroed buffer, whose length byte is 0, so a set without a stored record
    // parses to nullopt.
    if (v[0] < kScrambledBase || v[0] > kScrambledBase + kPasswordMaxLength) return std::nullopt;
    const uint8_t n = v[kAtTyped];
    // Both copies must have the length that the record length implies, for example 4 for a length
    // byte of 40. That keeps the typed copy in front of the salt byte and the upper-case copy
    // inside the record.
    if (n != v[0] - kScrambledBase) return std::nullopt;
    s.form = StoredPassword::Form::kScrambled;
    s.privilegeBits = uint16_t(v[2] << 8 | v[3]);
    s.typed[0] = n;
    std::copy_n(&v[kAtTyped + 1], n, s.typed.begin() + 1);
    s.salt = v[kAtSaltByte];
    s.upper[0] = n;
    std::copy_n(&v[kAtUpper], n, s.upper.begin() + 1);
    return s;
}

bool BuildPasswordRecord(const uint8_t* password, uint16_t privilegeBits,
                         std::array<uint8_t, kHashedRecordBytes>* record, uint32_t fileKey) {
    std::array<uint8_t, kHashedRecordBytes>& r = *record;
    r.fill(0);
    r[0] = kHashedLength;
    r[1] = kHashedForm;
    r[2] = uint8_t(privilegeBits >> 8), r[3] = uint8_t(privilegeBits);
    // The costs are written into the record, and PasswordMatches uses those, so records made with
    // other costs within the limits still match.
    PutLong(&r[kAtTime], kHashTimeCost);
    PutLong(&r[kAtMemory], kHashMemoryKiB);
    r[kAtLanes] = kHashLanes;
    const std::span<uint8_t, 16> salt(&r[kAtSalt], 16);
    // Each record gets its own salt, so equal passwords cannot be found by comparing records. A
    // duplicate search has to hash the candidate against each hashed entry.
    if (!plat::SystemRandomBytes(salt)) return false;
    std::array<uint8_t, 256> upper = UpperCandidate(password);
    const bool ok = HashOf(fileKey, upper, kHashTimeCost, kHashMemoryKiB, salt,
                           std::span<uint8_t, 32>(&r[kAtHash], 32));
    Wipe(upper);
    if (!ok) r.fill(0);
    return ok;
}

// The candidate is brought to the stored form and compared there. Because it is upper-cased first,
// "Secret" and "SECRET" match the same record in both forms.
bool PasswordMatches(uint32_t fileKey, const uint8_t* candidate, const StoredPassword& stored) {
    std::array<uint8_t, 256> upper = UpperCandidate(candidate);
    bool match = false;
    if (stored.form == StoredPassword::Form::kHashed) {
        std::array<uint8_t, 32> hash{};
        if (HashOf(fileKey, upper, stored.timeCost, stored.memoryKiB, stored.hashSalt, hash)) {
            uint8_t differ = 0;
            // The differences are gathered over all 32 bytes, so the time taken does not show
            // where the first one lies. If hashing fails, match simply stays false.
            for (size_t i = 0; i < hash.size(); ++i) differ |= uint8_t(hash[i] ^ stored.hash[i]);
            match = differ == 0;
        }
        Wipe(hash);
    } else if (upper[0] == stored.upper[0]) {
        // With the length and salt terms first, then the file key alone.
        std::array<uint8_t, 256> scrambled{};
        // For a record length of 41 and a salt byte of 7 the first key is fileKey + 82 + 7. The
        // sum is unsigned and may wrap.
        const uint32_t keys[] = {fileKey + 2u * stored.length + stored.salt, fileKey};
        for (const uint32_t key : keys) {
            ScramblePString(upper.data(), scrambled.data(), key);
            match = match || std::equal(scrambled.begin(), scrambled.begin() + 1 + upper[0],
                                        stored.upper.begin());
        }
        Wipe(scrambled);
    }
    Wipe(upper);
    return match;
}

// The text to look for is taken from set->password. On a miss the set is left as it was.
bool FindPasswordByText(uint32_t fileKey, slots::Slot passwordsLevel, AccessPrivilegeSet* set,
                        uint8_t* entryKey) {
    if (FindByText(fileKey, passwordsLevel, set->password.data(), set, nullptr) != Walk::kFound)
        return false;
    // The whole array is copied, not just the used bytes, so entryKey needs room for all of
    // set->entryKey.
    if (entryKey) std::copy(set->entryKey.begin(), set->entryKey.end(), entryKey);
    return true;
}

// Passing an entry's own key as skipKey keeps its present text from being reported as a duplicate
// of itself.
bool IsDuplicatePassword(uint32_t fileKey, slots::Slot passwordsLevel, const uint8_t* skipKey,
                         const uint8_t* candidate) {
    return FindByText(fileKey, passwordsLevel, candidate, nullptr, skipKey) == Walk::kFound;
}

// The result and found can differ: found says that the entry exists, while the result also
// requires its group list when groupSlot is given. Pass kNoSlot to ask about the entry alone.
bool FindCurrentPasswordEntry(slots::Slot file, slots::Slot groupSlot,
                              const AccessPrivilegeSet& set, bool* found) {
    *found = false;
    // A guest finds its entry by the key its host admitted it with: the
    // host lets a limited guest read no password's record.
    if (SlotEntry(file).kind == slots::SlotKind::kGuest && set.entryKey[0] != 0) {
        KeyPath entry = kPasswordsLevel;
        entry.Add(std::span<const uint8_t>(set.entryKey.data() + 1, set.entryKey[0]));
        WorkSlot level;
        *found = entry.ok() && SlotFindLevel(file, entry.data(), level.slot);
        if (!*found || groupSlot == slots::kNoSlot) return *found;
        return SlotFindLevel(level.slot, KeyPath{pv::kGroupList}.data(), groupSlot);
    }
    // Anyone but such a guest is recognised by the stored record, not by the key. The set's copy
    // must therefore be renewed whenever the record is rewritten, or the entry is no longer found.
    const std::optional<StoredPassword> mine =
        ParsePasswordRecord(std::span(set.stored.data(), set.stored.size()));
    WorkSlot level;
    if (!mine || !SlotFindLevel(file, kPasswordsLevel.data(), level.slot)) return false;
    std::array<uint8_t, kRecordRoom> record{};
    std::array<uint8_t, kReturnedKeyRoom + 1> entry{};
    *found =
        FindEntry(
            level.slot,
            [&](const auto&, const StoredPassword& stored) { return SameIdentity(stored, *mine); },
            &record, &entry) == Walk::kFound;
    if (!*found) return false;
    if (groupSlot == slots::kNoSlot) return true;
    // The path is relative to the entries level. It still works after the search because the
    // search moved only copies of level.slot.
    return SlotFindLevel(level.slot, EntryPath(entry, pv::kGroupList).data(), groupSlot);
}

bool ComputePasswordCheck(slots::Slot passwordsLevel, uint32_t* check) {
    uint32_t value = kPasswordCheckStart;
    for (const auto& key : EntryKeys(passwordsLevel)) {
        // The four spare zero bytes let the last group of four run past the end of the record.
        std::array<uint8_t, kRecordRoom + 4> v{};
        std::array<uint8_t, kRecordRoom> record{};
        uint16_t length = 0;
        if (!ReadRecord(passwordsLevel, key, &record, &length)) return false;
        std::copy_n(record.begin(), length, v.begin());
        const uint8_t l = v[0];
        // Byte 36 is the salt byte of a scrambled record and the eighth hash byte of a hashed one.
        // The addition falls between the XORs of successive records, so the result depends on the
        // key order of the entries.
        if (l != uint32_t(v[kAtSaltByte]) + kScrambledBase) ++value;
        // The count rounds l + 1 bytes up to whole groups. A length byte of 41 gives 45 / 4 = 11
        // groups, or 44 bytes: the 42 of the record and two zeros.
        for (size_t i = 0; i < (l + 4u) / 4u; ++i) value ^= Long(&v[4 * i]);
    }
    *check = value;
    return true;
}

void StorePasswordCheck(slots::Slot file) {
    WorkSlot level;
    uint32_t check = 0;
    // If the level or a record cannot be read, the old check stays in place and the caller is not
    // told.
    if (!SlotFindLevel(file, kPasswordsLevel.data(), level.slot) ||
        !ComputePasswordCheck(level.slot, &check))
        return;
    // The value is a zero byte followed by the check, high byte first: 0x01020304 is stored as 00
    // 01 02 03 04. VerifyAccessPrivileges builds the same five bytes to compare.
    std::array<uint8_t, 5> record{};
    PutLong(&record[1], check);
    SlotPutSized(file, kCheckRecord.data(), record);
}

int16_t VerifyAccessPrivileges(slots::Slot file) {
    WorkSlot level;
    if (!SlotFindLevel(file, kPasswordsLevel.data(), level.slot)) return kPrivilegesDamaged;
    // Every entry holds a record of a known form.
    std::array<uint8_t, kRecordRoom> record{};
    std::array<uint8_t, kReturnedKeyRoom + 1> entry{};
    // The predicate accepts nothing, so each entry gets parsed and kNotFound is the good outcome.
    if (FindEntry(
            level.slot, [](const auto&, const StoredPassword&) { return false; }, &record,
            &entry) == Walk::kDamaged)
        return kPrivilegesDamaged;
    uint32_t check = 0;
    if (!ComputePasswordCheck(level.slot, &check)) return kPrivilegesDamaged;
    std::array<uint8_t, 5> expected{};
    PutLong(&expected[1], check);
    // One byte larger than the expected value, and the length must still be exactly five.
    std::array<uint8_t, 6> stored{};
    uint16_t length = 0;
    if (!SlotGetSized(file, kCheckRecord.data(), stored, &length) || length != expected.size() ||
        !std::equal(expected.begin(), expected.end(), stored.begin()))
        return kPrivilegesDamaged;
    // Level 23 holds the passwords (5) and the groups (14), nothing else
    // that sorts before 255.
    WorkSlot top;
    if (!SlotFindLevel(file, KeyPath{kTop}.data(), top.slot)) return kPrivilegesDamaged;
    std::vector<uint8_t> keys;
    std::array<uint8_t, kReturnedKeyRoom + 1> key{};
    while (SlotNextKey(top.slot, key.data())) {
        if (key[0] >= 2 && key[1] >= 1 && key[2] == 0xFF) break;
        // Only one-byte keys are allowed before the 255 key, and these come back as {2, 1, key}.
        if (key[0] != 2 || key[1] != 1) return kPrivilegesDamaged;
        keys.push_back(key[2]);
    }
    // The walk returns keys in order, so the lists can be compared whole. The groups may be
    // absent, the passwords may not.
    const bool sound = keys == std::vector<uint8_t>{pv::kPasswords} ||
                       keys == std::vector<uint8_t>{pv::kPasswords, pv::kGroups};
    return sound ? 0 : kPrivilegesDamaged;
}

void GiveEmptyPasswords(slots::Slot file) {
    KeyPath level = kPasswordsLevel;
    // The key has to be written first, because StorePasswordCheck stores nothing when it cannot
    // find the entries level. Without entries the check is just kPasswordCheckStart.
    SlotPutKey(file, level.EndEmpty().data());
    StorePasswordCheck(file);
}

bool UpgradePasswordRecords(slots::Slot file, uint32_t fileKey, AccessPrivilegeSet* current) {
    WorkSlot level;
    if (!SlotFindLevel(file, kPasswordsLevel.data(), level.slot)) return false;
    const std::optional<StoredPassword> mine =
        current ? ParsePasswordRecord(std::span(current->stored.data(), current->stored.size()))
                : std::nullopt;
    bool upgraded = true, changed = false;
    for (const auto& key : EntryKeys(level.slot)) {
        std::array<uint8_t, kRecordRoom> record{};
        uint16_t length = 0;
        if (!ReadRecord(level.slot, key, &record, &length)) return false;
        const std::optional<StoredPassword> stored =
            ParsePasswordRecord(std::span(record.data(), length));
        if (!stored) return false;
        // Hashed records are left alone, so running the upgrade again changes nothing.
        if (stored->form != StoredPassword::Form::kScrambled) continue;
        std::array<uint8_t, 256> text{};
        // The typed copy is the one unscrambled, with the file key alone. BuildPasswordRecord does
        // the cutting and upper-casing itself.
        UnscramblePString(stored->typed.data(), text.data(), fileKey);
        std::array<uint8_t, kHashedRecordBytes> rebuilt{};
        const bool built =
            BuildPasswordRecord(text.data(), stored->privilegeBits, &rebuilt, fileKey);
        Wipe(text);
        WorkSlot write;
        SlotCopyPtr(level.slot, write.slot);
        // An entry that cannot be rebuilt or written keeps its scrambled record, which still
        // matches. The loop goes on, and the result reports the failure.
        if (!built ||
            !SlotPutSized(write.slot, EntryPath(key, pv::kPasswordRecord).data(), rebuilt)) {
            upgraded = false;
            continue;
        }
        changed = true;
        // The comparison uses the record as it was before the rewrite, the form that mine was
        // parsed from. Without the new copy in current, FindCurrentPasswordEntry would compare
        // different forms and miss the user's entry.
        if (mine && SameIdentity(*mine, *stored)) {
            current->stored = rebuilt;
            current->recordLength = rebuilt[0];
        }
        Wipe(record);
    }
    // Needed even when some entries failed, since each rewritten record alters the check.
    if (changed) StorePasswordCheck(file);
    return upgraded;
}

int16_t ChangeEntryPassword(slots::Slot file, uint32_t fileKey, const uint8_t* entryKey,
                            const uint8_t* oldText, const uint8_t* newText) {
    WorkSlot level;
    if (!SlotFindLevel(file, kPasswordsLevel.data(), level.slot)) return kPrivilegesDamaged;
    // Every refusal costs the same hashing: the old text against its entry,
    // the new one against every other entry (no early end at a match) and
    // the fresh record. So a refusal does not tell, by its time, that
    // another user has the new text.
    bool accept = entryKey[0] != 0;
    std::optional<StoredPassword> own;
    for (const auto& key : EntryKeys(level.slot)) {
        const std::optional<StoredPassword> stored = ReadStored(level.slot, key);
        if (!stored) return kPrivilegesDamaged;
        // Once accept is false the user's entry is no longer singled out and is compared with the
        // new text like the others. It still costs one comparison, and own stays empty, which also
        // leads to a refusal.
        const bool mine = accept && entryKey[0] == key[1] &&
                          std::equal(entryKey + 1, entryKey + 1 + entryKey[0], key.begin() + 2);
        if (mine) {
            own = stored;
            // PasswordMatches stands on the left so that it runs whatever accept holds.
            accept = PasswordMatches(fileKey, oldText, *stored) && accept;
        } else if (PasswordMatches(fileKey, newText, *stored)) {
            accept = false;
        }
    }
    std::array<uint8_t, kHashedRecordBytes> fresh{};
    // Built before the refusal test to keep the work equal. The new record takes over the entry's
    // privilege bits; the 0 used without an entry goes nowhere, as that case is refused next.
    const bool built = BuildPasswordRecord(newText, own ? own->privilegeBits : 0, &fresh, fileKey);
    if (!own || newText[0] == 0 || !accept) return kPasswordsNotCorrect;
    if (!built) return kPrivilegesDamaged;
    KeyPath path = kPasswordsLevel;
    path.Add(std::span<const uint8_t>(entryKey + 1, entryKey[0])).Add(pv::kPasswordRecord);
    if (!SlotPutSized(file, path.data(), fresh)) return kPrivilegesDamaged;
    StorePasswordCheck(file);
    return 0;
}

int16_t AdmitByPassword(slots::Slot file, uint32_t fileKey, const uint8_t* candidate,
                        uint8_t privilegeIndex, AccessPrivilegeSet* set, bool* blankExists) {
    *set = AccessPrivilegeSet{};
    *blankExists = false;
    WorkSlot level;
    if (!SlotFindLevel(file, kPasswordsLevel.data(), level.slot)) return kPrivilegesDamaged;
    // A file without password entries admits anyone, with kNoPasswordsPrivileges. The record
    // length is set to 36, that of a scrambled record with no characters.
    if (EntryKeys(level.slot).empty()) {
        set->privilegeBits = kNoPasswordsPrivileges;
        set->recordLength = kScrambledBase;
        return 0;
    }
    static const uint8_t kBlank[1] = {0};
    AccessPrivilegeSet blank;
    // The empty password is tried before the candidate. If its entry grants full access, the user
    // is admitted by it and the typed text is not looked at. Otherwise it only sets blankExists.
    const Walk walk = FindByText(fileKey, level.slot, kBlank, &blank, nullptr);
    if (walk == Walk::kDamaged) return kPrivilegesDamaged;
    *blankExists = walk == Walk::kFound;
    if (*blankExists && (blank.privilegeBits & kPrivilegeFullAccess)) {
        *set = blank;
        return 0;
    }
    // The result 1 means that there is no text to try yet, as distinct from a wrong one.
    if (!candidate) return 1;
    AccessPrivilegeSet tried;
    switch (FindByText(fileKey, level.slot, candidate, &tried, nullptr)) {
        case Walk::kDamaged:
            return kPrivilegesDamaged;
        case Walk::kNotFound:
            return kPasswordIncorrect;
        case Walk::kFound:
            break;
    }
    // The index is a bit number: 3 tests 0x0008. A known password without that bit gets its own
    // error, and set stays empty.
    if (!(tried.privilegeBits & (1u << privilegeIndex))) return kPasswordNotEnabled;
    // The text is kept as typed, cut to the maximum length but not upper-cased.
    tried.password[0] = std::min(candidate[0], kPasswordMaxLength);
    std::memcpy(tried.password.data() + 1, candidate + 1, tried.password[0]);
    *set = tried;
    return 0;
}

bool FileHasGroups(DocumentRecord* d) {
    WorkSlot level;
    if (!SlotFindLevel(d->databaseFile, kGroupsLevel.data(), level.slot)) return false;
    std::array<uint8_t, kReturnedKeyRoom + 1> key{};
    while (SlotNextKey(level.slot, key.data()))
        if (key[0] >= 2 && key[1] > 0) return true;
    return false;
}

void CopyKeyedDefinitions(slots::Slot file, slots::Slot itemSlot) {
    WorkSlot groups, list;
    // An item that already has a group list is left untouched; the list slot serves only for this
    // test.
    if (!SlotFindLevel(file, kGroupsLevel.data(), groups.slot) ||
        SlotFindLevel(itemSlot, KeyPath{pv::kGroupList}.data(), list.slot))
        return;
    std::array<uint8_t, kReturnedKeyRoom + 1> key{};
    while (SlotNextKey(groups.slot, key.data())) {
        if (key[0] < 2 || key[1] == 0) continue;
        KeyPath path{pv::kGroupList};
        path.Add(std::span<const uint8_t>(key.data() + 2, key[1]));
        // The key alone marks the group, so the value is empty. A returned group key {2, 1, 5}
        // writes an empty value at 5 under the item's group list.
        SlotPutSized(itemSlot, path.data(), {});
    }
}
