// Reading a value character by character through its field's character
// table, and breaking it into index words.
//
// Text words are made of index-form weights (map B), digits, the table's
// word-internal characters as typed and its digit joiners between digits,
// at most 20 characters, or up to 60 bytes when joined by non-breaking
// spaces (each stored as the join marker 0x01). Number, Date and Time values
// are one word: their index key.
#include "intl/word_scanner.h"

#include <algorithm>
#include <cstring>

#include "engine/records.h"

namespace engine {
namespace {

constexpr uint8_t kBlank = ' ';
constexpr uint8_t kReturn = 0x0D;
constexpr uint8_t kNbsp = 0xCA;
constexpr uint8_t kJoinMarker = 0x01;
constexpr uint8_t kCurlyOpenQuote = 0xD4;
constexpr uint8_t kCurlyCloseQuote = 0xD5;
constexpr int kWordLetters = 20;     // letters a word keeps beyond its last join
constexpr int kWholeWordBytes = 64;  // what the word buffer holds, for whole words

// The counted lists of a table that are looked up for each character read.
enum List { kLigatures, kWordInternal, kDigitJoiners, kContractions, kLists };
constexpr size_t kListAt[kLists] = {kCharLigatures, kCharWordInternal, kCharDigitJoiners,
                                    kCharContractions};
constexpr size_t kListBytes = 1 + kCharListMax;

// 1-based position of ch in a counted list of the table, 0 when absent.
int Search(const uint8_t* table, List list, uint8_t ch) {
    const uint8_t* l = table + kListAt[list];
    for (int k = 1; k <= l[0] && k <= static_cast<int>(kCharListMax); ++k)
        if (l[k] == ch) return k;
    return 0;
}

// The positions of every character in the lists of the table scanned last,
// made when a scan starts on a table whose lists differ from those noted,
// so that a character read costs one look-up per list.
struct ListPlaces {
    const uint8_t* table = nullptr;  // the table noted: none yet
    uint8_t lists[kLists][kListBytes] = {};
    uint8_t at[kLists][256] = {};
    // 1 for a character that reads as its index form alone: in no list, not
    // NUL and no wildcard.
    uint8_t plain[256] = {};
};
ListPlaces places;

void NoteLists(const uint8_t* table) {
    bool same = places.table == table;
    for (int i = 0; same && i < kLists; ++i)
        same = std::memcmp(places.lists[i], table + kListAt[i], kListBytes) == 0;
    if (same) return;
    places.table = table;
    std::memset(places.at, 0, sizeof places.at);
    for (int i = 0; i < kLists; ++i) {
        const uint8_t* l = table + kListAt[i];
        std::memcpy(places.lists[i], l, kListBytes);
        // Backwards: a character listed twice answers its first position.
        for (int k = std::min<int>(l[0], kCharListMax); k >= 1; --k)
            places.at[i][l[k]] = static_cast<uint8_t>(k);
    }
    for (int ch = 0; ch < 256; ++ch) {
        bool listed = false;
        for (int i = 0; i < kLists; ++i) listed = listed || places.at[i][ch] != 0;
        places.plain[ch] = !listed && ch != 0 && ch != '*' && ch != '@';
    }
}

int Find(const IndexScanContext* c, List list, uint8_t ch) {
    if (places.table == c->table) return places.at[list][ch];
    return Search(c->table, list, ch);
}

// A find term's wildcard byte for ch (0x03 any run, 0x04 one character), or 0.
uint8_t Wildcard(const IndexScanContext* c, uint8_t ch) {
    if (!(c->flags & kScanKeepWildcards)) return 0;
    return ch == '*' ? 0x03 : ch == '@' ? 0x04 : 0;
}

// The character's byte in a word: its index form, or a wildcard.
uint8_t IndexForm(const IndexScanContext* c, uint8_t ch) {
    if (const uint8_t w = Wildcard(c, ch)) return w;
    return c->table[kCharIndexForm + ch];
}

bool IsDigit(uint8_t ch) {
    return ch >= '0' && ch <= '9';
}

// The raw character after the current one, not consumed; 0 when none.
uint8_t Following(const IndexScanContext* c) {
    if (c->pending) return c->pending;
    return c->position <= c->length ? c->value[c->position] : 0;
}

// A contraction starting with ch at list position k whose second character
// follows: consumes it and reads the pair as the contraction's letter.
bool ReadContraction(IndexScanContext* c, uint8_t ch, int k) {
    if (c->position > c->length) return false;
    const uint8_t next = c->value[c->position];
    const uint8_t* first = c->table + kCharContractions;
    for (int j = k; j <= first[0] && j <= static_cast<int>(kCharListMax); ++j) {
        if (first[j] != ch || c->table[kCharContractionSecond + j] != next) continue;
        c->current = c->table[kCharContractionResult + j];
        c->pending = c->table[kCharContractionFollower + j];
        ++c->position;
        return true;
    }
    return false;
}

constexpr uint8_t kPieceText = 0x00;  // keys of the pieces' level that are no piece
constexpr uint8_t kPieceTotal = 0xFF;

// Reads the next piece from handle B into the value buffer, position 1; the
// total-length entry or the level's end leaves a piece of length 0.
void ReadNextPiece(IndexScanContext* c) {
    uint8_t key[66];
    uint16_t length = 0;
    c->position = 1;
    c->length = 0;
    while (LocalNext(c->handleB, key, c->value + 1, &length)) {
        const bool oneByteKey = key[1] == 1;
        if (oneByteKey && key[2] == kPieceTotal) return;
        if (length == 0 || (oneByteKey && key[2] == kPieceText)) continue;
        c->length = length;
        return;
    }
}

// Non-text values: the value's index key is the one word.
bool KeyWord(IndexScanContext* c) {
    c->value[0] = static_cast<uint8_t>(std::min<uint32_t>(c->length, 255));
    uint8_t key[256];
    Intl_StrToIndex(c->summary.type, c->value, &c->format, key);
    const uint8_t n = std::min<uint8_t>(key[0], sizeof c->word - 1);
    c->word[0] = n;
    std::memcpy(c->word + 1, key + 1, n);
    c->current = 0;
    return n != 0;
}

}  // namespace

void StartScan(IndexScanContext* c) {
    // Only value[0..length] is read: an empty value may sit in a buffer of one
    // byte, so pieces are asked for by the caller's flag, never by peeking.
    const bool inPieces = c->length == 0 && (c->flags & kScanValueInPieces);
    c->flags &= static_cast<uint8_t>(~(kScanAfterReturn | kScanInPieces | kScanValueInPieces));
    if (inPieces) {
        c->flags |= kScanInPieces;
        LocalSetPtr(c->handleA, c->handleB);
    }
    c->pending = 0;
    c->position = 1;
    NoteLists(c->table);
    ScanNextChar(c);
}

void ScanNextChar(IndexScanContext* c) {
    if (c->pending) {
        c->current = c->pending;
        c->pending = 0;
        return;
    }
    if ((c->flags & kScanInPieces) && c->position > c->length) ReadNextPiece(c);
    if (c->position > c->length) {
        c->current = 0;
        return;
    }
    const uint8_t ch = c->value[c->position++];
    if (ch == 0) {
        c->current = kBlank;
        return;
    }
    if (const int k = Find(c, kLigatures, ch)) {
        c->current = c->table[kCharLigatureFirst + k];
        c->pending = c->table[kCharLigatureSecond + k];
        return;
    }
    if (const int k = Find(c, kContractions, ch); k && ReadContraction(c, ch, k)) return;
    c->current = ch;
}

bool ScanNextWord(IndexScanContext* c) {
    uint8_t* word = c->word;
    word[0] = 0;
    if (c->current == 0) return false;
    if (c->summary.type != kFieldText) return KeyWord(c);
    if (c->position == 2 && c->value[1] == 0) {  // a value that starts with NUL
        word[0] = 2;
        word[1] = 0x00;
        word[2] = 0x01;
        c->current = 0;
        return true;
    }

    if (c->current == kReturn)
        c->flags |= kScanAfterReturn;
    else
        c->flags &= static_cast<uint8_t>(~kScanAfterReturn);
    uint8_t mapped = IndexForm(c, c->current);
    while (mapped == kBlank || mapped == kNbsp) {
        ScanNextChar(c);
        if (c->current == kReturn) c->flags |= kScanAfterReturn;
        mapped = IndexForm(c, c->current);
    }
    if (mapped == 0) return false;

    word[++word[0]] = mapped;
    const bool whole = (c->flags & kScanWholeWords) != 0;
    int limit = whole ? kWholeWordBytes : kWordLetters;
    // Plain characters of the value in hand go on the word as the general
    // steps below would take them, without their look-ups.
    const uint8_t* plain = places.table == c->table ? places.plain : nullptr;
    for (uint8_t before = c->current;;) {
        while (plain && !c->pending && c->position <= c->length) {
            const uint8_t ch = c->value[c->position];
            const uint8_t b = c->table[kCharIndexForm + ch];
            if (!plain[ch] || b == kBlank || b == kNbsp) break;
            ++c->position;
            c->current = before = ch;
            if (word[0] < limit) word[++word[0]] = b;
        }
        ScanNextChar(c);
        const uint8_t ch = c->current;
        uint8_t b;
        if (ch == 0) {
            b = kBlank;
        } else if (Wildcard(c, ch)) {
            b = Wildcard(c, ch);
        } else if (Find(c, kDigitJoiners, ch)) {
            const bool betweenDigits = IsDigit(before) && IsDigit(Following(c));
            if (betweenDigits && ch == c->format.thousandsSeparator) {
                before = ch;  // dropped: the digit after it goes on the word
                continue;
            }
            b = betweenDigits ? ch : kBlank;
        } else if (Find(c, kWordInternal, ch)) {
            b = ch == kCurlyOpenQuote || ch == kCurlyCloseQuote ? '\'' : ch;
        } else {
            b = IndexForm(c, ch);
        }
        before = ch;
        if (b == kBlank) break;
        if (b == kNbsp) {
            if (word[0] < kIndexWordMax) {
                word[++word[0]] = kJoinMarker;
                limit = whole ? kWholeWordBytes : std::min(word[0] + kWordLetters, kIndexWordMax);
            }
        } else if (word[0] < limit) {
            word[++word[0]] = b;
        }
    }
    while (word[0] > 0 && Find(c, kWordInternal, word[word[0]])) --word[0];
    return word[0] != 0;
}

}  // namespace engine
