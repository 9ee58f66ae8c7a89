// FileSpec records, scratch names and the scratch databases of open files.
#include "app/files/documents.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "app/files/close_files.h"
#include "app/files/open_files.h"
#include "app_fixture.h"
#include "loopback_support.h"
#include "win/files.h"
#include "win/handles.h"

namespace {

class DocumentsTest : public apptest::AppTest {
  protected:
    static std::string Name(const uint8_t* p) { return std::string(p + 1, p + 1 + p[0]); }
    // Runs a plain name through MakeScratchFileName, which takes and returns counted strings. The
    // suffix is passed by address, hence the local copy. The name must fit in 255 characters.
    static std::string Scratch(const std::string& fileName, char suffix = '-') {
        uint8_t name[256] = {uint8_t(fileName.size())};
        std::memcpy(name + 1, fileName.data(), fileName.size());
        uint8_t out[256];
        uint8_t s = uint8_t(suffix);
        MakeScratchFileName(name, out, &s, false);
        return Name(out);
    }
};

TEST_F(DocumentsTest, FileSpecsSplitCompareAndCopy) {
    FileSpec a{};
    MakeFileSpec("C:\\DATA\\Sales.QZ3", &a);
    EXPECT_EQ(Name(FileSpecName(&a)), "Sales.QZ3");
    // The folder keeps its closing backslash, so folder and name can simply be joined to give the
    // path again.
    EXPECT_EQ(FileSpecFolder(&a), "C:\\DATA\\");
    FileSpec bare{};
    MakeFileSpec("Sales.QZ3", &bare);
    EXPECT_EQ(Name(FileSpecName(&bare)), "Sales.QZ3");
    EXPECT_EQ(FileSpecFolder(&bare), "");
    FileSpec none{};
    MakeFileSpec("", &none);
    EXPECT_EQ(FileSpecKind(&none), kFileSpecNone);

    FileSpec upper{};
    MakeFileSpec("c:\\data\\SALES.qz3", &upper);
    EXPECT_TRUE(SameFileSpec(&a, &upper));
    // An empty spec names no file, so it does not even match itself.
    EXPECT_FALSE(SameFileSpec(&none, &none));
    FileSpec hostA = a, hostB = a;
    SetFileSpecKind(&hostA, kFileSpecHost);
    SetFileSpecKind(&hostB, kFileSpecHost);
    // Only the address bytes are changed, so the comparisons below differ in nothing but the host.
    // An address that is not set matches any host by name, while two different ones do not match.
    hostB.bytes[file_spec::kAddress + 1] = 7;  // another host
    FileSpec hostC = hostB;
    hostC.bytes[file_spec::kAddress + 1] = 9;  // a third host
    EXPECT_FALSE(SameFileSpec(&a, &hostA));
    EXPECT_TRUE(SameFileSpec(&hostA, &hostB)) << "no address: matched by name";
    EXPECT_FALSE(SameFileSpec(&hostB, &hostC)) << "same name on two hosts";

    FileSpec moved = bare;
    CopyFileSpec(&a, &moved);
    EXPECT_EQ(Name(FileSpecName(&moved)), "Sales.QZ3") << "the name stays";
    EXPECT_EQ(FileSpecFolder(&moved), "C:\\DATA\\");
    char path[261];
    // The result is the length of the path: 8 characters of folder and 9 of name make 17.
    EXPECT_EQ(GetFileSpecPath(&moved, path), 17);
    EXPECT_STREQ(path, "C:\\DATA\\Sales.QZ3");
    // For a file on a host the path is the name alone, although the spec still carries the folder
    // it was copied with.
    GetFileSpecPath(&hostA, path);
    EXPECT_STREQ(path, "Sales.QZ3");
}

// The eight characters include the suffix, so at most seven come from the file name: "Sales
// Archive" gives "Sales_A" and then "-". Spaces become underscores, the extension is dropped, and
// a name that is only an extension leaves just the suffix.
TEST_F(DocumentsTest, ScratchNamesKeepEightCharactersAndTheSuffix) {
    const struct {
        const char* file;
        const char* scratch;
    } cases[] = {
        {"Contacts.QZ3", "Contact-.TMP"},
        {"My File.QZ3", "My_File-.TMP"},
        {"Sales Archive.QZ3", "Sales_A-.TMP"},
        {".QZ3", "-.TMP"},
        {"Ab", "Ab-.TMP"},
    };
    for (const auto& c : cases) EXPECT_EQ(Scratch(c.file), c.scratch) << c.file;
    EXPECT_EQ(Scratch("Sales.QZ3", 'Q'), "SalesQ.TMP");
}

TEST_F(DocumentsTest, ScratchDatabasesNeverReplaceAFile) {
    const std::string folder(FileSpecFolder(&ScratchFolderSpec()));
    ASSERT_FALSE(folder.empty());
    // Another program's file that happens to have the first scratch name.
    const char kForeign[] = "not a database";
    {
        // CREATE_NEW fails if the file exists, so a leftover from an earlier run stops the test
        // here and is not mistaken for the foreign file.
        HANDLE h = CreateFileA((folder + "Sales-.TMP").c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        // The size includes the terminating zero, 15 bytes in all, which lets the text be compared
        // as a string when it is read back.
        WriteFile(h, kForeign, sizeof kForeign, &written, nullptr);
        CloseHandle(h);
    }
    FileSpec spec = Spec("Sales.QZ3");
    loopbacktest::CreateDatabase(spec);
    DocumentRecord* d = nullptr;
    bool alreadyOpen = true;
    ASSERT_EQ(OpenDocument(&d, nullptr, &spec, kOpenHidden, nullptr, kOpenIsDatabase, &alreadyOpen,
                           nullptr),
              0);
    EXPECT_FALSE(alreadyOpen);
    // "Sales-.TMP" is taken by the foreign file, so the next suffix, '0', is used, and the record
    // remembers it.
    EXPECT_EQ(Name(FileSpecName(&d->scratchSpec)), "Sales0.TMP");
    EXPECT_EQ(d->scratchSuffix, '0');
    EXPECT_EQ(d->perUserFile, d->workingFile) << "no networking module";
    DocumentRecord* again = nullptr;
    ASSERT_EQ(OpenDocument(&again, nullptr, &spec, kOpenHidden, nullptr, kOpenIsDatabase,
                           &alreadyOpen, nullptr),
              0);
    // Opening the same spec again returns the existing record and makes no second scratch
    // database.
    EXPECT_EQ(again, d);
    EXPECT_TRUE(alreadyOpen);

    char buffer[32] = {};
    // The buffer is larger than the 15 bytes written, so a file that had grown would show in the
    // count as well as one that had been overwritten.
    HANDLE h = CreateFileA((folder + "Sales-.TMP").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD read = 0;
    ReadFile(h, buffer, sizeof buffer, &read, nullptr);
    CloseHandle(h);
    EXPECT_EQ(read, sizeof kForeign);
    EXPECT_STREQ(buffer, kForeign);

    CloseDocumentFile(d);
    // One close empties the list although the file was opened twice, because both opens share one
    // record.
    EXPECT_EQ(OpenFileListHead(), nullptr);
    EXPECT_EQ(GetFileAttributesA((folder + "Sales0.TMP").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the scratch database goes with the file";
}

}  // namespace

// The five slot bytes lead the record in a fixed order (the plug-in
// call-backs and the free mark read them by position): the file's own slot,
// its settings slot, the scratch slot, the working slot, the private slot.
TEST(DocumentRecordTest, SlotBytesLeadTheRecordInTheirOrder) {
    DocumentRecord d;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&d);
    EXPECT_EQ(bytes[0], 0x80) << "a new record is free";
    d.workingFile = 1;
    d.databaseFile = 2;
    d.scratchFile = 3;
    d.perUserFile = 4;
    d.writableFile = 5;
    // Each field was given its expected position plus one, so two fields that changed places would
    // show as wrong values at both positions.
    for (uint8_t i = 0; i < 5; ++i) EXPECT_EQ(bytes[i], i + 1) << "slot byte " << int(i);
}
