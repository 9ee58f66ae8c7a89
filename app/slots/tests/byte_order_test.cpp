// The swap routines of the stored record kinds: against the reference
// swaps of byte_order_reference.py, applied twice, and the damaged counts.
#include "app/slots/byte_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/slots/stored_records.h"
#include "app_fixture.h"
#include "toolbox/memory.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One routine with the record it is run on. The name must equal the one the reference script
// prints, and setup overrides single bytes of the fill pattern, by offset, where a routine reads a
// kind or a count.
struct Case {
    std::string name;
    size_t size;
    std::map<size_t, uint8_t> setup;
    std::function<void(uint8_t*, size_t)> swap;  // from file order to memory order
    // False when applying the swap twice does not give the starting bytes back; such a case is
    // left out of the inverse test.
    bool involution = true;
};

// Runs SwapEntryList on a handle holding the bytes.
void ListSwap(uint8_t* r, size_t n, bool fromFile) {
    // SwapEntryList takes a handle, so the bytes are copied into a block and back out, and the
    // caller sees the result in place as with the other routines. A failed allocation ends just
    // this helper and leaves the bytes as they were.
    Handle h = nullptr;
    ASSERT_EQ(MemNewHandle(&h, uint32_t(n), 0), 0);
    std::memcpy(*h, r, n);
    EXPECT_TRUE(SwapEntryList(h, fromFile));
    std::memcpy(r, *h, n);
    MemDisposeHandle(h);
}

std::vector<Case> Cases() {
    // Adapts a routine that takes a bare pointer to the two-argument form of Case::swap by
    // dropping the size.
    auto plain = [](void (*f)(uint8_t*)) { return [f](uint8_t* r, size_t) { f(r); }; };
    std::vector<Case> cases;
    // The kind byte sits at offset 16 of the 50-byte entry, so the same routine is run once for
    // each of these kinds.
    for (uint8_t k :
         {uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(5), uint8_t(8), uint8_t(9), uint8_t(11)})
        cases.push_back(
            {"ObjectEntry/" + std::to_string(k), 50, {{16, k}}, plain(SwapObjectEntry)});
    // The setup bytes keep counts within the record. CountedRecord has 0, 5 at 16 and 17, which is
    // 5 in big-endian order; EntryList has 0, 2 at its start for two entries. The fill pattern
    // would give counts far too large.
    const std::vector<Case> rest = {
        {"WordsRect", 16, {}, plain(SwapWordsRect)},
        {"AttrHeader", 18, {}, plain(SwapAttrHeader)},
        {"AttrLine", 20, {}, plain(SwapAttrLine)},
        {"AttrFill", 6, {}, plain(SwapAttrFill)},
        {"AttrText", 8, {}, plain(SwapAttrText)},
        {"ObjectAttributes/1", 112, {}, [](uint8_t* r, size_t) { SwapObjectAttributes(r, 1); }},
        {"ObjectAttributes/18", 112, {}, [](uint8_t* r, size_t) { SwapObjectAttributes(r, 18); }},
        {"ObjectAttributesExt", 140, {}, plain(SwapObjectAttributesExt)},
        {"TextObjectAttributes", 460, {{48, 3}, {49, 0}}, plain(SwapTextObjectAttributes)},
        {"WordPair", 6, {}, plain(SwapWordPair)},
        {"FourWords", 32, {}, plain(SwapFourWords)},
        {"LongAt2", 6, {}, plain(SwapLongAt2)},
        {"FileRefFlags", 558, {}, plain(SwapFileRefFlags)},
        {"KeyNumber", 4, {}, plain(SwapKeyNumber)},
        {"WordAt2", 4, {}, plain(SwapWordAt2)},
        {"WordValue", 4, {}, plain(SwapWordValue)},
        {"Record18Word", 18, {}, plain(SwapRecord18Word)},
        {"AccessRecord", 68, {}, plain(SwapAccessRecord)},
        {"LongAt0", 4, {}, plain(SwapLongAt0)},
        {"WordAt0", 2, {}, plain(SwapWordAt0)},
        {"FirstWord", 2, {}, plain(SwapFirstWord)},
        {"RectsRecord", 36, {}, plain(SwapRectsRecord)},
        {"ThreeWords", 12, {}, plain(SwapThreeWords)},
        {"SetupHead", 1570, {}, plain(SwapSetupHead)},
        {"LongWordsRecord", 24, {}, plain(SwapLongWordsRecord)},
        {"CountedRecord",
         124,
         {{16, 0}, {17, 5}},
         [](uint8_t* r, size_t n) {
             EXPECT_TRUE(SwapCountedRecord({r, n}, false));
         }},
        {"EntryList", 48, {{0, 0}, {1, 2}}, [](uint8_t* r, size_t n) { ListSwap(r, n, true); }},
        {"TripleKey", 8, {}, plain(SwapTripleKey)},
        {"DocumentState", 236, {}, plain(SwapDocumentState)},
        {"LongTwoWords", 8, {}, plain(SwapLongTwoWords)},
        {"WidenWordAt2", 6, {}, plain(WidenWordAt2), false},
    };
    cases.insert(cases.end(), rest.begin(), rest.end());
    return cases;
}

Bytes Filled(const Case& c) {
    Bytes b(c.size);
    // Gives 0x0B, 0x30, 0x55 and so on. Since 37 is odd, no value repeats within 256 bytes, so a
    // byte moved to the wrong place nearby shows. The reference must start from the same bytes for
    // its hex to match.
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t((i * 37 + 11) % 256);
    // Applied after the pattern, so the setup bytes win.
    for (const auto& [at, byte] : c.setup) b[at] = byte;
    return b;
}

std::string Hex(const Bytes& b) {
    std::string s;
    char two[3];
    // The comma makes the append part of the loop body. The buffer holds two digits and the
    // terminating null.
    for (uint8_t x : b) std::snprintf(two, sizeof two, "%02x", x), s += two;
    return s;
}

// The reference's lines: name -> hex.
std::map<std::string, std::string> Reference() {
    std::map<std::string, std::string> out;
    FILE* p = popen("python3 " QX_TEST_SCRIPTS "/byte_order_reference.py", "r");
    // An empty map stands for failure. When the shell starts but python3 cannot be run, nothing is
    // read and the map is empty as well, so the caller has one condition to test.
    if (!p) return out;
    char name[64];
    // Holds 4095 digits and a null. The largest case, SetupHead with 1570 bytes, needs 3140; a
    // case above 2047 bytes would need a larger buffer and a wider scan limit.
    static char hex[4096];
    while (std::fscanf(p, "%63s %4095s", name, hex) == 2) out[name] = hex;
    pclose(p);
    return out;
}

using ByteOrderTest = apptest::AppTest;

TEST_F(ByteOrderTest, EveryRoutineMatchesTheReference) {
    const auto reference = Reference();
    ASSERT_FALSE(reference.empty()) << "python3 is needed";
    for (const Case& c : Cases()) {
        Bytes b = Filled(c);
        c.swap(b.data(), b.size());
        // Checked with ASSERT because at() below would throw for a name the reference does not
        // print.
        ASSERT_TRUE(reference.count(c.name)) << c.name;
        EXPECT_EQ(Hex(b), reference.at(c.name)) << c.name;
    }
}

TEST_F(ByteOrderTest, EveryRoutineButTheWideningOneIsItsOwnInverse) {
    for (const Case& c : Cases()) {
        // WidenWordAt2 turns two bytes into four and overwrites what stood at 4 and 5, so it
        // cannot be undone.
        if (!c.involution) continue;
        const Bytes start = Filled(c);
        Bytes b = start;
        c.swap(b.data(), b.size());
        if (c.name == "CountedRecord") {  // the way back reads the count in memory order
            EXPECT_TRUE(SwapCountedRecord(b, true));
        } else if (c.name == "EntryList") {
            // After the first pass the count is in memory order, so the way back needs fromFile
            // false; the case's own swap would pass true again.
            ListSwap(b.data(), b.size(), false);
        } else {
            c.swap(b.data(), b.size());
        }
        EXPECT_EQ(b, start) << c.name;
    }
}

// A typed record's stored form against its kind's swap routine: the routine
// reverses exactly the big-endian integers the form names, and the form's
// Read then Write gives back the stored bytes.
template <typename R>
void ExpectFormAgrees(void (*swap)(uint8_t*)) {
    using Form = StoredForm<R>;
    std::array<uint8_t, Form::kSize> stored{};
    // Consecutive values differ, so a reversed word is visible wherever it lies.
    for (size_t i = 0; i < stored.size(); ++i) stored[i] = uint8_t(0x40 + i);
    auto swapped = stored;
    swap(swapped.data());
    auto expected = stored;
    // Builds the expected bytes from the form alone: a word at 2 of width 2 turns 0x42, 0x43 into
    // 0x43, 0x42. Bytes outside the named words must stay, so a word missing from either side
    // fails the comparison.
    for (const stored::Word& w : Form::kWords)
        std::reverse(expected.begin() + w.at, expected.begin() + w.at + w.width);
    EXPECT_EQ(swapped, expected);
    // Starts at zero, a value the stored bytes do not contain, so a byte that Write leaves out is
    // noticed.
    std::array<uint8_t, Form::kSize> back{};
    Form::Write(Form::Read(stored), back);
    EXPECT_EQ(back, stored);
}

TEST_F(ByteOrderTest, TypedRecordsAgreeWithTheirSwapRoutines) {
    {
        SCOPED_TRACE("Record18");
        ExpectFormAgrees<AutoEnterRecord>(SwapRecord18Word);
    }
    {
        SCOPED_TRACE("ThreeWords");
        ExpectFormAgrees<FieldDefSummary>(SwapThreeWords);
    }
}

TEST_F(ByteOrderTest, ObjectEntryOfAnotherKindSwapsOnlyItsHead) {
    Bytes b(50);
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i);
    b[16] = 5;
    const Bytes start = b;
    SwapObjectEntry(b.data());
    // Rectangles at 0 and 8: each half reversed; words at 18, 20, 22.
    const Bytes head = {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12};
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 16), head);
    // Starts at 18 because bytes 16 and 17, the first of them the kind, are not part of the
    // swapped words.
    EXPECT_EQ((Bytes{b[18], b[19], b[20], b[21], b[22], b[23]}), (Bytes{19, 18, 21, 20, 23, 22}));
    EXPECT_EQ(Bytes(b.begin() + 24, b.end()), Bytes(start.begin() + 24, start.end()));
}

TEST_F(ByteOrderTest, CountsTheRecordCannotHoldAreRefused) {
    const struct {
        uint16_t count;
        bool ok;
    } cases[] = {{0, true}, {12, true}, {13, false}, {0xFFFF, false}};
    for (const auto& c : cases) {
        Bytes r(124, 0xAB);
        // The count goes in high byte first, as the file has it, to match the false passed below.
        r[16] = uint8_t(c.count >> 8), r[17] = uint8_t(c.count);
        const Bytes start = r;
        EXPECT_EQ(SwapCountedRecord(r, false), c.ok) << c.count;
        // A refusal must come before the first swap, otherwise the caller would be left with a
        // half-converted record.
        if (!c.ok) {
            EXPECT_EQ(r, start) << c.count;
        }
        if (c.count == 0) {  // only the head and the count
            EXPECT_EQ(Bytes(r.begin() + 18, r.end()), Bytes(start.begin() + 18, start.end()));
            EXPECT_EQ(r[16], 0);
        }
    }
    // A short record holds fewer entries than 12.
    Bytes shortRecord(18 + 8 * 2, 0);
    // The record has room for two entries of 8 bytes after its 18-byte head, and the count says 3.
    shortRecord[17] = 3;
    EXPECT_FALSE(SwapCountedRecord(shortRecord, false));

    // Lists: more entries than the block holds, and an empty list.
    Handle h = nullptr;
    // A two-byte count and two entries of 20 bytes. The writes below set just the low byte of the
    // count, so the test needs the high byte to start at zero.
    ASSERT_EQ(MemNewHandle(&h, 2 + 20 * 2, 1), 0);
    reinterpret_cast<uint8_t*>(*h)[1] = 3;
    EXPECT_FALSE(SwapEntryList(h, true));
    reinterpret_cast<uint8_t*>(*h)[1] = 0;
    // Byte 4 lies inside the first entry; with a count of 0 it must keep its value.
    reinterpret_cast<uint8_t*>(*h)[4] = 0x77;
    EXPECT_TRUE(SwapEntryList(h, true));
    EXPECT_EQ(reinterpret_cast<uint8_t*>(*h)[4], 0x77);
    MemDisposeHandle(h);
}

TEST_F(ByteOrderTest, WidenWordAt2SignExtends) {
    Bytes r = {0x12, 0x34, 0xFF, 0xFE, 0xAA, 0xBB};
    WidenWordAt2(r.data());
    // The word at 0 is swapped. The word at 2 is 0xFFFE, or -2, and becomes a 32-bit -2 in
    // little-endian order, FE FF FF FF, over bytes 2 to 5, replacing AA and BB.
    EXPECT_EQ(r, (Bytes{0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF}));
}

}  // namespace
