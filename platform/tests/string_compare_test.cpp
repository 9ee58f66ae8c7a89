#include "win/string_compare.h"

#include <gtest/gtest.h>

namespace {

TEST(StringCompare, LocaleOrder) {
    struct Case {
        const char* a;
        const char* b;
        int withCase;     // sign of lstrcmpA
        int withoutCase;  // sign of lstrcmpiA
    };
    const Case cases[] = {
        {"apple", "apple", 0, 0},
        {"apple", "APPLE", -1, 0},         // small before capital, equal without case
        {"Apple", "banana", -1, -1},       // letters first, case second
        {"apple", "Apples", -1, -1},       // a text that begins the other sorts first
        {"\xE9t\xE9", "ete", 1, 1},        // accents after the plain letter ("été")
        {"\xE9t\xE9", "f", -1, -1},        // ... but only on the second pass
        {"\xC9T\xC9", "\xE9t\xE9", 1, 0},  // "ÉTÉ" and "été"
        {"9", "a", -1, -1},                // digits before letters
        {"-", "0", -1, -1},                // other characters before digits
        {"10", "9", -1, -1},               // character by character
        {"\x8A", "\x9A", 1, 0},            // Š and š
        {"stra\xDF"
         "e",
         "strasse", -1, -1},  // ß counts as an s with an accent
        {"", "a", -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        auto sign = [](int v) { return (v > 0) - (v < 0); };
        EXPECT_EQ(sign(lstrcmpA(c.a, c.b)), c.withCase);
        EXPECT_EQ(sign(lstrcmpA(c.b, c.a)), -c.withCase);
        EXPECT_EQ(sign(lstrcmpiA(c.a, c.b)), c.withoutCase);
        EXPECT_EQ(sign(lstrcmpiA(c.b, c.a)), -c.withoutCase);
    }
    EXPECT_LT(lstrcmpA(nullptr, "a"), 0);
    EXPECT_EQ(lstrcmpiA(nullptr, nullptr), 0);
}

}  // namespace
