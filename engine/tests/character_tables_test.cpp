// Character tables of the index languages: loading through redirects, the
// data of the shipped tables, and their letter orders checked against the
// system's locale collation (glibc locales; tools/install-deps.sh installs
// them with locales-all).
#include "engine/character_tables.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <string.h>

#include <array>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "letter_orders.h"
#include "win/modules.h"
#include "win/resources.h"

namespace {

using namespace lettertest;

using Table = std::vector<uint8_t>;
using Bytes = std::vector<uint8_t>;

// Ids that must hold a full table. A language's own resource has id 1000 plus the language, so
// 1007 belongs to language 7. The loading test compares every id from 1000 to 2000 against this
// list and kRedirects, so an id added to the resources must be entered in one of them.
const uint16_t kTableIds[] = {1000, 1001, 1003, 1007, 1008, 1012, 1020, 1021, 1024, 1039,
                              1042, 1043, 1049, 1056, 1062, 1068, 1073, 1101, 1102};
// Language 102's table, which maps printable bytes to themselves. Capitals there keep weights
// below 0x61, so the letter checks of the data test cannot apply to it.
constexpr uint16_t kAsciiTable = 1102;

// A resource that holds only another language's number: {1036, 4} sends language 36 on to id 1004.
struct RedirectRow {
    uint16_t id;
    // The target language, not the target id; 1000 is still to be added.
    uint16_t language;
};
// Redirects may chain, as 1036 to 1004 to 1001 does. Id 2000 is where a language without a
// resource of its own ends up, and it leads to language 0.
const RedirectRow kRedirects[] = {
    {1002, 0},  {1004, 1},  {1005, 0},  {1006, 5},  {1009, 12}, {1010, 0},  {1011, 1},  {1014, 0},
    {1015, 2},  {1017, 7},  {1018, 1},  {1019, 3},  {1036, 4},  {1057, 56}, {1061, 49}, {1065, 49},
    {1066, 68}, {1067, 49}, {1071, 10}, {1072, 49}, {1082, 0},  {1100, 0},  {2000, 0}};

// The bytes of XLAG resource `id` of the engine library; empty when missing.
Bytes Resource(uint16_t id) {
    // Finds the library only if it is already loaded. When it is not, the result is empty, just as
    // for a missing id, and the size checks of the callers fail.
    HMODULE engine = GetModuleHandleA("QXENGINE.DLL");
    HRSRC info = engine ? FindResourceA(engine, MAKEINTRESOURCE(id), "XLAG") : nullptr;
    if (!info) return {};
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(engine, info)));
    return Bytes(data, data + SizeofResource(engine, info));
}

// The 0xEE filling makes bytes the loader failed to write stand out when the result is compared
// with a resource. A failed load is reported but does not stop the caller, which goes on with
// whatever the buffer holds.
Table Load(uint16_t language) {
    Table t(kCharTableBytes, 0xEE);
    EXPECT_TRUE(LoadCharacterTable(language, t.data())) << "language " << language;
    return t;
}

// For failure messages: the bytes 0x61 0x7C give " 61 7c". The cast to int matters, since a
// uint8_t would be streamed as a character.
std::string Hex(const Bytes& b) {
    std::ostringstream out;
    out << std::hex;
    for (uint8_t c : b) out << ' ' << int{c};
    return out.str();
}

// ---- Reading a word through a table ----

// The index form of a word of letters, as the word breaker reads it:
// ligatures spelled out, contractions read as one letter, then weighed.
Bytes IndexForm(const Table& t, const std::string& mac) {
    // Letters after substitution but before weighing. They are not scanned again, so a letter that
    // comes out of a ligature cannot start a contraction.
    std::string read;
    for (size_t i = 0; i < mac.size(); ++i) {
        const auto c = static_cast<uint8_t>(mac[i]);
        const uint8_t* ligatures = &t[kCharLigatures];
        const uint8_t* contractions = &t[kCharContractions];
        bool done = false;
        // The lists start with their count and hold entries 1 to count. The parallel arrays use
        // the same 1-based index, so entry k of the list pairs with offset k in them.
        for (int k = 1; k <= ligatures[0] && !done; ++k) {
            if (ligatures[k] != c) continue;
            read += static_cast<char>(t[kCharLigatureFirst + k]);
            read += static_cast<char>(t[kCharLigatureSecond + k]);
            done = true;
        }
        // A contraction needs a second byte, hence the test of i + 1, and is tried only if no
        // ligature matched.
        for (int j = 1; j <= contractions[0] && !done && i + 1 < mac.size(); ++j) {
            if (contractions[j] != c ||
                t[kCharContractionSecond + j] != static_cast<uint8_t>(mac[i + 1]))
                continue;
            read += static_cast<char>(t[kCharContractionResult + j]);
            // A zero follower means the pair becomes one byte. Otherwise the follower carries the
            // pair's place in the order: Spanish "ch" becomes a letter weighing as c and a
            // follower weighing 0x7C.
            if (uint8_t follower = t[kCharContractionFollower + j])
                read += static_cast<char>(follower);
            // Skips the second letter of the pair, which has been read already.
            ++i;
            done = true;
        }
        if (!done) read += static_cast<char>(c);
    }
    Bytes key;
    for (char c : read) {
        const uint8_t w = t[kCharIndexForm + static_cast<uint8_t>(c)];
        // Weight 0 ends the text and 0x20 separates words, so either one inside a word would cut
        // it. The byte is still added to the key, and the test goes on after the failure.
        EXPECT_TRUE(w != 0 && w != 0x20) << "a letter read as a word break";
        key.push_back(w);
    }
    return key;
}

// An index word shown as text: each byte's display form, the first one a capital.
std::string Shown(const Table& t, const Bytes& index) {
    // Works from weights, so what folded together in the index shows alike: Swedish "ÆRA" weighs
    // its first letter as ä and comes out as "Ära".
    std::string out;
    for (uint8_t b : index) out += static_cast<char>(t[kCharDisplayForm + b]);
    if (!out.empty())
        out[0] = static_cast<char>(t[kCharDisplayCase + static_cast<uint8_t>(out[0])]);
    return out;
}

// ---- Loading ----

TEST(CharacterTableResources, EveryIdIsATableARedirectOrAbsent) {
    // An empty value stands for a full table, two bytes for a redirect stored low byte first, and
    // an id not in the map must have no resource.
    std::map<uint16_t, Bytes> expected;
    for (uint16_t id : kTableIds) expected[id] = {};
    for (const RedirectRow& r : kRedirects)
        expected[r.id] = {static_cast<uint8_t>(r.language), static_cast<uint8_t>(r.language >> 8)};
    for (uint16_t id = 1000; id <= 2000; ++id) {
        const Bytes data = Resource(id);
        auto it = expected.find(id);
        if (it == expected.end()) {
            EXPECT_TRUE(data.empty()) << id;
        } else if (it->second.empty()) {
            EXPECT_EQ(data.size(), kCharTableBytes) << id;
        } else {
            EXPECT_EQ(data, it->second) << id;
        }
    }
}

// Follows the shipped redirects to their end: 36 goes over 1036 and 1004 to 1001, and 200 has no
// id 1200 and so reaches 1000 through 2000. Language 65535 would need id 66535, which does not fit
// 16 bits, and also falls back to 1000.
TEST(CharacterTableLoading, LanguagesReachTheirTables) {
    struct Row {
        uint16_t language;
        uint16_t table;
    };
    const Row rows[] = {
        {0, 1000},   {1, 1001},  {3, 1003},   {7, 1007},    {8, 1008},    {12, 1012},  {17, 1007},
        {36, 1001},  {71, 1000}, {200, 1000}, {9, 1012},    {4, 1001},    {6, 1000},   {15, 1000},
        {19, 1003},  {57, 1056}, {61, 1049},  {66, 1068},   {72, 1049},   {100, 1000}, {101, 1101},
        {102, 1102}, {13, 1000}, {255, 1000}, {1000, 1000}, {65535, 1000}};
    for (const Row& r : rows) EXPECT_EQ(Load(r.language), Resource(r.table)) << r.language;
}

// Stands in for the library's resources and records the ids asked for, so that a test can check
// the path as well as the table it ends at.
struct FakeResources {
    std::map<uint16_t, Bytes> byId;
    // In order of asking, including ids that were not found.
    std::vector<uint16_t> asked;

    // The pointer returned leads into byId, so the map must not change while the resolver runs. On
    // a miss `size` is left as it was.
    static const BYTE* WINAPI Find(void* cookie, WORD id, DWORD* size) {
        auto* self = static_cast<FakeResources*>(cookie);
        self->asked.push_back(id);
        auto it = self->byId.find(id);
        if (it == self->byId.end()) return nullptr;
        *size = static_cast<DWORD>(it->second.size());
        return it->second.data();
    }
};

// A table marked by the first byte of its index form.
Bytes Marked(uint8_t mark, size_t size = kCharTableBytes) {
    // The rest is zero, so every list has count 0 and the table passes as well formed. `size` must
    // reach beyond kCharIndexForm for the mark to fit.
    Bytes t(size, 0);
    t[kCharIndexForm] = mark;
    return t;
}
// An otherwise good table, marked 9, whose list at offset `list` claims `count` entries. Mark 9 in
// the output therefore means that it was accepted.
Bytes WithCount(size_t list, uint8_t count) {
    Bytes t = Marked(9);
    t[list] = count;
    return t;
}
// A redirect, low byte first. A larger `size` pads it with zeros, to show that bytes after the
// second do not matter.
Bytes To(uint16_t language, size_t size = 2) {
    Bytes r(size, 0);
    r[0] = static_cast<uint8_t>(language);
    r[1] = static_cast<uint8_t>(language >> 8);
    return r;
}

// The size decides what a resource is: under two bytes it is unusable, below a full table it is a
// redirect, and from there on a table of which only the first kCharTableBytes are copied. Lists
// may have up to 15 entries. An unusable resource sends the search to 2000, while a circle goes
// straight to 1000.
TEST(CharacterTableLoading, WalksRedirectsAndRefusesMalformedResources) {
    const std::map<uint16_t, Bytes> english = {{1000, Marked(1)}, {2000, To(0)}};
    struct Row {
        const char* what;
        // Laid over the English pair 1000 and 2000, which every row has.
        std::map<uint16_t, Bytes> extra;
        uint16_t language;
        int mark;  // of the table copied
        // The exact ids in order. For the circle, 1005 leads to 1006 and back, and the repeat is
        // noticed without asking for 1005 again: 1005, 1006, 1000.
        std::vector<uint16_t> asked;
    };
    const Row rows[] = {
        {"own table", {{1007, Marked(7)}}, 7, 7, {1007}},
        {"two redirects",
         {{1036, To(4)}, {1004, To(1)}, {1001, Marked(11)}},
         36,
         11,
         {1036, 1004, 1001}},
        {"unknown language", {}, 200, 1, {1200, 2000, 1000}},
        {"language 1000 is id 2000", {}, 1000, 1, {2000, 1000}},
        {"id beyond 65535", {}, 65000, 1, {2000, 1000}},
        {"one-byte resource", {{1005, Bytes{5}}}, 5, 1, {1005, 2000, 1000}},
        {"911 bytes redirect", {{1005, To(7, 911)}, {1007, Marked(7)}}, 5, 7, {1005, 1007}},
        {"longer table", {{1005, Marked(5, 2000)}}, 5, 5, {1005}},
        {"16 ligatures", {{1005, WithCount(kCharLigatures, 16)}}, 5, 1, {1005, 2000, 1000}},
        {"16 word-internal", {{1005, WithCount(kCharWordInternal, 16)}}, 5, 1, {1005, 2000, 1000}},
        {"16 joiners", {{1005, WithCount(kCharDigitJoiners, 16)}}, 5, 1, {1005, 2000, 1000}},
        {"16 contractions", {{1005, WithCount(kCharContractions, 16)}}, 5, 1, {1005, 2000, 1000}},
        {"15 contractions", {{1005, WithCount(kCharContractions, 15)}}, 5, 9, {1005}},
        {"circle", {{1005, To(6)}, {1006, To(5)}}, 5, 1, {1005, 1006, 1000}},
        {"redirect to itself", {{1005, To(5)}}, 5, 1, {1005, 1000}},
    };
    for (const Row& r : rows) {
        // Made anew for each row, so neither the resources nor the ids asked carry over.
        FakeResources fake{english, {}};
        for (const auto& [id, data] : r.extra) fake.byId[id] = data;
        Table out(kCharTableBytes, 0xEE);  // exactly a table: ASan sees any overrun
        EXPECT_TRUE(ResolveCharacterTable(&FakeResources::Find, &fake, r.language, out.data()))
            << r.what;
        EXPECT_EQ(out[kCharIndexForm], r.mark) << r.what;
        EXPECT_EQ(fake.asked, r.asked) << r.what;
    }
}

// When the fallback fails too, the caller's buffer must keep its old contents. The 0xEE filling
// proves that no partial table was written, and the circle through 1000 itself proves that the
// search ends.
TEST(CharacterTableLoading, FailsUntouchedWithoutAnEnglishTable) {
    const std::map<uint16_t, Bytes> damaged[] = {
        {},                                             // no tables at all
        {{2000, To(0)}},                                // 2000 leads nowhere
        {{1000, To(5)}, {1005, To(0)}, {2000, To(0)}},  // English in a circle
        {{1000, Bytes{0}}, {2000, To(0)}},              // English too short
    };
    for (const auto& resources : damaged) {
        FakeResources fake{resources, {}};
        Table out(kCharTableBytes, 0xEE);
        EXPECT_FALSE(ResolveCharacterTable(&FakeResources::Find, &fake, 5, out.data()));
        EXPECT_EQ(out, Table(kCharTableBytes, 0xEE));
    }
}

// ---- The data of the tables ----

bool IsDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// What the word breaker needs of every table: 0 only for the end of the text,
// digits as they are, letter weights clear of the bytes it gives meanings of
// their own, and display forms and capitals that read back to the same weight.
TEST(CharacterTableData, WeightsLeaveTheWordBreakersBytesAlone) {
    // Reads the resources directly rather than through Load, so each table is checked once and no
    // redirect can hide one.
    for (uint16_t id : kTableIds) {
        SCOPED_TRACE(id);
        const Bytes t = Resource(id);
        ASSERT_EQ(t.size(), kCharTableBytes);
        const uint8_t* a = &t[kCharDisplayCase];
        const uint8_t* b = &t[kCharIndexForm];
        const uint8_t* c = &t[kCharDisplayForm];
        // Weight 1 displays as 0xCA, and the other weights below 0x20 as blanks.
        EXPECT_EQ(c[1], 0xCA);
        for (int x = 2; x < 0x20; ++x) EXPECT_EQ(c[x], 0x20) << x;
        for (int x = 0; x < 256; ++x) {
            SCOPED_TRACE(x);
            EXPECT_EQ(b[x] == 0, x == 0);
            if (IsDigit(static_cast<uint8_t>(x))) {  // x < 256
                EXPECT_EQ(b[x], x);
            }
            if (id == kAsciiTable) {  // the text itself, blanks and controls ending words
                EXPECT_EQ(b[x], x > 0x20 && x != 0x7F ? x : x ? 0x20 : 0);
                // The checks below would fail here: 'A' weighs 0x41 in this table, less than the
                // 0x61 asked of letters.
                continue;
            }
            EXPECT_EQ(b[a[x]], b[x]) << "a capital indexes as its letter";
            const uint8_t w = b[x];
            // Ends of text, blanks and digits are not letters. Weight 0xCA is accepted only from
            // character 0xCA itself; from any other character it fails below.
            if (w == 0 || w == 0x20 || IsDigit(w) || (w == 0xCA && x == 0xCA)) continue;
            EXPECT_GE(w, 0x61);
            EXPECT_TRUE(w != 0xCA && w != 0xD4 && w != 0xD5 && w != 0xFF) << int{w};
            // Characters below 0x20 include the contraction followers, which do not read back:
            // Spanish character 4 weighs 0x7C, and that weight displays as a plain h.
            if (x >= 0x20) {
                EXPECT_EQ(b[c[w]], w) << "the display form reads back";
            }
        }
        for (int k = 1; k <= t[kCharLigatures]; ++k) {
            // Both halves must weigh as letters, or spelling out a ligature would put a break or a
            // digit inside the word.
            EXPECT_GE(b[t[kCharLigatureFirst + k]], 0x61) << "ligature " << k;
            EXPECT_GE(b[t[kCharLigatureSecond + k]], 0x61) << "ligature " << k;
        }
    }
}

TEST(CharacterTableData, ListsAndWeightsTheLanguagesFix) {
    struct ListRow {
        uint16_t language;
        size_t list;
        std::string_view bytes;  // count, then characters
    };
    using namespace std::string_view_literals;
    // The sv suffix keeps the length of a literal, so "\x00" is one byte, a count of zero, and not
    // an empty string. Language 42 has no 0xCA among its word-internal characters, in step with
    // its weight of 0x20 below.
    const ListRow lists[] = {
        {0, kCharLigatures, "\x07\xAE\xBE\xCE\xCF\xA7\xDE\xDF"sv},
        {0, kCharWordInternal, "\x08&'\xD4\xD5-/\xCA\x01"sv},
        {0, kCharDigitJoiners, "\x03,.:"sv},
        {0, kCharContractions, "\x00"sv},
        {1, kCharWordInternal, "\x06&\xD4-/\xCA\x01"sv},
        {3, kCharLigatures, "\x0D\xAE\xBE\xCE\xCF\xA7\xDE\xDF\x80\x8A\x85\x9A\x86\x9F"sv},
        {7, kCharLigatures, "\x05\xCE\xCF\xA7\xDE\xDF"sv},
        {49, kCharLigatures, "\x00"sv},
        {42, kCharWordInternal, "\x07&'\xD4\xD5-/\x01"sv},
        {102, kCharLigatures, "\x00"sv},
        {102, kCharWordInternal, "\x00"sv},
        {102, kCharDigitJoiners, "\x00"sv},
    };
    for (const ListRow& r : lists) {
        const Table t = Load(r.language);
        // Compares the count and just that many entries; bytes after the end of the list are not
        // looked at.
        EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(&t[r.list]), r.bytes.size()),
                  r.bytes)
            << r.language << " list at " << r.list;
    }

    struct WeightRow {
        uint16_t language;
        uint8_t character;
        uint8_t weight;
    };
    const WeightRow weights[] = {
        {7, 0x8C, 0x7B},  {7, 0x8A, 0x7C},  {7, 0x9A, 0x7D},   // å ä ö after z
        {7, 0xBE, 0x7C},  {7, 0xBF, 0x7D},                     // æ as ä, ø as ö
        {12, 0xBE, 0x7B}, {12, 0xBF, 0x7C}, {12, 0x8C, 0x7D},  // æ ø å after z
        {8, 0x04, 0x7C},  {8, 0x05, 0x7D},                     // the ch and ll followers
        {56, 0x05, 0x80}, {68, 0x04, 0x81},                    // ch; lj and nj
        {49, 'a', 0xB9},  {49, 'A', 0xB9},                     // Latin after Cyrillic
        {0, 0xCA, 0xCA},  {56, 0xCA, 0xCA},                    // the joining space kept
        {42, 0xCA, 0x20}, {43, 0xCA, 0x20}, {49, 0xCA, 0x20},  // ... or a blank
        {62, 0xCA, 0x20}, {68, 0xCA, 0x20},
    };
    for (const WeightRow& r : weights)
        EXPECT_EQ(Load(r.language)[kCharIndexForm + r.character], r.weight)
            << r.language << " character " << int{r.character};
}

// ---- Letter orders against the locales ----

TEST(CharacterTableOrder, WordsSortAsTheLocaleCollates) {
    // Each row lists its words in rising order. Comparing neighbours is enough, because the order
    // of the keys is transitive.
    for (const OrderRow& r : kLetterOrders) {
        SCOPED_TRACE(::testing::Message() << "language " << r.language);
        const Table t = Load(r.language);
        const std::vector<std::string> words = Words(r.words);
        for (size_t i = 0; i + 1 < words.size(); ++i) {
            const std::string& x = words[i];
            const std::string& y = words[i + 1];
            const Bytes kx = IndexForm(t, ToMac(x, ScriptOf(r.language)));
            const Bytes ky = IndexForm(t, ToMac(y, ScriptOf(r.language)));
            // Vectors compare byte by byte as unsigned values, with a prefix before the longer
            // word, so the weights alone decide the order.
            EXPECT_LT(kx, ky) << x << " (" << Hex(kx) << ") before " << y << " (" << Hex(ky) << ")";
        }
        // Rows without a locale have only the index order checked.
        if (!r.locale) continue;
        const Collation collation(r.locale);
        // Stops the whole test, since comparisons under a missing locale would say nothing about
        // the table.
        ASSERT_TRUE(collation.Installed())
            << r.locale << " is missing: tools/install-deps.sh installs locales-all";
        for (size_t i = 0; i + 1 < words.size(); ++i)
            EXPECT_LT(collation.Compare(words[i], words[i + 1]), 0)
                << r.locale << ": " << words[i] << " before " << words[i + 1];
    }
}

TEST(CharacterTableOrder, CaseAccentsAndSpellingsFoldTogether) {
    // Each row holds spellings that must give the same key. All are compared with the first word,
    // so a row needs at least one.
    for (const OrderRow& r : kSameLetters) {
        const Table t = Load(r.language);
        const std::vector<std::string> words = Words(r.words);
        const Bytes first = IndexForm(t, ToMac(words[0], ScriptOf(r.language)));
        for (const std::string& w : words)
            EXPECT_EQ(IndexForm(t, ToMac(w, ScriptOf(r.language))), first)
                << r.language << ": " << w << " as " << words[0];
        if (!r.locale) continue;
        const Collation collation(r.locale);
        ASSERT_TRUE(collation.Installed()) << r.locale;
        // The locale must agree that the words differ in no letter; a plain comparison could still
        // tell case or accents apart.
        for (const std::string& w : words)
            EXPECT_TRUE(collation.SameLetters(w, words[0])) << r.locale << ": " << w;
    }
}

// The index word of a value, read back for display.
TEST(CharacterTableOrder, IndexWordsShowAsText) {
    struct Row {
        uint16_t language;
        std::string_view word;
        std::string_view shown;
    };
    const Row rows[] = {
        {3, "Äpfel", "Aepfel"},   {100, "Äpfel", "Apfel"},     {0, "ÀPPLE", "Apple"},
        {0, "Æsop", "Aesop"},     {8, "chico", "Chico"},       {8, "LLAMA", "Llama"},
        {8, "ñu", "Ñu"},          {7, "ÆRA", "Ära"},           {12, "aase", "Åse"},
        {68, "ljubav", "Ljubav"}, {24, "ılık", "Ilık"},        {24, "izmir", "İzmir"},
        {49, "ёж", "Еж"},         {73, "col·legi", "Collegi"},
    };
    for (const Row& r : rows) {
        const Table t = Load(r.language);
        const Script s = ScriptOf(r.language);
        // Both sides are in the Mac encoding of the language's script, because Shown returns table
        // bytes and not UTF-8.
        EXPECT_EQ(Shown(t, IndexForm(t, ToMac(r.word, s))), ToMac(r.shown, s))
            << r.language << ": " << r.word;
    }
}

// Language 8 reads "ch" as a letter between c and d; language 101 sorts it as c followed by h. The
// words are plain ASCII and need no ToMac.
TEST(CharacterTableOrder, SpanishChSortsAfterEveryOtherC) {
    const Table traditional = Load(8);
    const Bytes chico = IndexForm(traditional, "chico");
    EXPECT_EQ(chico,
              (Bytes{traditional[kCharIndexForm + 'c'], 0x7C, traditional[kCharIndexForm + 'i'],
                     traditional[kCharIndexForm + 'c'], traditional[kCharIndexForm + 'o']}));
    // The first bytes are equal, both the weight of c, so the second decides: 0x7C must exceed the
    // weight of u.
    EXPECT_GT(chico, IndexForm(traditional, "cuna"));
    // Here the first byte decides, c before d, so the follower cannot push the word out of the
    // letter c.
    EXPECT_LT(chico, IndexForm(traditional, "dama"));

    const Table modern = Load(101);
    EXPECT_LT(IndexForm(modern, "chico"), IndexForm(modern, "cuna"));
}

}  // namespace
