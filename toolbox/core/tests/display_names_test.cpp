/*
 * Checks how a path is shortened for display and how its ampersands are doubled. Both routines
 * edit the caller's buffer in place and return it, which the tests verify along with the text.
 * Display prepares such a buffer for GetDisplayName, while DoubleUpAmpersands is called directly
 * with texts around its size limit.
 */
#include "toolbox/display_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Display(const std::string& path, int16_t max, const char* base, bool keep) {
    // The buffer starts zeroed and strncpy leaves the last byte alone, so even a cut path is
    // terminated.
    char buffer[256] = {};
    std::strncpy(buffer, path.c_str(), sizeof buffer - 1);
    const int16_t baseLength = base ? static_cast<int16_t>(std::strlen(base)) : 0;
    EXPECT_EQ(GetDisplayName(buffer, max, base, baseLength, keep), buffer);
    return buffer;
}

TEST(DisplayNames, ShortenedRelativeAndDoubled) {
    struct Case {
        const char* name;
        std::string path;
        int16_t max;
        const char* base;
        bool keep;
        std::string shown;
    } const cases[] = {
        {"in the base folder", "C:\\Data\\Invoices.qz3", 255, "c:\\DATA\\", false, "Invoices.qz3"},
        {"base of another length", "C:\\Data\\Invoices.qz3", 255, "C:\\Dat", false,
         "C:\\Data\\Invoices.qz3"},
        {"fits", "C:\\One\\Two\\File.qz3", 19, "D:\\", false, "C:\\One\\Two\\File.qz3"},
        {"leading folders dropped", "C:\\One\\Two\\Three\\Four\\File.qz3", 25, nullptr, false,
         "C:\\One\\...\\Four\\File.qz3"},
        {"every folder dropped", "C:\\One\\Two\\Three\\Four\\File.qz3", 20, nullptr, false,
         "C:\\One\\...\\File.qz3"},
        {"only the title fits", "C:\\One\\Two\\Three\\Four\\File.qz3", 18, nullptr, false,
         "File.qz3"},
        {"network path", "\\\\srv\\share\\alpha\\beta\\File.qz3", 24, nullptr, false,
         "\\\\srv\\share\\...\\File.qz3"},
        {"title too long, kept", "C:\\One\\Two\\File.qz3", 5, nullptr, true, "File.qz3"},
        {"title too long, path stays", "C:\\One\\Two\\File.qz3", 5, nullptr, false,
         "C:\\One\\Two\\File.qz3"},
        {"ampersands", "C:\\R&D\\A&B.qz3", 255, nullptr, false, "C:\\R&&D\\A&&B.qz3"},
        {"ampersand in the base folder", "C:\\R&D\\A&B.qz3", 255, "C:\\R&D\\", false, "A&&B.qz3"},
    };
    // The limit is inclusive: "C:\One\Two\File.qz3" has 19 characters and fits in 19. With a limit
    // of 25, keeping "Four\" gives 24 characters, but "Three\" would add 6 more. The base folder
    // matches without regard to case, and before ampersands are doubled.
    for (const auto& c : cases)
        EXPECT_EQ(Display(c.path, c.max, c.base, c.keep), c.shown) << c.name;
}

TEST(DisplayNames, DoubledTextNeverPassesTheBuffer) {
    struct Case {
        std::string text, doubled;
    } const cases[] = {
        {"a&b", "a&&b"},
        {"&", "&&"},
        {std::string(253, 'x') + "&more", std::string(253, 'x') + "&&"},  // 255
        {std::string(254, 'x') + "&", std::string(254, 'x')},
        {std::string(255, '&'), std::string(254, '&')},
        {std::string(255, 'y'), std::string(254, 'y')},
    };
    // The result holds at most 255 characters, and an ampersand is never left as half a pair.
    // After 253 letters "&&" just fits, after 254 it is dropped. 255 plain letters come back as
    // 254, which agrees with asking for two free places before each character.
    for (const auto& c : cases) {
        char buffer[300] = {};  // the text may be longer than the result can be
        std::memcpy(buffer, c.text.data(), c.text.size());
        EXPECT_EQ(DoubleUpAmpersands(buffer), buffer);
        EXPECT_EQ(std::string(buffer), c.doubled) << c.text.size();
    }
}

}  // namespace
