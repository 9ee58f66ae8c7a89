#include "qxtest/sandbox.h"

#include <cstdlib>
#include <filesystem>

#include "plat/control.h"

namespace qxtest {

void Sandbox::SetUp() {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "qxtest-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    plat::ResetForTest(root_);
    plat::UseTestClock(kTestEpochMillis, 0, 0);
}

void Sandbox::TearDown() {
    plat::ResetFileFaults();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

std::string Sandbox::host(const std::string& relativeToC) const {
    std::string out = root_;
    out += '/';
    for (char c : relativeToC) out += (c == '\\') ? '/' : c;
    return out;
}

}  // namespace qxtest
