// Opening and closing database files: versions, damaged and foreign files,
// the clean-close marker, passwords, the 50-file limit, remembered
// failures, quitting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/docwindow/document_state.h"
#include "app/files/close_files.h"
#include "app/files/open_files.h"
#include "app/files/open_notices.h"
#include "app/files/temp_folder.h"
#include "app/scripts/script_runner.h"
#include "app/slots/catalog_ids.h"
#include "app/support/errors.h"
#include "app_fixture.h"
#include "engine/key_path.h"
#include "loopback_support.h"
#include "win/files.h"

namespace {

using namespace catalog;
using Bytes = std::vector<char>;

std::vector<int16_t>& Reported() {
    static std::vector<int16_t> codes;
    return codes;
}

class OpenFilesTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        Reported().clear();
        SetErrorReportHookForTest([](int16_t code) { Reported().push_back(code); });
        ClearPerformedScripts();
    }
    void TearDown() override {
        SetErrorReportHookForTest(nullptr);
        while (DocumentRecord* d = OpenFileListHead()) CloseDocumentFile(d);
        AppTest::TearDown();
    }

    Bytes Read(const std::string& name) {
        std::ifstream in(host(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void Write(const std::string& name, const Bytes& bytes) {
        std::ofstream(host(name), std::ios::binary | std::ios::trunc)
            .write(bytes.data(), std::streamsize(bytes.size()));
    }
    // A database file with the values put at the top level, closed again.
    FileSpec Make(const std::string& name,
                  std::vector<std::pair<KeyPath, std::string>> values = {}) {
        FileSpec spec = Spec(name);
        FileRecord file{};
        slots::Slot s = slots::kNoSlot;
        NewSlot(&s);
        EXPECT_TRUE(CreateFileSlot(s, &spec, &file));
        for (const auto& [key, text] : values) {
            uint8_t value[256] = {uint8_t(text.size())};
            std::copy(text.begin(), text.end(), value + 1);
            SlotPut(s, key.data(), value);
        }
        CloseFileSlot(s);
        SlotFreeId(s);
        return spec;
    }
    DocumentRecord* Open(FileSpec spec, int16_t* error = nullptr) {
        return OpenFileFromSpec(&spec, nullptr, kOpenHidden, nullptr, error);
    }
    std::string Stored(slots::Slot slot, const KeyPath& key) {
        uint8_t value[256];
        return SlotGet(slot, key.data(), value)
                   ? std::string(reinterpret_cast<char*>(value + 1), value[0])
                   : "<none>";
    }
    // The scratch databases' folder.
    std::vector<std::string> ScratchListing() {
        std::string folder(FileSpecFolder(&ScratchFolderSpec()));
        if (folder.rfind("C:\\", 0) == 0) folder = folder.substr(3);
        std::vector<std::string> names;
        if (std::filesystem::exists(host(folder)))
            for (const auto& e : std::filesystem::directory_iterator(host(folder)))
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

const KeyPath kNewestOpener{top::kDocument, document::kNewestOpener};
const KeyPath kMadeBy{top::kDocument, document::kMadeBy};
const KeyPath kMarker{top::kDocument, document::kRecordCount};
const KeyPath kSettings{top::kDocument, document::kWindowState};

TEST(VersionKindTest, TheDigitBeforeTheFirstPointDecides) {
    const struct {
        const char* text;
        uint8_t kind;
    } cases[] = {
        {"Pro 1.0", kVersionFirst},         {"Pro 2.1", kVersionPrevious},
        {"Pro 3.0", kVersionCurrent},       {"Pro 3.0 - 4.0", kVersionCurrent},
        {"3.0", kVersionUnnamed},           {"Lite 3.0", kVersionOther},
        {"Pro 4.0", kVersionOther},         {"?.??", kVersionNone},
    };
    for (const auto& c : cases) {
        uint8_t text[256] = {uint8_t(std::strlen(c.text))};
        std::memcpy(text + 1, c.text, text[0]);
        EXPECT_EQ(VersionKind(text), c.kind) << c.text;
    }
}

TEST_F(OpenFilesTest, VersionsOpenOrAreRefusedAndAnOlderCurrentTextIsRaised) {
    const struct {
        const char* name;
        KeyPath key;
        const char* stored;
        int16_t error;
        const char* after;  // {2}{8} after the open and close
    } cases[] = {
        {"One.QZ3", kNewestOpener, "Pro 1.0", kVersionRefusedError, "Pro 1.0"},
        {"Two.QZ3", kMadeBy, "Pro 2.0", kVersionRefusedError, "<none>"},
        {"Three.QZ3", kMadeBy, "Pro 3.0", 0, "Pro 3.0 - 4.0"},
        {"Four.QZ3", kNewestOpener, "Pro 3.0 - 4.0", 0, "Pro 3.0 - 4.0"},
    };
    for (const auto& c : cases) {
        FileSpec spec = Make(c.name, {{c.key, c.stored}});
        const Bytes before = Read(c.name);
        Reported().clear();
        int16_t error = -99;
        DocumentRecord* d = Open(spec, &error);
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(d != nullptr, c.error == 0) << c.name;
        if (d) CloseDocumentFile(d);
        if (c.error != 0) {
            EXPECT_EQ(Reported(), std::vector<int16_t>{c.error}) << c.name;
            EXPECT_EQ(Read(c.name), before) << c.name << ": a refused file is not written";
        }
        slots::Slot s = slots::kNoSlot;
        NewSlot(&s);
        FileRecord file{};
        ASSERT_TRUE(OpenFileSlot(s, &spec, &file, 0, 1));
        EXPECT_EQ(Stored(s, kNewestOpener), c.after) << c.name;
        CloseFileSlot(s);
        SlotFreeId(s);
    }
}

TEST_F(OpenFilesTest, BadFilesAreReportedAndLeaveNothingBehind) {
    // A sound file closed cleanly, to be damaged in several ways.
    DocumentRecord* d = Open(Make("Sound.QZ3"));
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(CloseDocumentFile(d));
    const Bytes sound = Read("Sound.QZ3");
    ASSERT_GE(sound.size(), 4096u);
    Bytes overwritten = sound;
    std::fill(overwritten.begin() + 3072, overwritten.begin() + 4096, '\x5A');  // block 2
    Bytes random(sound.size());
    uint32_t seed = 12345;
    for (char& c : random) c = char((seed = seed * 1103515245 + 12345) >> 16);
    // A scratch database of this copy, marked as one.
    DocumentRecord holder{};
    uint8_t suffix = 0;
    slots::Slot scratch = slots::kNoSlot;
    const uint8_t stem[] = {5, 'S', 'c', 'r', 'a', 't'};
    ASSERT_EQ(CreateScratchFile(&holder, stem, &suffix, &scratch), 0);
    FileSpec scratchSpec = holder.scratchSpec;
    CloseFileSlot(scratch);
    SlotFreeId(scratch);

    const struct {
        const char* name;
        Bytes bytes;
        std::vector<int16_t> codes;
    } cases[] = {
        {"Half.QZ3", Bytes(sound.begin(), sound.begin() + long(sound.size() / 2)),
         {kNotDatabaseError, kFileDamagedError}},
        {"Block.QZ3", overwritten, {kFileDamagedError, kNotDatabaseError}},
        {"Random.QZ3", random, {kNotDatabaseError}},
        {"Empty.QZ3", {}, {kNotDatabaseError}},
    };
    const auto temp = ScratchListing();
    const slots::Slot highest = HighestSlotInUse();
    for (const auto& c : cases) {
        Write(c.name, c.bytes);
        for (int i = 0; i < 100; ++i) {
            Reported().clear();
            int16_t error = 0;
            EXPECT_EQ(Open(Spec(c.name), &error), nullptr) << c.name;
            ASSERT_EQ(Reported().size(), 1u) << c.name;
            EXPECT_NE(std::find(c.codes.begin(), c.codes.end(), Reported()[0]), c.codes.end())
                << c.name << " reported " << Reported()[0];
        }
        EXPECT_EQ(Read(c.name), c.bytes) << c.name << ": the file is left as it was";
    }
    for (int i = 0; i < 100; ++i) {
        Reported().clear();
        FileSpec spec = scratchSpec;
        EXPECT_EQ(OpenFileFromSpec(&spec, nullptr, kOpenHidden, nullptr, nullptr), nullptr);
        EXPECT_EQ(Reported(), std::vector<int16_t>{kScratchFileError});
    }
    EXPECT_EQ(OpenFileListHead(), nullptr);
    EXPECT_EQ(FindFreeFileSlot(), 1) << "every record free";
    EXPECT_EQ(HighestSlotInUse(), highest) << "no slot left allocated";
    EXPECT_EQ(ScratchListing(), temp) << "no scratch database left";
}

TEST_F(OpenFilesTest, AFileWithPasswordsIsRefusedUnchanged) {
    const KeyPath password{top::kPrivileges, privileges::kPasswords, privileges::kEntries, 1};
    FileSpec spec = Make("Secret.QZ3", {{password, "x"}});
    const Bytes before = Read("Secret.QZ3");
    int16_t error = 0;
    EXPECT_EQ(Open(spec, &error), nullptr);
    EXPECT_EQ(error, kPasswordRefusedError);
    EXPECT_EQ(Read("Secret.QZ3"), before);
}

TEST_F(OpenFilesTest, TheCleanCloseMarkerDecidesTheConsistencyCheck) {
    FileSpec spec = Make("Marked.QZ3");
    ClearOpenNoticeLog();
    DocumentRecord* d = Open(spec);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(OpenNoticeLog(), (std::vector<std::string>{"show 531", "close 531"}))
        << "a new file was never closed";
    EXPECT_EQ(Stored(d->workingFile, kMarker), "<none>") << "the open takes the marker away";
    // Opening it again finds the open file; nothing is shown or reported.
    DocumentRecord* again = Open(spec);
    EXPECT_EQ(again, d);
    EXPECT_TRUE(Reported().empty());
    ASSERT_TRUE(CloseDocumentFile(d));
    ClearOpenNoticeLog();
    d = Open(spec);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(OpenNoticeLog().empty()) << "closed cleanly: no check";
    EXPECT_EQ(d->fileRecordCount, 0) << "the marker's count";
    CloseDocumentFile(d);
}

TEST_F(OpenFilesTest, AReadOnlyFileGetsNeitherMarkerNorSettings) {
    // Opened and closed once: its script levels are made and its marker kept.
    FileSpec spec = Make("Locked.QZ3");
    ASSERT_TRUE(CloseDocumentFile(Open(spec)));
    ASSERT_TRUE(SetFileAttributesA("C:\\Locked.QZ3", FILE_ATTRIBUTE_READONLY));
    const Bytes before = Read("Locked.QZ3");
    int16_t error = 0;
    DocumentRecord* d = Open(spec, &error);
    ASSERT_NE(d, nullptr) << error;
    EXPECT_TRUE(d->readOnly);
    EXPECT_EQ(d->writableFile, d->scratchFile);
    ASSERT_TRUE(CloseDocumentFile(d));
    EXPECT_EQ(Read("Locked.QZ3"), before);
    SetFileAttributesA("C:\\Locked.QZ3", FILE_ATTRIBUTE_NORMAL);
}

TEST_F(OpenFilesTest, TheFiftyFirstFileIsReportedOnce) {
    std::vector<DocumentRecord*> open;
    for (int i = 0; i < kDocumentCount; ++i) {
        DocumentRecord* d = Open(Make("F" + std::to_string(i) + ".QZ3"));
        ASSERT_NE(d, nullptr) << i;
        open.push_back(d);
    }
    const slots::Slot highest = HighestSlotInUse();
    FileSpec last = Make("Last.QZ3");
    Reported().clear();
    int16_t error = 0;
    EXPECT_EQ(Open(last, &error), nullptr);
    EXPECT_EQ(error, kTooManyFilesError);
    EXPECT_EQ(Reported(), std::vector<int16_t>{kTooManyFilesError});
    EXPECT_EQ(HighestSlotInUse(), highest);
    CloseDocumentFile(open.back());
    EXPECT_NE(Open(last), nullptr) << "a record is free again";
}

TEST_F(OpenFilesTest, ARelatedFileNotFoundIsRememberedUntilItIsOpened) {
    DocumentRecord* asking = Open(Make("Main.QZ3"));
    ASSERT_NE(asking, nullptr);
    FileSpec missing = Spec("Later.QZ3");
    bool alreadyOpen = false;
    DocumentRecord* related = nullptr;
    const uint8_t flags = kOpenIsDatabase | kOpenRemember | kOpenQuiet;
    EXPECT_FALSE(OpenDatabaseFile(asking, &missing, kOpenHidden, &alreadyOpen, &related, flags));
    DocumentRecord* target = asking;
    ASSERT_TRUE(FindFileMapping(asking, FileSpecName(&missing), &target));
    EXPECT_EQ(target, nullptr) << "the failure is remembered";
    // The file appears, but the remembered failure answers.
    Make("Later.QZ3");
    EXPECT_FALSE(OpenDatabaseFile(asking, &missing, kOpenHidden, &alreadyOpen, &related, flags));
    // The user opens it: the failure is forgotten and the related open finds it.
    DocumentRecord* later = Open(Spec("Later.QZ3"));
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(OpenDatabaseFile(asking, &missing, kOpenHidden, &alreadyOpen, &related, flags));
    EXPECT_EQ(related, later);
    EXPECT_TRUE(alreadyOpen);
}

TEST_F(OpenFilesTest, AClosingScriptStopsTheQuitAndTheIdleStepFinishesIt) {
    // The second file names a closing script in its preferences.
    uint8_t prefs[54] = {53, 0, 0, 0};
    prefs[16] = 2, prefs[17] = 1, prefs[18] = 7;  // closing script key
    std::vector<DocumentRecord*> files;
    for (const char* name : {"A.QZ3", "B.QZ3", "C.QZ3"}) {
        FileSpec spec = Make(name);
        if (name[0] == 'B') {
            slots::Slot s = slots::kNoSlot;
            NewSlot(&s);
            FileRecord file{};
            ASSERT_TRUE(OpenFileSlot(s, &spec, &file, 0, 0));
            ASSERT_TRUE(SlotPutSized(s, KeyPath{top::kDocument, document::kPreferences}.data(),
                                     prefs));
            CloseFileSlot(s);
            SlotFreeId(s);
        }
        files.push_back(Open(spec));
        ASSERT_NE(files.back(), nullptr) << name;
    }
    // The open-file list runs newest first: C, then B, then A.
    QuitApplication();
    EXPECT_EQ(files[2]->workingFile, slots::kNoSlot) << "C closed";
    EXPECT_NE(files[1]->workingFile, slots::kNoSlot) << "B waits for its script";
    EXPECT_NE(files[0]->workingFile, slots::kNoSlot) << "A stays";
    EXPECT_EQ(PerformedScripts().size(), 1u);
    EXPECT_TRUE(PendingQuit());
    EXPECT_FALSE(Quitting());
    RunPendingQuit();
    EXPECT_EQ(OpenFileListHead(), nullptr);
    EXPECT_EQ(PerformedScripts().size(), 1u) << "the script runs once";
    EXPECT_FALSE(PendingQuit());
    EXPECT_TRUE(Quitting());
}

class OpenGuestTest : public loopbacktest::LoopbackTest {};

TEST_F(OpenGuestTest, AMultiUserFileIsHostedAndItsGuestsGetItsLevelsAndCounts) {
    ClearOpenNoticeLog();
    const uint32_t before = TickCount();
    DocumentRecord* host = HostFile("Shared.QZ3");
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->hosted);
    EXPECT_GE(TickCount() - before, kNoticeMinimumTicks) << "the notice stays 3 seconds";
    EXPECT_NE(std::find(OpenNoticeLog().begin(), OpenNoticeLog().end(), "show 600"),
              OpenNoticeLog().end());
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenGuest("Shared.QZ3", &guest), 0);
    EXPECT_EQ(guest->recordCount, host->fileRecordCount) << "request 23";
    EXPECT_TRUE(SlotKeyExists(guest->scratchFile, KeyPath{top::kDocument, document::kWindowState}.data()))
        << "{2} copied from the host";
    DocumentRecord* second = nullptr;
    HostFile("Other.QZ3");
    ASSERT_EQ(OpenGuest("Other.QZ3", &second), 0);
    EXPECT_EQ(SlotEntry(second->workingFile).connection, SlotEntry(guest->workingFile).connection)
        << "files of one host share its connection";
    CloseDocumentFile(guest);
    PollHostsNow();
    EXPECT_EQ(sharing::GuestConnectionCount(), 1) << "still used by the other guest file";
    CloseDocumentFile(second);
    PollHostsNow();
    EXPECT_EQ(sharing::GuestConnectionCount(), 0) << "the last guest file lets it go";
}

}  // namespace
