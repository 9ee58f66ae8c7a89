// Opening and closing database files: versions, damaged and foreign files,
// the clean-close marker, passwords, the 50-file limit, remembered
// failures, quitting.
#include "app/files/open_files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/docwindow/document_state.h"
#include "app/files/access_privileges.h"
#include "app/files/close_files.h"
#include "app/files/file_flushes.h"
#include "app/files/open_notices.h"
#include "app/files/temp_folder.h"
#include "app/records/file_references.h"
#include "app/records/named_objects.h"
#include "app/scripts/script_runner.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/typed_slots.h"
#include "app/support/dialog_manager.h"
#include "app/support/errors.h"
#include "app_fixture.h"
#include "dialog_user.h"
#include "engine/key_path.h"
#include "loopback_support.h"
#include "plat/control.h"
#include "plat/ui_input.h"
#include "win/commdlg.h"
#include "win/files.h"
#include "win/input.h"
#include "win/volumes.h"

namespace {

using namespace catalog;
using Bytes = std::vector<char>;
using Bytes1 = std::vector<uint8_t>;

// The error hook and the tests share this one list. It is a static inside a function because the
// hook captures nothing and has to reach it by name. Tests clear it just before the step whose
// reports they check.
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
        responder.AnswerUnexpectedAlerts();
        ClearPerformedScripts();
    }
    void TearDown() override {
        // The hook comes off before the clean-up, so reports made while closing are not collected.
        // The loop then takes the list's head afresh on each pass, relying on a close to remove
        // it, and runs while the base fixture is still up.
        SetErrorReportHookForTest(nullptr);
        while (DocumentRecord* d = OpenFileListHead()) CloseDocumentFile(d);
        AppTest::TearDown();
    }

    // Reads the whole file as it is on disk, for byte comparisons before and after an open. A file
    // that cannot be opened gives an empty vector, the same as an empty file.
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
        return MakeAt(Spec(name), std::move(values));
    }
    // Builds the file through the slot calls and not through a document, so no clean-close marker
    // is written. Tests that need one open and close the file once more. The FileSpec is a copy,
    // lent to CreateFileSlot and then returned.
    FileSpec MakeAt(FileSpec spec, std::vector<std::pair<KeyPath, std::string>> values = {}) {
        FileRecord file{};
        slots::Slot s = slots::kNoSlot;
        NewSlot(&s);
        EXPECT_TRUE(CreateFileSlot(s, &spec, &file));
        // The empty passwords go in before the caller's values, so a test can add a password entry
        // of its own on top of them.
        GiveEmptyPasswords(s);
        for (const auto& [key, text] : values) {
            // One length byte and up to 255 characters: the text of a value must fit that.
            uint8_t value[256] = {uint8_t(text.size())};
            std::copy(text.begin(), text.end(), value + 1);
            SlotPut(s, key.data(), value);
        }
        CloseFileSlot(s);
        SlotFreeId(s);
        return spec;
    }
    // Takes the FileSpec by value, so whatever the open writes into it does not reach the caller,
    // and one FileSpec can serve several opens.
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
        // The drive prefix is cut off because host() is given paths relative to the test's C:
        // drive throughout these tests.
        if (folder.rfind("C:\\", 0) == 0) folder = folder.substr(3);
        std::vector<std::string> names;
        if (std::filesystem::exists(host(folder)))
            for (const auto& e : std::filesystem::directory_iterator(host(folder)))
                names.push_back(e.path().filename().string());
        // A directory iterator promises no order, and the callers compare two listings for
        // equality.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The independent reader used further down asks for three of these by number: 2/8 is the newest
// opener, 2/4 the marker and 2/6 the window settings.
const KeyPath kNewestOpener{top::kDocument, document::kNewestOpener};
const KeyPath kMadeBy{top::kDocument, document::kMadeBy};
const KeyPath kMarker{top::kDocument, document::kRecordCount};
const KeyPath kSettings{top::kDocument, document::kWindowState};

TEST(VersionKindTest, TheDigitBeforeTheFirstPointDecides) {
    const struct {
        const char* text;
        uint8_t kind;
    } cases[] = {
        {"Pro 1.0", kVersionFirst},   {"Pro 2.1", kVersionPrevious},
        {"Pro 3.0", kVersionCurrent}, {"Pro 3.0 - 4.0", kVersionCurrent},
        {"3.0", kVersionUnnamed},     {"Lite 3.0", kVersionOther},
        {"Pro 4.0", kVersionOther},   {"?.??", kVersionNone},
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
        // The previous generation is offered for conversion: declined here.
        {"Two.QZ3", kMadeBy, "Pro 2.0", kOpenCancelled, "<none>"},
        {"Three.QZ3", kMadeBy, "Pro 3.0", 0, "Pro 3.0 - 4.0"},
        {"Four.QZ3", kNewestOpener, "Pro 3.0 - 4.0", 0, "Pro 3.0 - 4.0"},
    };
    for (const auto& c : cases) {
        FileSpec spec = Make(c.name, {{c.key, c.stored}});
        const Bytes before = Read(c.name);
        Reported().clear();
        if (c.error == kOpenCancelled) responder.ExpectDialog(1511, {}, 2);
        // A value the open does not return, so a result of 0 proves that the error was written on
        // success too.
        int16_t error = -99;
        DocumentRecord* d = Open(spec, &error);
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(d != nullptr, c.error == 0) << c.name;
        if (d) CloseDocumentFile(d);
        if (c.error != 0) {
            // A conversion the user declines is no error and must not be reported, while a refused
            // version is reported once with its own code.
            const std::vector<int16_t> told =
                c.error == kOpenCancelled ? std::vector<int16_t>{} : std::vector<int16_t>{c.error};
            EXPECT_EQ(Reported(), told) << c.name;
            EXPECT_EQ(Read(c.name), before) << c.name << ": a refused file is not written";
        }
        slots::Slot s = slots::kNoSlot;
        // The stored text is read through a plain slot, because opening the document again could
        // itself raise the version and hide what the first open left.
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
    // The damage below overwrites bytes 3072 to 4095, so the file must have at least 4096.
    ASSERT_GE(sound.size(), 4096u);
    Bytes overwritten = sound;
    std::fill(overwritten.begin() + 3072, overwritten.begin() + 4096, '\x5A');  // block 2
    Bytes random(sound.size());
    uint32_t seed = 12345;
    // The fixed seed makes the same bytes on every run, so a failure can be repeated. The unsigned
    // arithmetic wraps at 32 bits, and bits 16 to 23 give the byte: the first step yields
    // 3554416254, or 0xD3DC167E, and so the byte 0xDC.
    for (char& c : random) c = char((seed = seed * 1103515245 + 12345) >> 16);
    // A scratch database of this copy, marked as one.
    DocumentRecord holder{};
    uint8_t suffix = 0;
    slots::Slot scratch = slots::kNoSlot;
    const uint8_t stem[] = {5, 'S', 'c', 'r', 'a', 't'};
    ASSERT_EQ(CreateScratchFile(&holder, stem, &suffix, &scratch), 0);
    // The FileSpec is kept and the slot closed and freed, so that what remains is just the marked
    // file on disk. The opens below must recognise it by its content.
    FileSpec scratchSpec = holder.scratchSpec;
    CloseFileSlot(scratch);
    SlotFreeId(scratch);

    const struct {
        const char* name;
        Bytes bytes;
        // Any one of the listed codes is accepted, but exactly one report must come per open. Half
        // a file or an overwritten block may be noticed either as damage or as no database at all.
        std::vector<int16_t> codes;
    } cases[] = {
        {"Half.QZ3",
         Bytes(sound.begin(), sound.begin() + long(sound.size() / 2)),
         {kNotDatabaseError, kFileDamagedError}},
        {"Block.QZ3", overwritten, {kFileDamagedError, kNotDatabaseError}},
        {"Random.QZ3", random, {kNotDatabaseError}},
        {"Empty.QZ3", {}, {kNotDatabaseError}},
    };
    // Both baselines are taken after the scratch file was made and its slot freed. That file is
    // thus in the listing before and after, and its slot does not raise the highest one.
    const auto temp = ScratchListing();
    const slots::Slot highest = HighestSlotInUse();
    for (const auto& c : cases) {
        Write(c.name, c.bytes);
        // A hundred failed opens are more than the document table holds. If a failure kept its
        // record, the table would fill up and the reported code would change to the one for too
        // many files.
        for (int i = 0; i < 100; ++i) {
            Reported().clear();
            int16_t error = 0;
            EXPECT_EQ(Open(Spec(c.name), &error), nullptr) << c.name;
            // An assertion, because the next check reads the first element.
            ASSERT_EQ(Reported().size(), 1u) << c.name;
            EXPECT_NE(std::find(c.codes.begin(), c.codes.end(), Reported()[0]), c.codes.end())
                << c.name << " reported " << Reported()[0];
        }
        EXPECT_EQ(Read(c.name), c.bytes) << c.name << ": the file is left as it was";
    }
    for (int i = 0; i < 100; ++i) {
        Reported().clear();
        // A fresh copy for each pass, since the open is given a pointer to the FileSpec and the
        // stored one must stay as it was.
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
    // Entry 1 of the password entries. The value "x" put there has no matching record, so the open
    // meets an inconsistent password list and refuses the file.
    const KeyPath password{top::kPrivileges, privileges::kPasswords, privileges::kEntries, 1};
    FileSpec spec = Make("Secret.QZ3", {{password, "x"}});
    const Bytes before = Read("Secret.QZ3");
    int16_t error = 0;
    // An entry without its record is damage, reported with the stop icon.
    responder.ExpectAlert(10000, 1);
    EXPECT_EQ(Open(spec, &error), nullptr);
    EXPECT_EQ(error, kPasswordRefusedError);
    EXPECT_EQ(Read("Secret.QZ3"), before);
    // Proves that the expected alert was really shown. The error code alone would not tell.
    responder.VerifyDone();
}

TEST_F(OpenFilesTest, TheCleanCloseMarkerDecidesTheConsistencyCheck) {
    FileSpec spec = Make("Marked.QZ3");
    // The log gathers notices across opens, so it is cleared right before the open whose notices
    // are checked, and again below once the clean close is done.
    ClearOpenNoticeLog();
    DocumentRecord* d = Open(spec);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(OpenNoticeLog(), (std::vector<std::string>{"show 531", "close 531"}))
        << "a new file was never closed";
    EXPECT_EQ(Stored(d->workingFile, kMarker), "<none>") << "the open takes the marker away";
    // Opening it again finds the open file; nothing is shown or reported.
    DocumentRecord* again = Open(spec);
    // The same record comes back, so the document has a single owner and the one close below ends
    // it.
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
    // This first round matters: the first open builds what the file lacks and the close writes the
    // marker. Without it, the comparison below would not start from a file that had settled.
    ASSERT_TRUE(CloseDocumentFile(Open(spec)));
    ASSERT_TRUE(SetFileAttributesA("C:\\Locked.QZ3", FILE_ATTRIBUTE_READONLY));
    const Bytes before = Read("Locked.QZ3");
    int16_t error = 0;
    DocumentRecord* d = Open(spec, &error);
    ASSERT_NE(d, nullptr) << error;
    EXPECT_TRUE(d->readOnly);
    // With the file locked, the slot for writes is the scratch file. Changes made while it is open
    // go there, which is how the bytes on disk stay the same through open and close.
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
    // Taken with the table full. Make uses a slot for the extra file but frees it again, so a
    // higher value after the failed open would mean that the open kept one.
    const slots::Slot highest = HighestSlotInUse();
    FileSpec last = Make("Last.QZ3");
    Reported().clear();
    int16_t error = 0;
    EXPECT_EQ(Open(last, &error), nullptr);
    EXPECT_EQ(error, kTooManyFilesError);
    EXPECT_EQ(Reported(), std::vector<int16_t>{kTooManyFilesError});
    EXPECT_EQ(HighestSlotInUse(), highest);
    // Closing one document is enough to let the refused file in, which shows that the refusal left
    // nothing behind for that file.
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
    // Starts as a document that is not null, so the null found below must have been written by the
    // lookup. The mapping exists and leads nowhere, which is the form a remembered failure takes.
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
    // A key in length-first form inside the preferences: two bytes long, then 1 and 7. Byte 0 of
    // the record is its length, 53, which with that byte fills the array of 54.
    prefs[16] = 2, prefs[17] = 1, prefs[18] = 7;  // closing script key
    std::vector<DocumentRecord*> files;
    for (const char* name : {"A.QZ3", "B.QZ3", "C.QZ3"}) {
        FileSpec spec = Make(name);
        if (name[0] == 'B') {
            slots::Slot s = slots::kNoSlot;
            NewSlot(&s);
            FileRecord file{};
            ASSERT_TRUE(OpenFileSlot(s, &spec, &file, 0, 0));
            ASSERT_TRUE(
                SlotPutSized(s, KeyPath{top::kDocument, document::kPreferences}.data(), prefs));
            // The preferences must be in the file before the document opens, so the slot is closed
            // and given back ahead of the Open below.
            CloseFileSlot(s);
            SlotFreeId(s);
        }
        files.push_back(Open(spec));
        ASSERT_NE(files.back(), nullptr) << name;
    }
    // The open-file list runs newest first: C, then B, then A.
    QuitApplication();
    // A closed document is known by its working file being kNoSlot. The record can still be read
    // through the old pointer after the close.
    EXPECT_EQ(files[2]->workingFile, slots::kNoSlot) << "C closed";
    EXPECT_NE(files[1]->workingFile, slots::kNoSlot) << "B waits for its script";
    EXPECT_NE(files[0]->workingFile, slots::kNoSlot) << "A stays";
    // One script has been started and the quit is pending, not under way. The quit stops at B, so
    // A, which comes after it in the list, is not touched.
    EXPECT_EQ(PerformedScripts().size(), 1u);
    EXPECT_TRUE(PendingQuit());
    EXPECT_FALSE(Quitting());
    // The second half of the quit. It goes on with B, whose script has had its turn, and must
    // close B and A without starting that script again, so the count stays at one.
    RunPendingQuit();
    EXPECT_EQ(OpenFileListHead(), nullptr);
    EXPECT_EQ(PerformedScripts().size(), 1u) << "the script runs once";
    EXPECT_FALSE(PendingQuit());
    EXPECT_TRUE(Quitting());
}

TEST_F(OpenFilesTest, AFileWithoutALayoutDirectoryGetsOneBuilt) {
    // Two layouts' levels: the first named and hidden from the menu, the
    // second neither; no directory and no order.
    FileSpec spec = Spec("Layouts.QZ3");
    {
        slots::Slot s = slots::kNoSlot, level = slots::kNoSlot;
        // One slot holds the file and the other the layout level being filled. The level slot is
        // used again for the second layout, and both ids are freed after the file is closed.
        NewSlot(&s);
        NewSlot(&level);
        FileRecord file{};
        ASSERT_TRUE(CreateFileSlot(s, &spec, &file));
        GiveEmptyPasswords(s);
        uint8_t setup[16] = {15};
        SlotCreateLevel(s, KeyPath{top::kLayouts, kind::kItems, Bytes1{0x81}}.data(), level);
        // The escape ends before the M because M is not a hexadecimal digit. A name starting with
        // A to F would be swallowed into the escape and give a wrong length byte.
        SlotPut(level, KeyPath{layout::kName}.data(), reinterpret_cast<const uint8_t*>("\x04Main"));
        // The flags word, after the length byte and an unused byte, in memory
        // order: 0x2000, hidden; the column width after it stays clear.
        setup[3] = 0x20;
        SlotPutWordsRectRecord(level, KeyPath{layout::kSetup}.data(), setup);
        SlotCreateLevel(s, KeyPath{top::kLayouts, kind::kItems, Bytes1{0x82}}.data(), level);
        setup[3] = 0;
        setup[5] = 0x20;  // a column width holding the same bit hides nothing
        SlotPutWordsRectRecord(level, KeyPath{layout::kSetup}.data(), setup);
        CloseFileSlot(s);
        SlotFreeId(s);
        SlotFreeId(level);
    }
    DocumentRecord* d = Open(spec);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->layoutCount, 2);
    const slots::Slot f = d->workingFile;
    // The directory entry of one layout, by its id byte and the part wanted. The same id is the
    // layout's key among the items, which is how the two are matched.
    const auto entry = [](uint8_t id, uint8_t key) {
        return KeyPath{top::kLayouts, kind::kNameIndex, Bytes1{id}, key};
    };
    uint8_t stamp[256] = {};
    ASSERT_TRUE(SlotGet(f, entry(0x81, layout_summary::kStamp).data(), stamp));
    // The first byte is the length, so the stamp itself is the three bytes 2, 0x3F and 0xFF.
    EXPECT_EQ(Bytes1(stamp, stamp + 4), (Bytes1{3, 2, 0x3F, 0xFF})) << "the stamp of a new layout";
    EXPECT_EQ(Stored(f, entry(0x81, layout_summary::kName)), "Main");
    EXPECT_EQ(Stored(f, entry(0x82, layout_summary::kName)), "Layout #");
    EXPECT_TRUE(SlotKeyExists(f, entry(0x81, layout_summary::kHidden).data()));
    EXPECT_FALSE(SlotKeyExists(f, entry(0x82, layout_summary::kHidden).data()));
    // The order, numbered from 1, names the layouts in key order.
    for (const auto& [number, id] : {std::pair{1, 0x81}, std::pair{2, 0x82}}) {
        uint8_t value[256] = {};
        ASSERT_TRUE(SlotGet(
            f, KeyPath{top::kLayouts, kind::kOrder, Bytes1{0, uint8_t(number)}}.data(), value));
        // The order is keyed by a two-byte number, 0 and 1 for the first layout. The value is two
        // bytes long, a 1 and then the id, so the first layout is stored as 02 01 81.
        EXPECT_EQ(Bytes1(value, value + 3), (Bytes1{2, 1, uint8_t(id)}));
    }
    ASSERT_TRUE(CloseDocumentFile(d));
    // Found again at the next open: counted, not rebuilt.
    d = Open(spec);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->layoutCount, 2);
}

TEST_F(OpenFilesTest, ARelatedFileTheUserLocatesRewritesTheStoredReference) {
    DocumentRecord* asking = Open(Make("Main.QZ3"));
    ASSERT_NE(asking, nullptr);
    // The file is made in a folder of its own, so that the name stays the same and just the folder
    // differs from what the reference says.
    std::filesystem::create_directories(host("Moved"));
    FileSpec moved = Spec("Rel.QZ3");
    SetFileSpecFolder(&moved, "C:\\Moved\\");
    MakeAt(moved);
    // The reference still names the file where it was.
    FileSpec spec = Spec("Rel.QZ3");
    uint8_t name[256] = {};
    AddFileReference(asking, &spec, name);
    ASSERT_NE(name[0], 0);
    // Copies the reference's name, length byte included, into the FileSpec. This ties the open to
    // the stored reference, and without it the open could not know which one to rewrite.
    std::copy_n(name, name[0] + 1, spec.bytes + file_spec::kRefKey);
    // The user is told the file is missing, then types the file's new
    // place into the Open dialog.
    int dialogs = 0;
    plat::SetIdleHook([&dialogs](const plat::IdleState& state) {
        // The program's own alert is answered first. An active window that is not a current dialog
        // is taken for the Open dialog, and just the first such step types the path; later ones
        // return false, so that nothing is typed twice.
        if (GetCurrentDialog()) return apptest::AnswerCurrentDialog(state);
        if (!state.active || dialogs++ > 0) return false;
        SetDlgItemTextA(state.active, edt1, "C:\\Moved\\Rel.QZ3");
        SetFocus(GetDlgItem(state.active, edt1));
        plat::PressKey(VK_RETURN);
        return true;
    });
    bool alreadyOpen = false;
    DocumentRecord* related = nullptr;
    const bool opened = OpenDatabaseFile(asking, &spec, kOpenHidden, &alreadyOpen, &related,
                                         kOpenLocate | kOpenIsDatabase);
    // The hook holds a reference to the local counter. It is removed before the assertions, since
    // a failed one would leave the function and the counter would be gone.
    plat::SetIdleHook({});
    ASSERT_TRUE(opened);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(Reported(), std::vector<int16_t>{kFileNotFoundError});
    ASSERT_NE(related, nullptr);
    EXPECT_EQ(FileSpecFolder(&spec), "C:\\Moved\\") << "the caller's spec follows";
    EXPECT_TRUE(std::equal(name, name + name[0] + 1, spec.bytes + file_spec::kRefKey))
        << "and keeps its reference name";
    FileSpec resolved{};
    ASSERT_TRUE(ResolveFileReference(asking, objects::kFileReference, name, &resolved, false, false,
                                     false));
    EXPECT_EQ(FileSpecFolder(&resolved), "C:\\Moved\\") << "the stored reference is rewritten";
}

// What the independent reader (document_keys.py) finds in a file: its
// SHA-256 and, per path asked for, the value in hex, "key", "level" or
// "none".
struct DiskKeys {
    std::string sha256;
    // A path the reader did not print comes back as an empty string when looked up. It then
    // differs from "none", so a reader that failed cannot pass for a missing key.
    std::map<std::string, std::string> values;
};

// A separate process reads the file, so it sees what has reached the disk and nothing that this
// program still holds in memory. Callers flush or close first.
DiskKeys ReadOnDisk(const std::string& file, const std::vector<std::string>& paths) {
    std::string command = "/usr/bin/python3 " QX_TEST_SCRIPTS "/document_keys.py '" + file + "'";
    for (const std::string& p : paths) command += " " + p;
    DiskKeys keys;
    // Error output is joined to the normal output, so both are read to the end here. The first
    // word of a line becomes the key and the second its value; anything after that is dropped.
    FILE* out = popen((command + " 2>&1").c_str(), "r");
    if (!out) return keys;
    char line[1024];
    while (fgets(line, sizeof line, out)) {
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        if (first == "sha256")
            keys.sha256 = second;
        else
            keys.values[first] = second;
    }
    // A reader that failed ends with a status other than zero, which fails the test and shows the
    // command that was run.
    EXPECT_EQ(pclose(out), 0) << command;
    return keys;
}

std::string Hex(const std::string& text) {
    std::string hex;
    char two[3];
    // The loop variable must be unsigned. A negative char would be widened to eight digits, such
    // as ffffff81, and the three-byte buffer would keep "ff" in place of "81". As an example,
    // "kept" gives 6b657074.
    for (const unsigned char c : text) {
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    return hex;
}

TEST_F(OpenFilesTest, AnIndependentReaderFindsWhatEachStepLeavesOnDisk) {
    // Two records, and the version text of a file to be raised.
    const FileSpec spec = Make("Steps.QZ3", {{kMadeBy, "Pro 3.0"},
                                             {KeyPath{top::kAllRecords, Bytes1{0x81}}, ""},
                                             {KeyPath{top::kAllRecords, Bytes1{0x82}}, ""}});
    const std::vector<std::string> paths = {"2/4", "2/6", "2/8"};
    // Opened (and its changes flushed): the marker is gone, the version raised.
    DocumentRecord* d = Open(spec);
    ASSERT_NE(d, nullptr);
    // Without the flush the reader would be looking at the file as it was before the open's
    // changes were written.
    FlushAllFiles();
    DiskKeys keys = ReadOnDisk(host("Steps.QZ3"), paths);
    EXPECT_EQ(keys.values["2/4"], "none");
    EXPECT_EQ(keys.values["2/8"], Hex("Pro 3.0 - 4.0"));
    // Closed cleanly: the record count after an unused byte, and the
    // window's placement as the program reads it.
    ASSERT_TRUE(CloseDocumentFile(d));
    keys = ReadOnDisk(host("Steps.QZ3"), paths);
    // Five bytes in hex: 00 and then the count 00000002, high byte first. The two come from the
    // two record keys made above, whose values are empty.
    EXPECT_EQ(keys.values["2/4"], "0000000002");
    slots::Slot s = slots::kNoSlot;
    NewSlot(&s);
    FileRecord file{};
    FileSpec copy = spec;
    ASSERT_TRUE(OpenFileSlot(s, &copy, &file, 0, 1));
    uint8_t settings[256] = {};
    ASSERT_TRUE(SlotGet(s, kSettings.data(), settings));
    CloseFileSlot(s);
    SlotFreeId(s);
    EXPECT_EQ(settings[0], 33);
    // The reader prints the value without its length byte, so the comparison starts at the second
    // byte and takes the 33 that the first one announces.
    EXPECT_EQ(keys.values["2/6"], Hex(std::string(reinterpret_cast<char*>(settings + 1), 33)));
    // A file whose password is refused is left byte for byte as it was.
    const KeyPath password{top::kPrivileges, privileges::kPasswords, privileges::kEntries, 1};
    const FileSpec secret = Make("Secret.QZ3", {{password, "x"}});
    const std::string before = ReadOnDisk(host("Secret.QZ3"), {}).sha256;
    // A SHA-256 is 64 hexadecimal digits. The check matters because a failed reader gives an empty
    // string twice, and those would compare equal.
    ASSERT_EQ(before.size(), 64u);
    responder.ExpectAlert(10000, 1);
    EXPECT_EQ(Open(secret), nullptr);
    EXPECT_EQ(ReadOnDisk(host("Secret.QZ3"), {}).sha256, before);
}

TEST_F(OpenFilesTest, AFileWhoseHolderWasKilledIsCheckedAtTheNextOpen) {
    const FileSpec spec = Make("Held.QZ3");
    // The file must have its marker at the start. Otherwise the check at the last open could be
    // due to a file that was not closed cleanly in the first place.
    ASSERT_TRUE(CloseDocumentFile(Open(spec)));  // closed cleanly: it has its marker
    const std::vector<std::string> childKeys = {"70", "71", "72"};
    // Two pipes: through the first the child says that it has flushed, and the second keeps it
    // waiting. Nothing is written to the second one.
    int ready[2], hold[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(hold), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The holder: opens the file, writes and flushes its keys, says so,
        // and holds the file until it is killed.
        close(ready[0]);
        // The child drops its copy of the writing end. While it held one, its own read below could
        // not see the end of the pipe, and it would wait forever if the parent died.
        close(hold[1]);
        char done = '0';
        FileSpec copy = spec;
        if (DocumentRecord* d = OpenFileFromSpec(&copy, nullptr, kOpenHidden, nullptr, nullptr)) {
            for (const std::string& key : childKeys) {
                const uint8_t value[] = {4, 'k', 'e', 'p', 't'};
                SlotPut(d->workingFile, KeyPath{uint8_t(std::stoi(key))}.data(), value);
            }
            FlushAllFiles();
            done = '1';
        }
        // Leaves by _exit, here and below, so that the child does not run the exit handlers and
        // the rest of the tests that it inherited from the parent.
        if (write(ready[1], &done, 1) != 1) _exit(1);
        char c;
        while (read(hold[0], &c, 1) > 0) {
        }
        _exit(0);
    }
    // The parent drops its copy of the writing end. If the child dies before it reports, the read
    // below then returns 0 instead of blocking.
    close(ready[1]);
    close(hold[0]);
    char done = 0;
    const ssize_t got = read(ready[0], &done, 1);
    // This signal cannot be caught, so the holder gets no chance to close the file. The kill comes
    // before the waiting pipe is closed, as closing that first could let the child exit by itself.
    kill(child, SIGKILL);
    int status = 0;
    // The child is collected and the pipes are closed before the first assertion, so a failure
    // does not leave a process holding the file.
    waitpid(child, &status, 0);
    close(ready[0]);
    close(hold[1]);
    ASSERT_EQ(got, 1);
    ASSERT_EQ(done, '1') << "the holder opened and flushed";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    std::vector<std::string> paths = childKeys;
    paths.push_back("2/4");
    DiskKeys keys = ReadOnDisk(host("Held.QZ3"), paths);
    for (const std::string& key : childKeys) EXPECT_EQ(keys.values[key], Hex("kept")) << key;
    // The marker goes at open, not at close. That is what lets the next open notice a holder that
    // ended without closing.
    EXPECT_EQ(keys.values["2/4"], "none") << "the holder's open took the marker away";
    ClearOpenNoticeLog();
    DocumentRecord* d = Open(spec);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(OpenNoticeLog(), (std::vector<std::string>{"show 531", "close 531"}));
    for (const std::string& key : childKeys)
        EXPECT_EQ(Stored(d->workingFile, KeyPath{uint8_t(std::stoi(key))}), "kept") << key;
}

// The document services with a hook run while a document is set up, where
// an open reaches the files it relates to.
class SetUpHook final : public DocumentServices {
  public:
    // The inner services are borrowed and must outlive this object. Apart from the layout step,
    // the calls go straight through with their arguments and results unchanged.
    SetUpHook(DocumentServices* inner, std::function<void(DocumentRecord*)> hook)
        : inner_(inner), hook_(std::move(hook)) {}
    bool CreateDocumentWindow(const FileSpec* s, DocumentRecord* d, uint8_t m) override {
        return inner_->CreateDocumentWindow(s, d, m);
    }
    void DestroyDocumentWindow(DocumentRecord* d) override { inner_->DestroyDocumentWindow(d); }
    bool ShowDocumentWindow(DocumentRecord* d, uint8_t m) override {
        return inner_->ShowDocumentWindow(d, m);
    }
    void PlaceDocumentWindow(DocumentRecord* d, const DocumentOptions& o, uint8_t m) override {
        inner_->PlaceDocumentWindow(d, o, m);
    }
    bool LeaveWindowMode(DocumentRecord* d) override { return inner_->LeaveWindowMode(d); }
    void RestoreWindowMode(DocumentRecord* d) override { inner_->RestoreWindowMode(d); }
    void ReleaseWindowState(DocumentRecord* d) override { inner_->ReleaseWindowState(d); }
    void ReadDocumentOptions(DocumentRecord* d, DocumentOptions* o) override {
        inner_->ReadDocumentOptions(d, o);
    }
    uint32_t StoredWindowFlags(slots::Slot s) override { return inner_->StoredWindowFlags(s); }
    uint32_t DocumentCreationTime(slots::Slot s) override {
        return inner_->DocumentCreationTime(s);
    }
    void StoreClosingState(DocumentRecord* d, bool clean) override {
        inner_->StoreClosingState(d, clean);
    }
    int16_t PerformScript(DocumentRecord* d, const uint8_t* k) override {
        return inner_->PerformScript(d, k);
    }
    bool ScriptRunning() override { return inner_->ScriptRunning(); }
    bool ScriptPaused() override { return inner_->ScriptPaused(); }
    void HaltScript() override { inner_->HaltScript(); }
    void ReleaseScripts(DocumentRecord* d) override { inner_->ReleaseScripts(d); }
    void LoadScriptMenu(DocumentRecord* d) override { inner_->LoadScriptMenu(d); }
    bool SetUpLayouts(DocumentRecord* d) override {
        // The inner step runs first, so the hook sees a document whose layouts are set up. The
        // result is kept aside and returned whatever the hook did.
        const bool ok = inner_->SetUpLayouts(d);
        hook_(d);
        return ok;
    }
    void SendPluginEvent(int16_t e, DocumentRecord* d) override { inner_->SendPluginEvent(e, d); }
    DocumentRecord* ImportForeignFile(FileSpec* s) override { return inner_->ImportForeignFile(s); }

  private:
    DocumentServices* inner_;
    std::function<void(DocumentRecord*)> hook_;
};

TEST_F(OpenFilesTest, TheFileLimitIsReportedOncePerBatchOfOpens) {
    // Leaves a single record free, so that Main itself opens and the first file it relates to is
    // already one too many.
    for (int i = 0; i < kDocumentCount - 1; ++i)
        ASSERT_NE(Open(Make("F" + std::to_string(i) + ".QZ3")), nullptr) << i;
    const FileSpec main = Make("Main.QZ3");
    const std::vector<FileSpec> related = {Make("R1.QZ3"), Make("R2.QZ3"), Make("R3.QZ3")};
    // Main takes the last record; the files it relates to find none.
    int relatedOpened = 0;
    // The current services are fetched before the hook is installed. Fetched afterwards, they
    // would be the hook itself and its calls would never end.
    SetUpHook hook(&DocumentLayer(), [&](DocumentRecord* d) {
        for (FileSpec spec : related) {
            bool alreadyOpen = false;
            DocumentRecord* r = nullptr;
            // Adds 1 for a successful open and 0 for a failed one, so the total of 0 checked below
            // covers the three related files.
            relatedOpened +=
                OpenDatabaseFile(d, &spec, kOpenHidden, &alreadyOpen, &r, kOpenIsDatabase);
        }
    });
    DocumentServices* inner = InstallDocumentServices(&hook);
    DocumentRecord* d = Open(main);
    // The earlier services return before the first assertion, since the hook is a local object and
    // must not stay installed after the test ends.
    InstallDocumentServices(inner);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(relatedOpened, 0);
    EXPECT_EQ(Reported(), std::vector<int16_t>{kTooManyFilesError}) << "once for the batch";
    // The next open the user starts is a batch of its own.
    Reported().clear();
    // Main still holds the last record, so this open fails for the same reason. It is reported
    // because it starts outside any other open.
    EXPECT_EQ(Open(related[0]), nullptr);
    EXPECT_EQ(Reported(), std::vector<int16_t>{kTooManyFilesError});
}

class OpenGuestTest : public loopbacktest::LoopbackTest {};

TEST_F(OpenGuestTest, HostingAFileOnANetworkVolumeAsksFirst) {
    std::filesystem::create_directories(host("Net"));
    plat::MapDrive('N', host("Net"));
    // The folder is an ordinary one on the host. Marking its drive as remote is what makes the
    // program treat the file as being on a network volume.
    plat::SetDriveKind('N', DRIVE_REMOTE);
    FileSpec spec = Spec("Remote.QZ3");
    SetFileSpecFolder(&spec, "N:\\");
    loopbacktest::CreateMultiUserDatabase(spec);
    const auto bytes = [this] {
        std::ifstream in(host("Net/Remote.QZ3"), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    };
    const Bytes before = bytes();
    // The declined case has to come first: an accepted open may write to the file, and the
    // comparison with the first snapshot would then mean nothing.
    const struct {
        uint8_t mode;
        int16_t button;  // 0: not asked
        int16_t error;
    } cases[] = {
        {kOpenShown, 2, kOpenCancelled},
        {kOpenHidden, 0, 0},  // a related file opened for another: nobody to ask
        {kOpenShownToo, 1, 0},
    };
    for (const auto& c : cases) {
        if (c.button) responder.ExpectAlert(1125, c.button);
        FileSpec copy = spec;
        int16_t error = -99;
        DocumentRecord* d = OpenFileFromSpec(&copy, nullptr, c.mode, nullptr, &error);
        EXPECT_EQ(error, c.error) << int(c.mode);
        // Checked inside the loop, so that an alert that failed to appear is charged to its own
        // case and is not left waiting for the next one.
        responder.VerifyDone();
        if (c.error != 0) {
            EXPECT_EQ(bytes(), before) << "declined: the file is left as it was";
        }
        // The document is closed before the next case. Still open, it would be found and returned,
        // and the question would not arise.
        if (d) CloseDocumentFile(d);
    }
}

TEST_F(OpenGuestTest, AMultiUserFileIsHostedAndItsGuestsGetItsLevelsAndCounts) {
    ClearOpenNoticeLog();
    const uint32_t before = TickCount();
    DocumentRecord* host = HostFile("Shared.QZ3");
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->hosted);
    // The ticks are unsigned, so the difference is right even if the counter wraps between the two
    // readings.
    EXPECT_GE(TickCount() - before, kNoticeMinimumTicks) << "the notice stays 3 seconds";
    EXPECT_NE(std::find(OpenNoticeLog().begin(), OpenNoticeLog().end(), "show 600"),
              OpenNoticeLog().end());
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenGuest("Shared.QZ3", &guest), 0);
    EXPECT_EQ(guest->recordCount, host->fileRecordCount) << "request 23";
    EXPECT_TRUE(
        SlotKeyExists(guest->scratchFile, KeyPath{top::kDocument, document::kWindowState}.data()))
        << "{2} copied from the host";
    DocumentRecord* second = nullptr;
    HostFile("Other.QZ3");
    ASSERT_EQ(OpenGuest("Other.QZ3", &second), 0);
    // The second file is opened while the first guest is still connected, which is the condition
    // for sharing. The closes below depend on it: one leaves the connection in use and the other
    // ends it.
    EXPECT_EQ(SlotEntry(second->workingFile).connection, SlotEntry(guest->workingFile).connection)
        << "files of one host share its connection";
    CloseDocumentFile(guest);
    // The hosts are polled before the count is read, so that a connection given up by the close
    // has had its chance to go. A count of 1 here therefore means it was kept and was not merely
    // waiting to be dropped.
    PollHostsNow();
    EXPECT_EQ(sharing::GuestConnectionCount(), 1) << "still used by the other guest file";
    CloseDocumentFile(second);
    PollHostsNow();
    EXPECT_EQ(sharing::GuestConnectionCount(), 0) << "the last guest file lets it go";
}

}  // namespace
