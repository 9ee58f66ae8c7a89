// The per-file font table: reading it at opening, adding fonts under the
// table's host lock, loading entries other copies added.
#include "app/files/file_fonts.h"

#include <cstring>

#include "app/files/host_locks.h"
#include "app/files/level_transfer.h"
#include "app/slots/key_paths.h"
#include "app/support/fonts.h"
#include "app/support/memory_calls.h"
#include "app/support/shell_strings.h"
#include "engine/key_path.h"
#include "toolbox/font_table.h"
#include "toolbox/settings.h"
#include "win/resources.h"

using namespace catalog;

namespace {

// Turns the font indexes stored in a document into font numbers of the running system, and back.
// The file holds names, so BuildFileFontTable looks up a number for each name it reads and keeps
// the numbers in the handle `fontNumbers`, with `highestFontIndex` at -1 for an empty table.
// FileFontIndex goes from font to index and may add a stored entry; LoadFileFontTable goes from
// index to font. Both take in entries added since the last read through LoadEntries, holding the
// shared host lock. A number with the kSubstituteFont bit marks a name that was not found here.
// The table must be built before the lookups, which give fixed answers while the handle is null.
constexpr KeyPath kFontLevel{top::kFonts};
constexpr KeyPath kHighestKey{kCounter};
// The highest-index entry's stored value: 2, then the index big-endian.
constexpr uint8_t kHighestMark = 2;
constexpr UINT kSubstitutesSection = 2072;
// Two preference lookups at most: one for the missing name, one for its substitute if that is
// missing too. After them the default font is taken, so entries that name each other cannot loop.
constexpr int kSubstituteDepth = 2;
constexpr uint8_t kCodeSetByteLimit = 5;  // a last character below it is a code set

// Points into the handle's block, which Grow can move. Fetch it again after a Grow instead of
// keeping it.
int16_t* Entries(const DocumentRecord* d) {
    return reinterpret_cast<int16_t*>(*d->fontNumbers);
}

// The entry of a font index: the index as a numbered key.
constexpr KeyPath FontKey(int16_t index) {
    return NumberedKey(uint16_t(index));
}

// The key inside the font level, as a path from the slot's root.
KeyPath InLevel(const KeyPath& key) {
    return KeyPath(kFontLevel).Add(key.view());
}

// The stored highest index of the slot's table; false when the entry is missing.
bool StoredHighest(slots::Slot slot, int16_t* highest) {
    uint8_t value[256];
    // `value` starts with its length. Three bytes are the least that hold the mark and both halves
    // of the index.
    if (!SlotGet(slot, InLevel(kHighestKey).data(), value) || value[0] < 3) return false;
    *highest = int16_t(uint16_t(value[2] << 8 | value[3]));
    return true;
}

void PutHighest(slots::Slot slot, const uint8_t* levelPath, int16_t highest) {
    // Index 300 is stored as 3, 2, 1, 44. An empty table's -1 is stored as 255, 255 and reads back
    // as -1, so the first font added gets index 0.
    const uint8_t value[] = {3, kHighestMark, uint8_t(uint16_t(highest) >> 8), uint8_t(highest)};
    SlotPut(slot, levelPath, value);
}

// Makes room for indexes 0 to `highest`: 4 needs five entries, 10 bytes. It does not shrink the
// block and leaves `highestFontIndex` to the caller. New bytes are zeroed, so an index with no
// stored entry reads as font 0.
bool Grow(DocumentRecord* d, int16_t highest) {
    const uint32_t size = uint32_t(highest + 1) * sizeof(int16_t);
    if (GetHandleSize(d->fontNumbers) >= size) return true;
    const uint32_t old = GetHandleSize(d->fontNumbers);
    SetHandleSize(d->fontNumbers, size);
    if (MemError() != 0) return false;
    std::memset(*d->fontNumbers + old, 0, size - old);
    return true;
}

// Reads and maps the stored entries after the table's highest up to
// `highest` from the document's first slot; false when memory is short.
bool LoadEntries(DocumentRecord* d, int16_t highest) {
    if (highest <= d->highestFontIndex) return true;
    if (!Grow(d, highest)) return false;
    for (int16_t i = int16_t(d->highestFontIndex + 1); i <= highest; ++i) {
        uint8_t name[256];
        Entries(d)[i] =
            SlotGet(d->workingFile, InLevel(FontKey(i)).data(), name) ? FontNumberForName(name) : 0;
    }
    // Raised after the new entries are filled, because FindEntry reads everything up to it.
    d->highestFontIndex = highest;
    return true;
}

// Searches downwards, so a font with two entries answers with the higher index. An entry with the
// substitute bit does not equal the plain font number and is passed over.
int16_t FindEntry(const DocumentRecord* d, int16_t font) {
    for (int16_t i = d->highestFontIndex; i >= 0; --i)
        if (Entries(d)[i] == font) return i;
    return -1;
}

// GetFNum gives 0 both for an unknown name and for the system font; this comparison tells them
// apart. The length byte is compared too, so a mere prefix does not match.
bool IsSystemFontName(const uint8_t* name) {
    uint8_t system[256];
    GetFontName(0, system);
    return std::memcmp(system, name, name[0] + 1u) == 0;
}

int16_t Substitute(const uint8_t* name, int depth) {
    if (depth == 0) return int16_t(uint16_t(GetDefaultFontNumber()) | kSubstituteFont);
    char section[64] = "";
    LoadStringA(GetQXToolsResourceInstance(), kSubstitutesSection, section, sizeof section);
    char key[256];
    std::memcpy(key, name + 1, name[0]);
    key[name[0]] = 0;
    uint8_t substitute[256];
    GetPrefString(section, key, "", substitute);
    int16_t font = 0;
    GetFNum(substitute, &font);
    if (font == 0 && !IsSystemFontName(substitute)) return Substitute(substitute, depth - 1);
    return int16_t(uint16_t(font) | kSubstituteFont);
}

}  // namespace

void DisposeHandleVar(Handle* handle) {
    if (*handle) DisposeHandle(*handle);
    *handle = nullptr;
}

int16_t FontSubstitute(const uint8_t* name) {
    return Substitute(name, kSubstituteDepth);
}

int16_t FontNumberForName(const uint8_t* name) {
    uint8_t plain[256];
    std::memcpy(plain, name, name[0] + 1u);
    // Drops the code set byte that FileFontIndex appends to a name. Without the length test, an
    // empty name would be judged by its own length byte, 0, and its length would wrap to 255.
    if (plain[0] > 0 && plain[plain[0]] < kCodeSetByteLimit) --plain[0];
    int16_t font = 0;
    GetFNum(plain, &font);
    if (font == 0 && !IsSystemFontName(plain)) return FontSubstitute(plain);
    return font;
}

void BuildFileFontTable(DocumentRecord* d) {
    const slots::Slot first = d->workingFile;
    const slots::Slot second = d->databaseFile;
    const bool local = first == second;
    // With two slots the level is copied to the second, read there, and deleted again at the end.
    if (!local) CopyLevelAcrossSlots(first, second, kFontLevel.data());
    slots::Slot work = slots::kNoSlot;
    NewSlot(&work);
    bool changed = false;
    d->highestFontIndex = -1;
    bool present = SlotFindLevel(second, kFontLevel.data(), work);
    if (!present) {
        if (local && !d->readOnly) {
            SlotCreateLevel(first, kFontLevel.data(), work);
            present = changed = true;
        }
    } else {
        uint8_t value[256];
        // `work` stands at the font level itself, so keys are given without the level's prefix
        // that InLevel adds.
        if (SlotGet(work, kHighestKey.data(), value) && value[0] >= 3)
            d->highestFontIndex = int16_t(uint16_t(value[2] << 8 | value[3]));
    }
    d->fontNumbers = NewHandleClear(uint32_t(d->highestFontIndex + 1) * sizeof(int16_t));
    if (d->fontNumbers && present) {
        ReturnedKey key;
        uint8_t name[256];
        while (SlotNext(work, key.data(), name)) {
            const auto entry = key.key();
            if (!entry || entry->size() != 2) continue;  // the highest-index entry
            const int16_t index = int16_t(uint16_t((*entry)[0] << 8 | (*entry)[1]));
            // An entry above the recorded highest index still counts: the table grows to it and
            // the corrected highest index is written back below, unless the document is read-only.
            if (index > d->highestFontIndex) {
                if (!Grow(d, index)) break;
                d->highestFontIndex = index;
                changed = true;
            }
            Entries(d)[index] = FontNumberForName(name);
        }
        if (changed && !d->readOnly) PutHighest(work, kHighestKey.data(), d->highestFontIndex);
    }
    SlotFreeId(work);
    if (!local) SlotDelete(second, kFontLevel.data());
}

void DisposeFileFontTable(DocumentRecord* d) {
    DisposeHandleVar(&d->fontNumbers);
    d->highestFontIndex = -1;
}

int16_t FileFontIndex(DocumentRecord* d, int16_t font) {
    if (!d->fontNumbers) return 0;
    // Fonts 0 and 1 go through their name and back, so the table is searched with the number that
    // the name resolves to.
    if (font == 0 || font == 1) {
        uint8_t name[256];
        GetFontName(font, name);
        GetFNum(name, &font);
    }
    if (const int16_t found = FindEntry(d, font); found >= 0) return found;

    const slots::Slot first = d->workingFile;
    if (!LockHostKey(first, kFontLevel.data(), kLockShared)) return 0;  // given up waiting
    // StoredHighest leaves `stored` alone when it fails. The value then equals the table's own
    // highest index, and nothing is loaded or searched below.
    int16_t stored = d->highestFontIndex;
    StoredHighest(first, &stored);
    const int16_t before = d->highestFontIndex;
    const bool loaded = LoadEntries(d, stored);
    UnlockHostKey(first, kFontLevel.data());
    if (!loaded) return 0;
    for (int16_t i = stored; i > before; --i)
        if (Entries(d)[i] == font) return i;

    uint8_t name[256];
    GetFontName(font, name);
    if (d->readOnly || name[0] == 0) return 0;
    if (const uint8_t codeSet = OIUFontToCodeSet(font); codeSet != 0 && name[0] < 255)
        name[++name[0]] = codeSet;
    // Given up waiting for the lock: the font gets no entry.
    if (!LockHostKey(first, kFontLevel.data(), kLockExclusive)) return 0;
    // Read again, as another copy may have added a font between the two locks. If the shared read
    // gave 7 and the value is now 8, the new font gets 9, and entry 8 is loaded after the unlock.
    stored = d->highestFontIndex;
    StoredHighest(first, &stored);
    const int16_t index = int16_t(stored + 1);
    PutHighest(first, InLevel(kHighestKey).data(), index);
    SlotPut(first, InLevel(FontKey(index)).data(), name);
    UnlockHostKey(first, kFontLevel.data());
    // Entries others added since the shared read, then the new one.
    if (!LoadEntries(d, int16_t(index - 1)) || !Grow(d, index)) return 0;
    Entries(d)[index] = font;
    d->highestFontIndex = index;
    return index;
}

int16_t LoadFileFontTable(DocumentRecord* d, int16_t index) {
    if (!d->fontNumbers) return 1;
    // Given up waiting for the lock: an entry not loaded yet reads as the
    // default font.
    if (index > d->highestFontIndex &&
        LockHostKey(d->workingFile, kFontLevel.data(), kLockShared)) {
        // Loads up to the stored highest index, not just to `index`, so later lookups in that
        // range need no lock.
        if (int16_t stored = 0; StoredHighest(d->workingFile, &stored)) LoadEntries(d, stored);
        UnlockHostKey(d->workingFile, kFontLevel.data());
    }
    if (index >= 0 && index <= d->highestFontIndex)
        return int16_t(uint16_t(Entries(d)[index]) & ~kSubstituteFont);
    return GetDefaultFontNumber();
}

bool IsFontIndexExact(DocumentRecord* d, int16_t index) {
    if (!d->fontNumbers) return false;
    // Called for the loading alone. Its result has the substitute bit removed, so the entry itself
    // is tested below.
    LoadFileFontTable(d, index);
    return index >= 0 && index <= d->highestFontIndex &&
           (uint16_t(Entries(d)[index]) & kSubstituteFont) == 0;
}
