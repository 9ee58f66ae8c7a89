// The first run's sample database, made by AppMain in this process: its
// records as the window copies them as text against the repository's
// comma-separated file read by Python's csv module, an existing file never
// touched, and a failure at each step leaving no file behind.
#include "program/sample_database.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/exchange/record_text.h"
#include "app/files/documents.h"
#include "app/shell/application.h"
#include "app/support/call_log.h"
#include "app/support/memory_calls.h"
#include "program_fixture.h"
#include "win/files.h"

namespace {

bool SampleFileExists() {
    return GetFileAttributesA(program::kSamplePath) != INVALID_FILE_ATTRIBUTES;
}

bool OpenDialogWaited(const std::vector<std::string>& waited) {
    for (const std::string& w : waited)
        if (w.find("Open") != std::string::npos) return true;
    return false;
}

// The copied text and the repository's file given to the reference
// script; its first line ("ok" when every field agrees).
std::string CsvVerdict(const std::string& copied) {
    const std::string dump = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") +
                             "/sample_copy_" + std::to_string(getpid()) + ".txt";
    std::ofstream(dump, std::ios::binary) << copied;
    const std::string command =
        std::string("python3 " QX_TEST_SCRIPTS "/sample_records_check.py ") + QX_SAMPLE_RECORDS +
        " " + dump;
    FILE* p = popen(command.c_str(), "r");
    char line[512] = "";
    const bool read = p && std::fgets(line, sizeof line, p) != nullptr;
    if (p) pclose(p);
    std::remove(dump.c_str());
    return read ? std::string(line) : "python3 is needed";
}

class SampleDatabaseTest : public apptest::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        SetStartWithoutFiles(program::OpenSampleOnFirstRun);
    }
    // A start with no file named; what it printed.
    std::string RunWithoutFiles() {
        testing::internal::CaptureStdout();
        exitCode_ = Run();
        return testing::internal::GetCapturedStdout();
    }
    int exitCode_ = -1;
};

TEST_F(SampleDatabaseTest, AFirstRunMakesTheSampleAndOpensItInsteadOfTheOpenDialog) {
    std::string copied, state;
    user = [&](const plat::IdleState&) {
        DocumentRecord* d = OpenFileListHead();
        if (!d || !copied.empty()) return false;
        state = program::SampleStateLine(d);
        Handle text = nullptr;
        int32_t length = 0;
        EXPECT_EQ(CopyTableOrRowAsText(d, true, &text, &length), 0);
        if (text) {
            copied.assign(*text, size_t(length));
            DisposeHandle(text);
        }
        return false;
    };
    const std::string printed = RunWithoutFiles();
    EXPECT_EQ(exitCode_, 0);
    EXPECT_EQ(printed, "Contacts.QZ3: 25 records, Browse, form view\n");
    EXPECT_EQ(state, "Contacts.QZ3: 25 records, Browse, form view");
    EXPECT_FALSE(OpenDialogWaited(waited)) << "the sample stands in for the Open dialog";
    EXPECT_TRUE(SampleFileExists());
    EXPECT_EQ(CsvVerdict(copied), "ok\n") << copied;
}

TEST_F(SampleDatabaseTest, AnExistingFileIsNeverTouchedAndTheOpenDialogFollows) {
    CreateDirectoryA(program::kSampleFolder, nullptr);
    const std::string bytes = "not a database, but the user's";
    HANDLE f = CreateFileA(program::kSamplePath, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(f, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(f);

    EXPECT_EQ(RunWithoutFiles(), "");
    EXPECT_EQ(exitCode_, 0);
    EXPECT_TRUE(OpenDialogWaited(waited));
    char back[64] = "";
    DWORD read = 0;
    f = CreateFileA(program::kSamplePath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    ReadFile(f, back, sizeof back, &read, nullptr);
    CloseHandle(f);
    EXPECT_EQ(std::string(back, read), bytes);
}

// Each step of the making failed in turn: the half-made file and the
// folder the maker made are gone, and the start goes on to the Open
// dialog.
class SampleFailureTest : public SampleDatabaseTest,
                          public testing::WithParamInterface<const char*> {};

TEST_P(SampleFailureTest, AFailurePartWayLeavesNoFileAndOffersTheOpenDialog) {
    RefuseCall(GetParam());
    EXPECT_EQ(RunWithoutFiles(), "");
    EXPECT_EQ(exitCode_, 0);
    EXPECT_TRUE(OpenDialogWaited(waited));
    EXPECT_FALSE(SampleFileExists());
    EXPECT_EQ(GetFileAttributesA(program::kSampleFolder), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(OpenFileListHead(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Steps, SampleFailureTest,
                         testing::Values("MakeSampleFile", "DefineSampleFields", "AddSampleRecords",
                                         "VerifySampleFile"));

TEST(SampleCommaSeparated, QuotesCommasAndLineEnds) {
    using Rows = std::vector<std::vector<std::string>>;
    const struct {
        const char* text;
        Rows rows;
    } cases[] = {
        {"a,b\r\nc,d\n", {{"a", "b"}, {"c", "d"}}},
        {"a,\"b, \"\"c\"\"\"\nx,", {{"a", "b, \"c\""}, {"x", ""}}},
        {"\"\"\n\nlast", {{""}, {"last"}}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(program::ReadCommaSeparated(c.text), c.rows) << c.text;
}

}  // namespace
