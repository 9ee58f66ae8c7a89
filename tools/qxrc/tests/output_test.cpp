// The directory qxrc emits and the dependency file.
#include "output.h"

#include "compile_helpers.h"

namespace qxrc::testing {
namespace {

// clang-format off
TEST(Output, DirectoryLayout) {
    auto s = Compile("3 STR_ { BYTE 9 }\n\"ab\" \"STR_\" { 1L }\n7 RCDATA { }\n");
    std::vector<uint8_t> dir = BuildDirectory(s.resources);
    // Entries: (10, 7), ("STR_", 3), ("STR_", "ab"); one copy of each name.
    std::vector<uint8_t> expected =
        Expect()
            .raw("QXRS").d(1).d(3).d(88)
            .d(10).d(7).d(72 - 16).d(0)
            .d(0x80000000 | 64).d(3).d(72 - 32).d(1)
            .d(0x80000000 | 64).d(0x80000000 | 69).d(80 - 48).d(4)
            .s("STR_").s("ab").zeros(72 - 72)  // names end at 72, which is aligned
            .b(9).zeros(7)
            .d(1).zeros(4);
    EXPECT_EQ(dir, expected);
}

TEST(Output, CppSourceExportsTheDirectoryThroughAFunction) {
    std::string src = CppSource({1, 2, 255}, "x.rc");
    EXPECT_NE(src.find("alignas(16) const unsigned char kDirectory[3] = {\n    1, 2, 255,\n};"),
              std::string::npos)
        << src;
    EXPECT_NE(src.find("extern \"C\" __attribute__((visibility(\"default\"))) const unsigned "
                       "char* qx_resource_directory() {\n    return kDirectory;\n}"),
              std::string::npos)
        << src;
}

TEST(Output, DepfileEscapesBlanks) {
    EXPECT_EQ(Depfile("out dir/r.cpp", {"a.rc", "my dir/b.h"}),
              "out\\ dir/r.cpp: \\\n  a.rc \\\n  my\\ dir/b.h\n");
}

// clang-format on

}  // namespace
}  // namespace qxrc::testing
