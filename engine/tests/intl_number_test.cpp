// Number text: parsing, formatting and index keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/intl.h"
#include "intl_test_support.h"

namespace {

using intltest::Bytes;
using intltest::P;
using intltest::S;

// `normalized` is the record's own spelling, whatever the format: '-' for a negative however
// typed, '.' for the decimal point, and no separators or needless zeros, so "0.50" becomes ".5".
struct ParseCase {
    std::string text;
    std::string normalized;
    uint8_t state;
};

NRec Parse(const std::string& text, const IntlFormatRec& f) {
    NRec n{};
    Intl_NumStrToNRec(P(text).data(), &n, &f);
    return n;
}

TEST(IntlNumber, ParsesTypedText) {
    // Unclean text still yields the digits found in it: "12 34" gives 1234, and "(12" is negative
    // though left open. A leading NUL makes the state invalid, yet the digits after it are kept.
    // The NUL texts pass their length, as a plain literal would end at the NUL, and "\0" stands
    // apart from "12" because joined they would read as the octal escape \012.
    const std::vector<ParseCase> cases = {
        {"", "", kNumEmpty},
        {"  ", "", kNumUnclean},
        {"(12)", "-12", kNumParenthesized},
        {"(12", "-12", kNumUnclean},
        {"1,234.50", "1234.5", kNumValid},
        {"1.", "1", kNumUnclean},
        {"Yes", "1", kNumUnclean},
        {"no", "0", kNumUnclean},
        {"0.50", ".5", kNumValid},
        {"2.0", "2", kNumValid},
        {"-0.5", "-.5", kNumValid},
        {"007", "7", kNumValid},
        {"0", "0", kNumValid},
        {"000.000", "0", kNumValid},
        {"-0", "0", kNumValid},
        {"(0)", "0", kNumValid},
        {"  42  ", "42", kNumValid},
        {"- 5", "-5", kNumValid},
        {"1,2,3", "123", kNumValid},
        {".5", ".5", kNumValid},
        {"12 34", "1234", kNumUnclean},
        {"5-", "5", kNumUnclean},
        {"1)", "1", kNumUnclean},
        {",5", "5", kNumUnclean},
        {"12,", "12", kNumUnclean},
        {"1.2.3", "1.23", kNumUnclean},
        {"-", "", kNumUnclean},
        {"(", "", kNumUnclean},
        {"abc", "", kNumUnclean},
        {"T5", "5", kNumUnclean},
        {std::string("\0", 1), "", kNumInvalid},
        {std::string("\0"
                     "12",
                     3),
         "12", kNumInvalid},
    };
    const IntlFormatRec f = intltest::English();
    for (const ParseCase& c : cases) {
        SCOPED_TRACE("text '" + c.text + "'");
        const NRec n = Parse(c.text, f);
        EXPECT_EQ(S(n.text), c.normalized);
        EXPECT_EQ(n.state, c.state);
    }
}

TEST(IntlNumber, FollowsTheFormatsSeparatorsAndLetters) {
    const IntlFormatRec f = intltest::Continental();
    NRec n = Parse("1 234,5", f);
    EXPECT_EQ(S(n.text), "1234.5");
    EXPECT_EQ(n.state, kNumValid);
    n = Parse("J", f);
    EXPECT_EQ(S(n.text), "1");
    n = Parse("Y", f);
    EXPECT_EQ(S(n.text), "");
    EXPECT_EQ(n.state, kNumUnclean);

    // An older record without the letter fields reads the English letters.
    IntlFormatRec old = f;
    // The copy still holds J and W among its true letters; the shorter length alone must keep the
    // parser from using them.
    old.length = 37;
    n = Parse("Y", old);
    EXPECT_EQ(S(n.text), "1");
    n = Parse("f", old);
    EXPECT_EQ(S(n.text), "0");
}

TEST(IntlNumber, KeepsAtMost120Characters) {
    const IntlFormatRec f = intltest::English();
    const NRec n = Parse(std::string(150, '7'), f);
    EXPECT_EQ(S(n.text), std::string(120, '7'));
    EXPECT_EQ(n.state, kNumValid);

    // The cut falls after 120 written characters; what follows is not read.
    const NRec cut = Parse("-" + std::string(119, '1') + "x", f);
    // The sign counts towards the limit: '-' and 119 ones fill it, so the x, which would make the
    // text unclean, is not reached.
    EXPECT_EQ(cut.text[0], 120);
    EXPECT_EQ(cut.state, kNumValid);
}

TEST(IntlNumber, Formats) {
    struct Case {
        std::string text;
        uint8_t state;
        std::string english;
        std::string continental;
    };
    // The state outranks the text: an invalid record shows "?" even with digits in it, and a
    // parenthesized one trades its '-' for parentheses.
    const std::vector<Case> cases = {
        {"", kNumEmpty, "", ""},
        {"12", kNumInvalid, "?", "?"},
        {"-12", kNumParenthesized, "(12)", "(12)"},
        {"-1234.5", kNumValid, "-1234.5", "-1234,5"},
        {"1234567", kNumValid, "1234567", "1234567"},
        {"7", kNumUnclean, "7", "7"},
    };
    const IntlFormatRec en = intltest::English();
    const IntlFormatRec co = intltest::Continental();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        NRec n{};
        std::memcpy(n.text, P(c.text).data(), c.text.size() + 1);
        n.state = c.state;
        unsigned char out[256];
        Intl_NRecToNumStr(&n, out, &en);
        EXPECT_EQ(S(out), c.english);
        Intl_NRecToNumStr(&n, out, &co);
        EXPECT_EQ(S(out), c.continental);

        // Written over the record itself, and over buffers starting just
        // before it or inside its text.
        for (int shift : {0, -3, 1, 5}) {
            SCOPED_TRACE(shift);
            unsigned char area[8 + sizeof(NRec) + 256];
            // The record is copied in afresh for each shift, since the previous output overwrote
            // it. The 8 bytes before it leave room for the shift of -3.
            std::memcpy(area + 8, &n, sizeof n);
            unsigned char* over = area + 8 + shift;
            Intl_NRecToNumStr(reinterpret_cast<const NRec*>(area + 8), over, &en);
            EXPECT_EQ(S(over), c.english);
        }
    }
}

TEST(IntlNumber, ParenthesesRoundTrip) {
    const IntlFormatRec f = intltest::English();
    const NRec n = Parse("(12.50)", f);
    unsigned char out[256];
    Intl_NRecToNumStr(&n, out, &f);
    EXPECT_EQ(S(out), "(12.5)");
}

std::vector<unsigned char> KeyOf(const std::string& text) {
    const IntlFormatRec f = intltest::English();
    const NRec n = Parse(text, f);
    unsigned char key[256];
    Intl_NRecToIndex(&n, key);
    return Bytes(key);
}

TEST(IntlNumber, KeyBytes) {
    using V = std::vector<unsigned char>;
    // The first byte is 0x80 plus the number of integer digits; each digit then takes half a byte,
    // stored one higher, so 1234 gives 84 23 45. An odd count is padded with a zero half. A
    // negative number has every byte inverted: 1 is 81 20, so -1 is 7E DF. When its digits fill
    // whole bytes, FF follows, as in -1.5.
    EXPECT_EQ(KeyOf("5"), (V{0x81, 0x60}));
    EXPECT_EQ(KeyOf("0.005"), (V{0x80, 0x11, 0x60}));
    EXPECT_EQ(KeyOf("-1"), (V{0x7E, 0xDF}));
    EXPECT_EQ(KeyOf("-1.5"), (V{0x7E, 0xD9, 0xFF}));
    EXPECT_EQ(KeyOf("0"), (V{0x80}));
    EXPECT_EQ(KeyOf("1234"), (V{0x84, 0x23, 0x45}));
    EXPECT_EQ(KeyOf(""), V{});
    EXPECT_EQ(KeyOf("x7"), (V{0x81, 0x80}));  // unclean: keyed by its digits
    EXPECT_EQ(KeyOf(std::string("\0", 1)), (V{0x00, 0x01}));

    NRec tooLong{};
    tooLong.text[0] = 121;
    std::memset(tooLong.text + 1, '1', 121);
    unsigned char key[256];
    Intl_NRecToIndex(&tooLong, key);
    EXPECT_EQ(Bytes(key), (V{0x00, 0x01}));
}

TEST(IntlNumber, KeysOrderAsTheValues) {
    // Neighbours are enough, as the order is transitive. The pair -1.15 and -1.1 depends on the
    // closing FF: their keys are 7E DD 9F and 7E DD FF, and without the FF the second would be a
    // prefix of the first and sort before it.
    const std::vector<std::string> ascending = {"-1.5",  "-1.15", "-1.1", "-1", "-0.5", "0",
                                                "0.005", "0.5",   "5",    "10", "100"};
    for (size_t i = 1; i < ascending.size(); ++i)
        EXPECT_LT(KeyOf(ascending[i - 1]), KeyOf(ascending[i]))
            << ascending[i - 1] << " < " << ascending[i];
    // The invalid key sorts below even the longest negative, whose 120 integer digits give a first
    // byte of F8, inverted to 07.
    EXPECT_LT((std::vector<unsigned char>{0x00, 0x01}), KeyOf("-" + std::string(120, '9')));
}

TEST(IntlNumber, KeysDecodeToTheNormalizedText) {
    const IntlFormatRec f = intltest::English();
    // These must be spelled as the parser normalizes them (".5", not "0.5"), because the decoded
    // text is compared with the input.
    for (const std::string text : {"-1.5", "-1.15", "-1", "-.5", "0", ".005", ".5", "5", "10",
                                   "100", "-1234.5678", "98765432109876543210"}) {
        SCOPED_TRACE(text);
        const NRec n = Parse(text, f);
        unsigned char key[256];
        Intl_NRecToIndex(&n, key);
        NRec back{};
        Intl_IndexToNRec(key, &back);
        EXPECT_EQ(S(back.text), text);
        EXPECT_EQ(back.state, kNumValid);
    }

    NRec back{};
    Intl_IndexToNRec(P(std::string("\0\1", 2)).data(), &back);
    EXPECT_EQ(back.state, kNumInvalid);
    EXPECT_EQ(back.text[0], 0);
    // The empty key is an empty value's; there is no byte to read a sign from.
    Intl_IndexToNRec(P("").data(), &back);
    EXPECT_EQ(back.state, kNumEmpty);
    EXPECT_EQ(back.text[0], 0);
}

TEST(IntlNumber, LongestKeyDecodesWithinTheText) {
    // 255 key bytes of digit pairs would give about 510 characters.
    unsigned char key[256];
    // One integer digit, then 254 bytes that each decode to "11". The text has to stop at 255
    // characters, the most its length byte can count.
    key[0] = 255;
    key[1] = 0x81;
    std::memset(key + 2, 0x22, 254);
    NRec back{};
    Intl_IndexToNRec(key, &back);
    EXPECT_EQ(back.text[0], 255);
}

}  // namespace
