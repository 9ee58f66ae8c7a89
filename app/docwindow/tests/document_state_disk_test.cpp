// The document state a session leaves in a file, read from the bytes on
// disk by readers written apart: document_keys.py (the file's blocks and
// keys) and document_state_reader.py (the records' byte tables).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "app/docwindow/document_state.h"
#include "app/files/close_files.h"
#include "loopback_support.h"

namespace {

using namespace loopbacktest;

class DocumentStateDiskTest : public LoopbackTest {};

std::map<std::string, std::string> ReadFields(const std::string& file) {
    const std::string scripts = QX_TEST_SCRIPTS;
    const std::string command =
        "/usr/bin/python3 " + scripts + "/../../files/tests/document_keys.py '" + file +
        "' 2/6 2/4 2/24 2/252 | /usr/bin/python3 " + scripts + "/document_state_reader.py";
    std::map<std::string, std::string> fields;
    FILE* out = popen((command + " 2>&1").c_str(), "r");
    if (!out) return fields;
    char line[512];
    while (fgets(line, sizeof line, out)) {
        std::istringstream words(line);
        std::string name, value;
        words >> name >> value;
        fields[name] = value;
    }
    EXPECT_EQ(pclose(out), 0) << command;
    return fields;
}

// A session: the file opened, its window's settings changed (status area
// hidden, the lock bits set, grid and T-square moved, sorted), closed.
TEST_F(DocumentStateDiskTest, ASessionsWindowStateAndStatisticsReadBackFromTheBytes) {
    DocumentRecord* d = OpenNewDatabase(Spec("Session.QZ3"));
    ASSERT_NE(d, nullptr);
    const uint32_t key = d->fileKey;
    d->windowFlags &= ~kWindowFlagStatusArea;
    d->windowFlags |= kWindowFlagZoomLocked | kWindowFlagStatusLocked;
    d->gridSpacing = 12;
    d->tSquareH = 100;
    d->tSquareV = 200;
    d->sorted = 1;
    d->layoutSettings = 0x0304;
    const uint32_t flags = d->windowFlags;
    ASSERT_TRUE(CloseDocumentFile(d, false));

    const std::map<std::string, std::string> f = ReadFields(host("Session.QZ3"));
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", flags & window_state::kStoredMask);
    EXPECT_EQ(f.at("flags"), hex) << "the locks are not stored";
    EXPECT_EQ(f.at("flags").substr(6, 1), "0") << "status area hidden: bit 7 clear";
    EXPECT_EQ(f.at("sort"), "1");
    EXPECT_EQ(f.at("grid"), "12");
    EXPECT_EQ(f.at("tsquare"), "100,200");
    EXPECT_EQ(f.at("settings"), std::to_string(0x0304));
    EXPECT_EQ(f.at("rect_copy_same"), "1");
    EXPECT_EQ(f.at("record_count"), "0");
    EXPECT_EQ(f.at("options"), "0013");
    EXPECT_EQ(f.at("stat1"), "1") << "one single-user opening closed";
    EXPECT_EQ(f.at("stat8"), "1");
    EXPECT_EQ(f.at("stat11"), std::to_string(int32_t(key))) << "created when first opened";
    EXPECT_EQ(f.at("stat13"), std::to_string(0x7FFFFFFF));
    EXPECT_EQ(f.at("stat15"), std::to_string(RunningSystemVersion()));
}

}  // namespace
