// Recognising database files.
#include "app/exchange/file_formats.h"

#include <gtest/gtest.h>

#include <fstream>

#include "../../files/tests/loopback_support.h"

namespace {

class FileFormatTest : public apptest::AppTest {};

TEST_F(FileFormatTest, DatabaseFilesAloneAreRecognised) {
    loopbacktest::CreateDatabase(Spec("A.QZ3"));
    std::ofstream(host("TEXT.TXT")) << "Name\tCity\r\nAda\tLondon\r\n";

    struct Case {
        const char* name;
        OSType format;
    };
    for (const Case& c : {Case{"A.QZ3", kDatabaseFormat}, Case{"TEXT.TXT", 0}, Case{"NONE.QZ3", 0}}) {
        FileSpec spec = Spec(c.name);
        OSType format = 1;
        DetectFileFormat(&spec, &format);
        EXPECT_EQ(format, c.format) << c.name;
    }
}

}  // namespace
