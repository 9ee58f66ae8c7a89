// Menu and formula texts, numbers read from text, shortened texts, the
// scrambling pair, letter pairs and byte sums.
#include "app/support/text_operations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "app/support/drawing_calls.h"
#include "app/support/errors.h"
#include "app/support/memory_calls.h"
#include "app/support/nibble_pairs.h"
#include "app/support/scrambling.h"
#include "app/support/shell_strings.h"
#include "app/support/toolbox_context.h"
#include "app_fixture.h"
#include "reference_script.h"
#include "test_port.h"
#include "win/windows.h"

namespace {

using TextOperationsTest = apptest::AppTest;

// Takes the length from the first byte, so zero bytes inside the text survive and bytes behind it
// are left out.
std::string Text(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// The size must not pass 255, as the length byte would wrap while the copy still wrote the full
// text. Bytes behind the text are left as they were.
void Set(uint8_t* p, const std::string& s) {
    p[0] = uint8_t(s.size());
    std::memcpy(p + 1, s.data(), s.size());
}

TEST_F(TextOperationsTest, MenuTexts) {
    struct Case {
        const char* text;
        bool keepDoubled;
        const char* stripped;
    };
    // A lone ampersand goes, and of a doubled one either one or both stay, depending on the flag.
    // "&&&" is read from the left as a pair and a lone one, which leaves "&". An ampersand at the
    // very end counts as a lone one.
    const Case cases[] = {
        {"&File", false, "File"},
        {"Save && Close", false, "Save & Close"},
        {"Save && Close", true, "Save && Close"},
        {"&&x&y", true, "&&xy"},
        {"end&", false, "end"},
        {"&", true, ""},
        {"&&&", false, "&"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint8_t s[256];
        Set(s, c.text);
        StripMnemonics(s, c.keepDoubled);
        EXPECT_EQ(Text(s), c.stripped);
    }
    uint8_t s[256];
    Set(s, "&Tile\tShift+F4");
    // Stripping leaves "Tile", the tab and the shortcut; the cut at the tab then removes the
    // shortcut.
    StripMnemonics(s, false);
    TruncateAtTab(s);
    EXPECT_EQ(Text(s), "Tile");
    Set(s, "no tab");
    TruncateAtTab(s);
    EXPECT_EQ(Text(s), "no tab");

    Set(s, "R&D & Co");
    DoubleAmpersands(s);
    EXPECT_EQ(Text(s), "R&&D && Co");
    // Doubling stops at 255 characters, never splitting a pair.
    Set(s, std::string(253, 'x') + "&&");
    DoubleAmpersands(s);
    // The first ampersand fills places 254 and 255 with its pair and the second finds no room. The
    // result equals the input, yet it now stands for a single ampersand.
    EXPECT_EQ(Text(s), std::string(253, 'x') + "&&");
    Set(s, std::string(251, 'x') + "&y&z");
    DoubleAmpersands(s);
    // The first pair and "y" make 254 characters. The next pair would need 256, so the text ends
    // there, and "z" is dropped as well although one place is free.
    EXPECT_EQ(Text(s), std::string(251, 'x') + "&&y");
}

TEST_F(TextOperationsTest, ComparisonSignsFoldOutsideQuotes) {
    // Three single bytes stand for signs of two characters: 0xB2 for <=, 0xB3 for >= and 0xAD for
    // <>. The text has 12 bytes; folding the three outside the quotes makes 15, the quoted one 16,
    // and removing the return takes one away.
    const std::string formula = "a \xB2 \"b \xB2\"\r\xB3\xAD";
    struct Case {
        // The first flag leaves quoted text untouched, the second drops returns; they work
        // independently, hence the four combinations.
        bool quoteAware, removeReturns;
        const char* folded;
    };
    const Case cases[] = {
        {true, false, "a <= \"b \xB2\"\r>=<>"},
        {false, false, "a <= \"b <=\"\r>=<>"},
        {true, true, "a <= \"b \xB2\">=<>"},
        {false, true, "a <= \"b <=\">=<>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folded);
        Handle h = NewHandle(uint32_t(formula.size()));
        std::memcpy(*h, formula.data(), formula.size());
        int32_t length = int32_t(formula.size());
        FoldComparisonSigns(h, &length, c.quoteAware, c.removeReturns);
        EXPECT_EQ(std::string(*h, size_t(length)), c.folded);
        // The handle is resized with the text, so its size and the returned length must agree.
        EXPECT_EQ(GetHandleSize(h), uint32_t(length));
        DisposeHandle(h);
    }
}

TEST_F(TextOperationsTest, NumbersAndShortenedTexts) {
    // Characters that are not digits are passed over: "12a3" is 123. A minus counts while the
    // number so far is zero, so "0-7" is -7 but "5-" stays 5. Too large a number wraps at 32 bits:
    // 4294967297 is 2 to the 32nd plus 1 and gives 1.
    const std::pair<const char*, int32_t> numbers[] = {
        {"12a3", 123}, {"-5", -5}, {"5-", 5}, {"0-7", -7}, {"", 0}, {"4294967297", 1}};
    for (const auto& [text, value] : numbers) {
        uint8_t s[256];
        Set(s, text);
        EXPECT_EQ(PStrToLong(s), value) << text;
    }
    struct Case {
        const char* text;
        int16_t maximum;
        const char* cut;
    };
    // The maximum includes the three dots: 6 leaves room for "Abc" and "...". It is not a strict
    // limit for tiny values, since 0 still gives the dots and "Ab" stays whole at 1.
    const Case cuts[] = {
        {"Abcdefgh", 6, "Abc..."},
        {"Abcdefgh", 8, "Abcdefgh"},
        {"Abcdefgh", 0, "..."},
        {"Ab", 1, "Ab"},
    };
    for (const Case& c : cuts) {
        uint8_t s[256];
        Set(s, c.text);
        TruncatePStr(s, c.maximum);
        EXPECT_EQ(Text(s), c.cut) << c.maximum;
    }
}

TEST_F(TextOperationsTest, TextsShortenedToAWidth) {
    // Text widths depend on the port's font, so a port must exist before the first measurement.
    TestPort port;
    uint8_t dots[] = {3, '.', '.', '.'}, s[256];
    const int16_t dotsWidth = StringWidth(dots);
    Set(s, "Invoices");
    const int16_t whole = StringWidth(s);
    TruncatePStrToWidth(s, whole);
    EXPECT_EQ(Text(s), "Invoices");
    // One unit less than the full width is the smallest shortage, and it must already cause a cut.
    TruncatePStrToWidth(s, int16_t(whole - 1));
    // Checked as a hard condition, because with fewer than three characters the start of the
    // substring below would be negative and throw.
    ASSERT_GT(s[0], 3);
    EXPECT_EQ(Text(s).substr(s[0] - 3), "...");
    EXPECT_LE(StringWidth(s), whole - 1);
    Set(s, "Invoices");
    TruncatePStrToWidth(s, dotsWidth);  // no room beside the "..."
    EXPECT_EQ(s[0], 0);
    Set(s, "ab" + std::string(10, ' '));  // only blanks go: no "..."
    // The array is reused to measure "ab"; the width of the dots was taken earlier, before this
    // overwrites them.
    Set(dots, "ab");
    TruncatePStrToWidth(s, int16_t(StringWidth(dots) + dotsWidth));
    EXPECT_EQ(Text(s), "ab");
    Set(s, std::string(255, 'm'));  // a full string keeps room for the "..."
    TruncatePStrToWidth(s, int16_t(StringWidth(s) - 1));
    EXPECT_EQ(Text(s).substr(s[0] - 3), "...");
}

TEST_F(TextOperationsTest, ScramblingRoundTrips) {
    // The fixed seed gives the same sequence in each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        uint8_t plain[256], scrambled[256], back[256];
        plain[0] = uint8_t(random() % 256);
        for (int i = 1; i <= plain[0]; ++i) plain[i] = uint8_t(random());
        const uint32_t key = uint32_t(random());
        ScramblePString(plain, scrambled, key);
        UnscramblePString(scrambled, back, key);
        // The comparison covers the length byte and the text; bytes behind them were never set.
        ASSERT_EQ(std::memcmp(plain, back, size_t(plain[0]) + 1), 0);
        uint8_t inPlace[256];
        std::memcpy(inPlace, plain, sizeof plain);
        // Source and result may be the same buffer. A routine that read a byte after overwriting
        // it would differ from the separate result here.
        ScramblePString(inPlace, inPlace, key);
        ASSERT_EQ(std::memcmp(inPlace, scrambled, size_t(plain[0]) + 1), 0);
        UnscramblePString(inPlace, inPlace, key);
        ASSERT_EQ(std::memcmp(inPlace, plain, size_t(plain[0]) + 1), 0);
    }
    // The stored form: the running byte from its fixed start.
    uint8_t s[256], out[256];
    Set(s, "ab");
    ScramblePString(s, out, 0);
    // With a key of 0 the running value is visible: the first byte is the start value XORed with
    // "a", and the second is that result XORed with "b". Stored texts depend on this start, so
    // changing it would make them unreadable.
    EXPECT_EQ(out[1], kScrambleStart ^ 'a');
    EXPECT_EQ(out[2], kScrambleStart ^ 'a' ^ 'b');
    s[0] = 0;
    ScramblePString(s, out, 1234);
    EXPECT_EQ(out[0], 0);
}

TEST_F(TextOperationsTest, LetterPairs) {
    uint8_t source[256], pairs[256], back[256];
    // 127 is the longest source that fits: a marker and two letters a byte make 1 + 254 = 255.
    for (int n : {0, 1, 60, 127}) {
        source[0] = uint8_t(n);
        // The product is cut to a byte, so the values spread over the range: 7 * 37 = 259 is
        // stored as 3.
        for (int i = 1; i <= n; ++i) source[i] = uint8_t(i * 37);
        ASSERT_TRUE(EncodeLetterPairs(source, pairs));
        EXPECT_EQ(pairs[0], 1 + 2 * n);
        EXPECT_EQ(pairs[1], 1);
        ASSERT_TRUE(DecodeLetterPairs(pairs, back, 127));
        EXPECT_EQ(std::memcmp(source, back, size_t(n) + 1), 0) << n;
    }
    Set(source, "\x12");
    EncodeLetterPairs(source, pairs);
    // Each half of a byte becomes a letter counted from A, the high half first: 0x12 gives 1 for B
    // and 2 for C. The literal is split because a hex escape would take B and C as further digits.
    EXPECT_EQ(Text(pairs),
              "\x01"
              "BC");
    source[0] = 128;  // would pass 255 characters
    EXPECT_FALSE(EncodeLetterPairs(source, pairs));
    // A refusal also empties the result, so a caller that ignores the answer gets no old text.
    EXPECT_EQ(pairs[0], 0);
    // Refused are a first byte other than 1 and letters that do not come in pairs, three or one
    // here.
    const char* refused[] = {
        "\x02"
        "AB",
        "\x01"
        "ABC",
        "\x01"
        "A"};
    for (const char* text : refused) {
        Set(source, text);
        EXPECT_FALSE(DecodeLetterPairs(source, back, 127)) << text + 1;
    }
    Set(source,
        "\x01"
        "ABCD");
    EXPECT_FALSE(DecodeLetterPairs(source, back, 1));  // two bytes, room for one
    EXPECT_TRUE(DecodeLetterPairs(source, back, 2));
}

TEST_F(TextOperationsTest, ByteSumsAndParameterTexts) {
    const uint8_t bytes[] = {1, 2, 0xFF};
    // 1 + 2 + 255 is 258: the sum is wider than a byte, and 0xFF counts as 255, not as -1.
    EXPECT_EQ(SumBytes(bytes, 3), 258u);
    EXPECT_EQ(SumBytes(bytes, 0), 0u);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 3);
    std::memcpy(GlobalLock(block), bytes, 3);
    // The sum takes the block's handle, not a pointer, so the test gives up its own lock first.
    GlobalUnlock(block);
    EXPECT_EQ(SumGlobalBytes(block, 3), 258u);
    GlobalFree(block);
    EXPECT_EQ(SumGlobalBytes(nullptr, 3), 0u);
    EXPECT_TRUE(EqualBytes(bytes, bytes, 0));
    EXPECT_TRUE(AlwaysTrue());

    uint8_t a[256], b[256];
    Set(a, "first");
    Set(b, "second");
    ParamText(a, nullptr, b, nullptr);
    uint8_t copy[256];
    // The texts are counted from zero, so 2 is the third argument. A null argument reads back as
    // empty, and so does 4, one past the last.
    GetParamTextCopy(2, copy);
    EXPECT_EQ(Text(copy), "second");
    GetParamTextCopy(1, copy);
    EXPECT_EQ(copy[0], 0);
    GetParamTextCopy(4, copy);
    EXPECT_EQ(copy[0], 0);
}

std::string Hex(const uint8_t* bytes, size_t n) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        // The bytes are unsigned, so both halves lie in 0 to 15 and index the digits directly.
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}
// Leaves out the length byte; the script can tell the length from the number of digits.
std::string Hex(const uint8_t* p) {
    return Hex(p + 1, p[0]);
}
std::string Hex(const std::string& s) {
    return Hex(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// Letter pairs, scrambling, mnemonics, comparison signs, numbers and line
// lists over random inputs, against text_utilities_check.py.
TEST_F(TextOperationsTest, AgreeWithAReferenceOverRandomInputs) {
    std::mt19937 random(86);
    // The length runs from 0 to the longest. A character repeated in the alphabet comes up more
    // often: in "&&&ab c" three of seven are ampersands.
    const auto randomText = [&](const std::string& alphabet, size_t longest) {
        std::string t(random() % (longest + 1), ' ');
        for (char& c : t) c = alphabet[random() % alphabet.size()];
        return t;
    };
    std::ostringstream out;
    uint8_t a[256], b[256];
    for (int round = 0; round < 5000; ++round) {
        // Lengths reach 139, so some texts pass the limit of 127 and the refusal is compared too.
        a[0] = uint8_t(random() % 140);
        for (int i = 1; i <= a[0]; ++i) a[i] = uint8_t(random());
        b[0] = 0;
        EncodeLetterPairs(a, b);
        // One row holds a letter for the routine, then inputs and results between tabs. Texts go
        // out in hex because tabs or returns in them would break up the rows.
        out << "P\t" << Hex(a) << '\t' << Hex(b) << '\n';
        const uint32_t key = uint32_t(random());
        ScramblePString(a, b, key);
        out << "S\t" << key << '\t' << Hex(a) << '\t' << Hex(b) << '\n';

        const bool keep = random() % 2;
        Set(a, randomText("&&&ab c", 40));
        // The routine works in place, so it gets a copy and the row can still show the input.
        std::memcpy(b, a, sizeof a);
        StripMnemonics(b, keep);
        out << "M\t" << keep << '\t' << Hex(a) << '\t' << Hex(b) << '\n';

        const bool quote = random() % 2, returns = random() % 2;
        const std::string formula = randomText("ab \"\r\xB2\xB3\xAD\x8A<", 60);
        Handle h = NewHandle(uint32_t(formula.size()));
        if (!formula.empty()) std::memcpy(*h, formula.data(), formula.size());
        int32_t length = int32_t(formula.size());
        FoldComparisonSigns(h, &length, quote, returns);
        out << "F\t" << quote << '\t' << returns << '\t' << Hex(formula) << '\t'
            << Hex(reinterpret_cast<const uint8_t*>(*h), size_t(length)) << '\n';
        DisposeHandle(h);

        Set(a, randomText("0123456789-x", 14));
        out << "L\t" << Hex(a) << '\t' << PStrToLong(a) << '\n';

        const std::string list = randomText("abAB\r\r", 16);
        h = NewHandle(uint32_t(list.size()));
        if (!list.empty()) std::memcpy(*h, list.data(), list.size());
        out << "C\t" << Hex(list) << '\t' << CountLines(h) << '\n';
        // The step runs from -2 to 2. The cast comes before the subtraction, since an unsigned
        // value would wrap below zero.
        const int32_t n = int32_t(random() % 5) - 2;
        // One start in eight is the end marker; the others reach 19, past the longest list of 16
        // bytes.
        int32_t position = random() % 8 == 0 ? kListEnd : int32_t(random() % 20);
        // GetListLine changes the position, so the start is kept for the row.
        const int32_t from = position;
        const bool ok = GetListLine(h, n, &position, b);
        // After a failed step the buffer still holds an earlier result, so an empty field is
        // written instead.
        out << "G\t" << Hex(list) << '\t' << n << '\t' << from << '\t' << ok << '\t'
            << (ok ? Hex(b) : "") << '\t' << position << '\n';
        Set(a, randomText("abAB", 2));
        int32_t number = 0;
        // This search removes the line it finds, so it comes after the counting and stepping that
        // need the whole list.
        const int32_t offset = FindListLine(a, h, &number, true);
        out << "Q\t" << Hex(list) << '\t' << Hex(a) << '\t' << offset << '\t' << number << '\t'
            << Hex(reinterpret_cast<const uint8_t*>(*h), GetHandleSize(h)) << '\n';
        DisposeHandle(h);
    }
    const ReferenceCheck check =
        RunReferenceCheck(QX_TEST_SCRIPTS "/text_utilities_check.py", out.str());
    EXPECT_EQ(check.status, 0) << check.output;
    // Eight rows a round over 5000 rounds make 40000. Asking for the count catches rows that got
    // lost, which the exit status alone might not show.
    EXPECT_NE(check.output.find("checked 40000, 0 differ"), std::string::npos) << check.output;
}

}  // namespace
