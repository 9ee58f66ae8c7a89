// Length-prefixed strings as values: the checked view, the builders of a
// fixed capacity, and writing text into a caller's buffer.
#include "toolbox/pascal_string.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "toolbox/strings.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Copies the bytes into a vector, which compares by content, length byte included.
Bytes Of(std::span<const unsigned char> s) {
    return Bytes(s.begin(), s.end());
}

// Each buffer is exactly as long as given (on the heap, where the address
// checker sees a read past it).
TEST(PascalStrings, AViewIsTakenOnlyWhereItsLengthFits) {
    // A string needs its length plus one byte: length 4 with three characters behind it is
    // refused, while length 1 with two behind it is accepted and ends after the first. No text in
    // the row means no view.
    struct Case {
        const char* name;
        Bytes buffer;
        std::optional<std::string> text;
    } const cases[] = {
        {"a string", {3, 'a', 'b', 'c'}, "abc"},
        {"bytes after it are not its own", {1, 'a', 'b'}, "a"},
        {"the empty string", {0}, ""},
        {"a length past the buffer", {4, 'a', 'b', 'c'}, std::nullopt},
        {"no length byte", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        // For the empty row this is a zero-length array with a non-null address, so the size has
        // to be checked before the length byte is read.
        const auto buffer = std::make_unique<unsigned char[]>(c.buffer.size());
        std::copy(c.buffer.begin(), c.buffer.end(), buffer.get());
        const auto view = PStringView::Of({buffer.get(), c.buffer.size()});
        ASSERT_EQ(view.has_value(), c.text.has_value()) << c.name;
        if (view) {
            EXPECT_EQ(view->view(), *c.text) << c.name;
            EXPECT_EQ(view->size(), c.text->size()) << c.name;
            EXPECT_EQ(view->data(), buffer.get()) << c.name << ": read where it lies";
        }
    }
    // A default view has no buffer behind it given here, yet must read as the empty string.
    EXPECT_EQ(PStringView().view(), "");
}

TEST(PascalStrings, BuildersCutAtTheirCapacity) {
    const std::string long300(300, 'x');
    PString<3> three("ab");
    EXPECT_TRUE(three.Append("c"));
    // False reports that text was cut, not that the call was refused: the full string keeps "abc",
    // and Assign below still stores the first three characters of "wxyz".
    EXPECT_FALSE(three.Append("d")) << "full";
    EXPECT_EQ(Of(three.pstr().bytes()), (Bytes{3, 'a', 'b', 'c'}));
    EXPECT_FALSE(three.Assign("wxyz"));
    EXPECT_EQ(three.view(), "wxy");

    PString255 s(long300);
    EXPECT_EQ(s.size(), 255u);
    EXPECT_EQ(sizeof s, sizeof(Str255)) << "a Str255 and nothing more";
    EXPECT_EQ(PString31(std::string(40, 'n')).size(), 31u);
    // Going from a larger capacity to a smaller one cuts the same way, 255 characters down to 63.
    EXPECT_EQ(PString63(PStringView::At(s.data())).view(), std::string(63, 'x'));

    // The toolbox's own calls take it.
    EXPECT_TRUE(EqualString(PString255("Apple").data(), PString31("APPLE").data(), false, true));
}

TEST(PascalStrings, TextIsWrittenIntoTheBufferItFits) {
    struct Case {
        const char* name;
        size_t room;
        std::string text;
        Bytes written;
    } const cases[] = {
        {"fits", 5, "abc", {3, 'a', 'b', 'c', '-'}},
        {"cut to the buffer", 3, "abc", {2, 'a', 'b'}},
        {"only the length byte", 1, "abc", {0}},
        {"no room at all", 0, "abc", {}},
    };
    // The room includes the length byte, so 3 bytes take two characters. In the first row the '-'
    // after the text must survive, and with no room even the length byte may not be written, so
    // the answer is 0.
    for (const Case& c : cases) {
        Bytes out(c.room, '-');
        EXPECT_EQ(SetPString(out, c.text), c.written.empty() ? 0 : c.written[0]) << c.name;
        EXPECT_EQ(out, c.written) << c.name;
    }
    Str255 big;
    EXPECT_EQ(SetPString(big, std::string(300, 'y')), 255u) << "a length byte counts to 255";
    EXPECT_EQ(PStringView::At(big).view(), std::string(255, 'y'));
}

}  // namespace
