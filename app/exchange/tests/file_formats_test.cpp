// Recognising database files.
#include "app/exchange/file_formats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "app/exchange/separators.h"
#include "loopback_support.h"

namespace {

// Checks that a database file is recognised while a tab-separated text file and a missing file are
// not, and that the separator set read from the resource library holds the expected bytes.
class FileFormatTest : public apptest::AppTest {};

TEST_F(FileFormatTest, DatabaseFilesAloneAreRecognised) {
    loopbacktest::CreateDatabase(Spec("A.QZ3"));
    std::ofstream(host("TEXT.TXT")) << "Name\tCity\r\nAda\tLondon\r\n";

    struct Case {
        const char* name;
        OSType format;
    };
    for (const Case& c :
         {Case{"A.QZ3", kDatabaseFormat}, Case{"TEXT.TXT", 0}, Case{"NONE.QZ3", 0}}) {
        FileSpec spec = Spec(c.name);
        // Starting at 1 proves that DetectFileFormat itself writes the 0 expected for the last two
        // cases.
        OSType format = 1;
        DetectFileFormat(&spec, &format);
        EXPECT_EQ(format, c.format) << c.name;
    }
}

}  // namespace

namespace {

TEST_F(FileFormatTest, SeparatorsComeFromTheResourceLibrary) {
    // No expected byte is 0, so a member left unfilled fails the comparison.
    SeparatorSet set{0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(SeparatorsResource(&set));
    const uint8_t expected[] = {0x0D, 0x09, 0x0B, 0x1D, ',', '"', ','};
    // Gathered by member name, so the order of the struct's members does not matter.
    const uint8_t got[] = {set.record, set.field, set.lineBreak, set.repetition,
                           set.comma,  set.quote, set.list};
    EXPECT_EQ(0, std::memcmp(got, expected, sizeof expected));
}

}  // namespace
