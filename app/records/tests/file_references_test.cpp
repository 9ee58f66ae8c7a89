// File references: the forms stored for a referred file, and resolving them
// after the files moved, under another name spelling, or not at all.
#include "app/records/file_references.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/files/documents.h"
#include "app/records/named_objects.h"
#include "app/slots/typed_slots.h"
#include "app/support/memory_calls.h"
#include "plat/control.h"
#include "slot_test_support.h"
#include "toolbox/intl_text.h"
#include "win/volumes.h"

namespace {

namespace fs = std::filesystem;
using Name = std::array<uint8_t, objects::kNameRoom>;

// Reads the length from the first byte, so names with zero bytes or without a terminator come
// through whole.
std::string Text(const uint8_t* pascal) {
    return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
}

// The path need not lead to an existing file; several tests build specs for files that are missing
// or are created later.
FileSpec PathSpec(const std::string& path) {
    FileSpec s{};
    MakeFileSpec(path.c_str(), &s);
    return s;
}

std::string PathOf(const FileSpec& s) {
    char path[300];
    GetFileSpecPath(&s, path);
    return path;
}

// Works on a document record filled in by hand, with a real slot file behind it. References are
// stored in that file and resolved against doc_.spec, so reopening the document at another path is
// how the tests move the referring file.
class FileReferenceTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        OIULoadTextTables();
        // Must be set before Open, which finds the host folder through HostOf and this root.
        c_ = plat::CRoot();
        Open("C:\\DATA\\MAIN.QZ3");
    }
    void TearDown() override {
        Close();
        AppTest::TearDown();
    }
    void Open(const std::string& path) {
        fs::create_directories(HostOf(path).parent_path());
        // The spec goes in first because both slot calls take it from the document. An existing
        // file is opened rather than created, which keeps the references stored before a move.
        doc_.spec = PathSpec(path);
        const slots::Slot slot = slottest::New();
        if (fs::exists(HostOf(path)))
            ASSERT_TRUE(OpenFileSlot(slot, &doc_.spec, &doc_.openInfo, 0, 0));
        else
            ASSERT_TRUE(CreateFileSlot(slot, &doc_.spec, &doc_.openInfo));
        // One slot plays all four parts, so a reference written through one of them is found
        // through the others.
        doc_.workingFile = doc_.databaseFile = doc_.perUserFile = doc_.writableFile = slot;
    }
    void Close() {
        // A test may close the document itself, and TearDown closes again. Marking the slot as
        // gone makes the second call do nothing.
        if (doc_.workingFile == slots::kNoSlot) return;
        CloseFileSlot(doc_.workingFile);
        SlotFreeId(doc_.workingFile);
        doc_.workingFile = slots::kNoSlot;
    }
    // The Linux path of a C: or D: path (D: maps to <root>/d).
    fs::path HostOf(const std::string& winPath) const {
        // Drops the drive, colon and backslash, so the path must be absolute: "D:\DATA\X" leaves
        // "DATA\X", which becomes DATA/X below the folder for D:. Other drive letters land below
        // the C: root.
        std::string rest = winPath.substr(3);
        for (char& ch : rest)
            if (ch == '\\') ch = '/';
        return fs::path(winPath[0] == 'D' ? root() + "/d" : c_) / rest;
    }
    void Touch(const std::string& winPath) {
        fs::create_directories(HostOf(winPath).parent_path());
        std::ofstream(HostOf(winPath)) << "data";
    }
    // The name is made by AddFileReference. It starts out empty, so a caller can tell that nothing
    // was stored.
    Name Add(const std::string& path) {
        Name name{};
        const FileSpec target = PathSpec(path);
        AddFileReference(&doc_, &target, name.data());
        return name;
    }
    // The type is taken as an array of five chars, four letters and the terminator, so a literal
    // of another length doesn't compile.
    std::string Flavor(const Name& name, const char (&type)[5]) {
        Handle h = nullptr;
        int32_t length = 0;
        if (!ReadObjectFlavor(&doc_, objects::kFileReference, name.data(), FourChars(type), &h,
                              &length))
            return "<none>";
        // Built from the length, not from a terminator, because some forms contain zero bytes. The
        // bytes are copied before the handle is disposed.
        std::string bytes(reinterpret_cast<const char*>(*h), size_t(length));
        DisposeHandle(h);
        return bytes;
    }
    // The path a reference resolves to, "" when the answer is false.
    std::string Resolve(const Name& name, bool noVariants = false) {
        FileSpec out{};
        if (!ResolveFileReference(&doc_, objects::kFileReference, name.data(), &out, noVariants,
                                  false, false))
            return "";
        // A resolved spec also carries the reference's name, so the caller can tell which
        // reference it came from.
        EXPECT_EQ(Text(out.bytes + file_spec::kRefKey), Text(name.data()));
        return PathOf(out);
    }

    std::string c_;
    DocumentRecord doc_{};
};

TEST_F(FileReferenceTest, RelativeFormsClimbToTheCommonFolder) {
    // A file in the same folder gives its bare name. Otherwise one colon starts the path and one
    // more is added per folder climbed: from C\D\E up to DATA is three, hence four colons before
    // A:B. Folders are compared whole, so MAIN and MAINS are different, and the result is in
    // capitals.
    const struct {
        const char* target;
        const char* referring;
        const char* relative;  // nullptr: none
    } cases[] = {
        {"C:\\DATA\\Orders.qz3", "C:\\DATA\\MAIN.QZ3", "ORDERS.QZ3"},
        {"C:\\DATA\\SUB\\Orders.qz3", "C:\\DATA\\MAIN.QZ3", ":SUB:ORDERS.QZ3"},
        {"C:\\DATA\\SUB\\Orders.qz3", "C:\\DATA\\ONE\\MAIN.QZ3", "::SUB:ORDERS.QZ3"},
        {"C:\\DATA\\A\\B\\X.QZ3", "C:\\DATA\\C\\D\\E\\MAIN.QZ3", "::::A:B:X.QZ3"},
        {"C:\\DATA\\MAINS\\X.QZ3", "C:\\DATA\\MAIN\\Y.QZ3", "::MAINS:X.QZ3"},
        {"C:\\ONE\\X.QZ3", "C:\\TWO\\Y.QZ3", nullptr},  // only the root in common
        {"C:\\X.QZ3", "C:\\Y.QZ3", nullptr},
        {"D:\\DATA\\X.QZ3", "C:\\DATA\\Y.QZ3", nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.target);
        const FileSpec target = PathSpec(k.target), referring = PathSpec(k.referring);
        uint8_t path[256];
        // Without a common folder below the root the answer is false, and the buffer is then not
        // looked at.
        EXPECT_EQ(MakeRelativePath(&target, &referring, path), k.relative != nullptr);
        if (k.relative) {
            EXPECT_EQ(Text(path), k.relative);
        }
    }
}

TEST_F(FileReferenceTest, StoresEveryFormItCanMake) {
    // The full forms begin with the volume's label, so it has to be set before the references are
    // added.
    plat::SetDriveLabel('C', "WORK");
    Touch("C:\\DATA\\Orders.qz3");
    Touch("C:\\Top\\Long Name.qz3");
    const Name same = Add("C:\\DATA\\Orders.qz3");
    EXPECT_EQ(Flavor(same, "RPTH"), "ORDERS.QZ3");
    EXPECT_EQ(Flavor(same, "FPTH"), "WORK:DATA:Orders.qz3");
    // The name is stored with its length byte, 0x0a for the ten characters.
    EXPECT_EQ(Flavor(same, "NAME"), std::string("\x0aOrders.qz3"));
    // Nine bytes: the eight characters of the folder and its terminating zero.
    EXPECT_EQ(Flavor(same, "WSPC"), std::string("C:\\DATA\\", 9));
    EXPECT_EQ(Flavor(same, "ZONE"), "<none>");  // no separate host slot
    // Sharing only the root: no relative forms; short forms from 8.3 names.
    const Name top = Add("C:\\Top\\Long Name.qz3");
    EXPECT_EQ(Flavor(top, "RPTH"), "<none>");
    EXPECT_EQ(Flavor(top, "SRPT"), "<none>");
    EXPECT_EQ(Flavor(top, "SPAT"), "WORK:Top:LONGNA~1.QZ3");
    // The same file again shares the object; a use released keeps it.
    EXPECT_EQ(Add("C:\\DATA\\Orders.qz3"), same);
    ReleaseFileReferenceUse(&doc_, same.data());
    uint8_t name[256];
    ASSERT_TRUE(ReadReferenceName(&doc_, objects::kFileReference, same.data(), name));
    EXPECT_EQ(Text(name), "Orders.qz3");
    ReleaseFileReferenceUse(&doc_, same.data());
    EXPECT_FALSE(ReadReferenceName(&doc_, objects::kFileReference, same.data(), name));
    // Without a name nothing is stored and the given name stays.
    Name empty{};
    // A path ending in a backslash has a folder but an empty file name.
    const FileSpec nameless = PathSpec("C:\\DATA\\");
    AddFileReference(&doc_, &nameless, empty.data());
    EXPECT_EQ(empty[0], 0);
}

TEST_F(FileReferenceTest, BothFilesMovedToAnotherDriveResolveThroughTheRelativePath) {
    plat::SetDriveLabel('C', "WORK");
    Touch("C:\\DATA\\SUB\\Orders.qz3");
    const Name name = Add("C:\\DATA\\SUB\\Orders.qz3");
    EXPECT_EQ(Flavor(name, "RPTH"), ":SUB:ORDERS.QZ3");
    // The document is closed before its folder is renamed, and opened again at its new place. The
    // reference itself is not touched.
    Close();
    // Both files to D:, the old folder gone, and no volume named WORK any more.
    fs::create_directories(root() + "/d");
    plat::MapDrive('D', root() + "/d");
    fs::rename(c_ + "/DATA", root() + "/d/DATA");
    // With the label gone the full path can't find a volume, so a correct answer has to come from
    // the relative path.
    plat::SetDriveLabel('C', "");
    Open("D:\\DATA\\MAIN.QZ3");
    // The relative form is stored in capitals, yet the answer has the file's own spelling.
    EXPECT_EQ(Resolve(name), "D:\\DATA\\SUB\\Orders.qz3");
}

TEST_F(FileReferenceTest, FullPathsFindTheVolumeByItsLabel) {
    plat::SetDriveLabel('C', "WORK");
    Touch("C:\\Files\\Orders.qz3");
    // The file shares just the root with the referring document, so no relative form exists that
    // could answer in place of the full path.
    const Name name = Add("C:\\Files\\Orders.qz3");
    // The file moves to D: labelled WORK (C: loses the label): found through FPTH.
    fs::create_directories(root() + "/d");
    plat::MapDrive('D', root() + "/d");
    fs::rename(c_ + "/Files", root() + "/d/Files");
    plat::SetDriveLabel('C', "");
    // The label is given in small letters on purpose: volumes are matched without regard to case.
    plat::SetDriveLabel('D', "work");
    EXPECT_EQ(Resolve(name), "D:\\Files\\Orders.qz3");

    // An unknown label: -120 for FPTH, and SPAT names the same volume; the
    // search goes on to the name in the referring file's folder.
    plat::SetDriveLabel('D', "ELSEWHERE");
    // The stored full path is put into a spec by hand and converted directly, to see the result
    // code that Resolve doesn't show.
    FileSpec form{};
    SetFileSpecKind(&form, kFileSpecLocal);
    const std::string fpth = Flavor(name, "FPTH");
    form.bytes[0] = uint8_t(fpth.size());
    std::memcpy(form.bytes + 1, fpth.data(), fpth.size());
    EXPECT_EQ(ConvertMacPath(&form), refs::kNoVolume);
    // The moved file still exists on D:, but no stored form leads there any more. This one has the
    // right name in the folder of MAIN.QZ3.
    Touch("C:\\DATA\\Orders.qz3");
    EXPECT_EQ(Resolve(name), "C:\\DATA\\Orders.qz3");
}

TEST_F(FileReferenceTest, AnUnknownLabelGoesOnWithTheShortPath) {
    plat::SetDriveLabel('C', "WORK");
    Touch("C:\\Long Folder\\Orders.qz3");
    // A reference whose full path names a volume that is gone.
    FlavorList list;
    // The forms are built by hand because AddFileReference would write the volume's real label,
    // and the case needs a full path and a short path that disagree.
    ClearFlavorList(&list);
    for (const auto& [type, text] : {std::pair{"FPTH", std::string("GONE:Long Folder:Orders.qz3")},
                                     std::pair{"SPAT", std::string("WORK:LONGFO~1:ORDERS.QZ3")},
                                     std::pair{"NAME", std::string("\x0aOrders.qz3")}}) {
        Handle h = NewHandle(uint32_t(text.size()));
        std::memcpy(*h, text.data(), text.size());
        // The pair holds the type as a plain pointer, so the cast turns it back into the five-char
        // array that FourChars takes. The handle goes into the list as a number, marked by
        // kFlavorHandle.
        AddScrapFlavor(&list, FourChars(*reinterpret_cast<const char(*)[5]>(type)),
                       reinterpret_cast<uintptr_t>(h), kFlavorHandle);
    }
    PrepareFlavorList(&list);
    // SaveNamedObject may alter the list it is given. The copy keeps the handles, so they can be
    // disposed after the save.
    FlavorList memory = list;
    Name name{};
    SaveNamedObject(&doc_, objects::kFileReference, name.data(), &list, true, false);
    DisposeFlavorList(&memory);
    // The folder stays in its short spelling, as the stored form has it.
    EXPECT_EQ(Resolve(name), "C:\\LONGFO~1\\Orders.qz3");  // through SPAT
}

TEST_F(FileReferenceTest, ConvertingMacPaths) {
    plat::SetDriveLabel('C', "WORK");
    Touch("C:\\A\\B\\F.QZ3");
    // A leading colon means relative to the spec's folder, and each further colon climbs one
    // level. "::F.QZ3" from C:\A\B gives C:\A\F.QZ3, while three colons would reach the root and
    // are refused with the spec unchanged. A path without a leading colon starts with a volume
    // label. Relative paths return 0 even where no such file exists; a full path to a missing file
    // is converted but answers kNotFound.
    const struct {
        const char* folder;
        const char* name;
        int16_t result;
        const char* path;  // after the conversion
    } cases[] = {
        {"C:\\A\\B\\", ":X:F.QZ3", 0, "C:\\A\\B\\X\\F.QZ3"},
        {"C:\\A\\B\\", "::F.QZ3", 0, "C:\\A\\F.QZ3"},
        {"C:\\A\\B\\", ":::F.QZ3", refs::kNoVolume, "C:\\A\\B\\:::F.QZ3"},  // climbs to the root
        {"C:\\A\\B\\", "F.QZ3", 0, "C:\\A\\B\\F.QZ3"},                      // nothing to convert
        {"", "WORK:A:B:F.QZ3", 0, "C:\\A\\B\\F.QZ3"},
        {"", "work:A:B:G.QZ3", refs::kNotFound, "C:\\A\\B\\G.QZ3"},
        {"", "GONE:A:B:F.QZ3", refs::kNoVolume, "GONE:A:B:F.QZ3"},
        {"", "F.QZ3", 0, "F.QZ3"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.folder) + k.name);
        FileSpec s{};
        SetFileSpecKind(&s, kFileSpecLocal);
        SetFileSpecFolder(&s, k.folder);
        // The name field takes the whole Mac path with its length byte first. The conversion then
        // splits it into folder and name.
        s.bytes[0] = uint8_t(std::strlen(k.name));
        std::memcpy(s.bytes + 1, k.name, s.bytes[0]);
        EXPECT_EQ(ConvertMacPath(&s), k.result);
        EXPECT_EQ(PathOf(s), k.path);
    }
    // A folder of 260 characters is no usable form.
    FileSpec s{};
    SetFileSpecKind(&s, kFileSpecLocal);
    // This folder has 44 characters. The 230 of the next level and its backslash would make 275,
    // more than a path may have.
    SetFileSpecFolder(&s, "C:\\" + std::string(40, 'b') + "\\");
    const std::string deep = ":" + std::string(230, 'x') + ":F";
    s.bytes[0] = uint8_t(deep.size());
    std::memcpy(s.bytes + 1, deep.data(), deep.size());
    EXPECT_EQ(ConvertMacPath(&s), refs::kNotFound);
    // Unlike the failures above, which leave a path in place, this one empties the spec.
    EXPECT_EQ(FileSpecKind(&s), kFileSpecNone);
}

TEST_F(FileReferenceTest, TheExtensionTogglesBothWays) {
    // The ending QZ3 is removed in either case and added where there is no extension; a trailing
    // dot is used rather than doubled. A four-letter ending counts as part of the name, while
    // another three-letter extension leaves the name as it is.
    const struct {
        const char* name;
        bool changed;
        const char* result;
    } cases[] = {
        {"Orders.QZ3", true, "Orders"},           {"Orders.qz3", true, "Orders"},
        {"Orders", true, "Orders.QZ3"},           {"Orders.", true, "Orders.QZ3"},
        {"Orders.text", true, "Orders.text.QZ3"}, {"Orders.TXT", false, "Orders.TXT"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Room for the longest name with its length byte, since the name is changed in place and
        // can grow.
        uint8_t name[256];
        name[0] = uint8_t(std::strlen(k.name));
        std::memcpy(name + 1, k.name, name[0]);
        EXPECT_EQ(ToggleExtension(name), k.changed);
        EXPECT_EQ(Text(name), k.result);
    }
    // Only the other spelling exists: each reference finds it.
    Touch("C:\\DATA\\Orders");
    const Name with = Add("C:\\DATA\\Orders.QZ3");
    EXPECT_EQ(Resolve(with), "C:\\DATA\\Orders");
    // The plain file must go before the second half, or the reference without extension would find
    // it directly and the toggling wouldn't be tested.
    fs::remove(HostOf("C:\\DATA\\Orders"));
    const Name without = Add("C:\\DATA\\Orders");
    Touch("C:\\DATA\\Orders.QZ3");
    EXPECT_EQ(Resolve(without), "C:\\DATA\\Orders.QZ3");
}

TEST_F(FileReferenceTest, NoVariantsStopsAtTheFirstMissingForm) {
    Touch("C:\\DATA\\SUB\\Orders.QZ3");
    const Name name = Add("C:\\DATA\\SUB\\Orders.QZ3");
    // Just the extension is lost, so the stored path misses the file by its spelling alone.
    fs::rename(HostOf("C:\\DATA\\SUB\\Orders.QZ3"), HostOf("C:\\DATA\\SUB\\Orders"));
    // With variants the toggled name is found; without, the relative form's
    // miss ends the search and names that form.
    EXPECT_EQ(Resolve(name), "C:\\DATA\\SUB\\Orders");
    // This copy has the exact name in the referring file's folder, where the full search would
    // find it. The next check shows that the search without variants doesn't get that far.
    fs::copy_file(HostOf("C:\\DATA\\SUB\\Orders"), HostOf("C:\\DATA\\Orders.QZ3"));
    // The path of the missed form keeps the capitals of the stored relative path, since no file
    // was found to give its own spelling. The answer is still true.
    EXPECT_EQ(Resolve(name, true), "C:\\DATA\\SUB\\ORDERS.QZ3");
    // Found nowhere (variants on): the name in the referring file's folder.
    fs::remove(HostOf("C:\\DATA\\SUB\\Orders"));
    fs::remove(HostOf("C:\\DATA\\Orders.QZ3"));
    // No such file exists now, so a true answer gives a place to look and doesn't prove that the
    // file is there.
    EXPECT_EQ(Resolve(name), "C:\\DATA\\Orders.QZ3");
}

TEST_F(FileReferenceTest, TheFileMappingsAnswerFirst) {
    Touch("C:\\DATA\\Orders.QZ3");
    const Name name = Add("C:\\DATA\\Orders.QZ3");
    uint8_t fileName[256];
    ASSERT_TRUE(ReadReferenceName(&doc_, objects::kFileReference, name.data(), fileName));
    DocumentRecord other{};
    // Nothing was created at this path. The mapping is taken at its word, although the real
    // Orders.QZ3 lies in the referring file's folder.
    other.spec = PathSpec("C:\\ELSEWHERE\\Orders.QZ3");
    AddFileMapping(&doc_, &other, fileName);
    EXPECT_EQ(Resolve(name), "C:\\ELSEWHERE\\Orders.QZ3");
    RemoveNamedFileEntry(&doc_, fileName, true);
    // A mapping without a document stops the search: the answer is false even though the file
    // exists, and the spec receives the bare name without a folder.
    AddFileMapping(&doc_, nullptr, fileName);
    FileSpec out{};
    EXPECT_FALSE(ResolveFileReference(&doc_, objects::kFileReference, name.data(), &out, false,
                                      false, false));
    EXPECT_EQ(FileSpecKind(&out), kFileSpecLocal);
    EXPECT_EQ(PathOf(out), "Orders.QZ3");
    // With the mapping gone the stored forms are used again.
    RemoveNamedFileEntry(&doc_, fileName, false);
    EXPECT_EQ(Resolve(name), "C:\\DATA\\Orders.QZ3");
    // Replaced: the same reference now names another file.
    Touch("C:\\DATA\\Items.QZ3");
    const FileSpec items = PathSpec("C:\\DATA\\Items.QZ3");
    // The reference's name stays the same, so whatever holds it follows to the new file without
    // being changed.
    ReplaceFileReference(&doc_, &items, name.data());
    EXPECT_EQ(Resolve(name), "C:\\DATA\\Items.QZ3");
    // An empty reference name answers false.
    const uint8_t none[1] = {0};
    // A length byte of zero means that no reference was given.
    EXPECT_FALSE(
        ResolveFileReference(&doc_, objects::kFileReference, none, &out, false, false, false));
}

}  // namespace

namespace {

// A script step naming a file reference: read as a record, its file spec is
// the reference's name, or the file resolved while a script runs.
TEST_F(FileReferenceTest, StepRecordsCarryTheirFileReference) {
    Touch("C:\\DATA\\Orders.QZ3");
    const Name name = Add("C:\\DATA\\Orders.QZ3");
    FileSpec steps = PathSpec("C:\\DATA\\STEPS.QZ3");
    FileRecord info{};
    // The steps lie in a slot of their own, apart from the document that holds the reference,
    // which is why the reader must be told the document.
    const slots::Slot slot = slottest::New();
    ASSERT_TRUE(CreateFileSlot(slot, &steps, &info));
    std::array<uint8_t, 32> step{};
    step[0] = 31;
    step[1] = 68;
    const uint32_t flags = step_record::kHasFileReference;
    std::memcpy(&step[step_record::kFlags], &flags, sizeof flags);
    // Copies the length byte along with the name, so the record holds it in the form the resolver
    // expects.
    std::memcpy(&step[step_record::kReferenceName], name.data(), 1u + name[0]);
    const uint8_t key[] = {3, 2, 0, 0};
    SlotPutNumberedLong(slot, key, step.data());

    // Reads the stored step afresh each time. What changes between the calls is the document
    // passed in, the script state and the reference, so the differing specs come from those and
    // not from the step.
    const auto read = [&](DocumentRecord* doc) {
        std::array<uint8_t, kFileSpecRecordSize> record{};
        std::array<uint8_t, 8> at{};
        SlotCheckRootKey(slot);
        EXPECT_TRUE(GetFileSpecRecord(slot, at.data(), record.data(), doc));
        FileSpec spec;
        std::memcpy(spec.bytes, &record[step_record::kFileSpec], kFileSpecSize);
        return spec;
    };
    // Without a document the reference can't be looked up, and the spec stays empty.
    const FileSpec plain = read(nullptr);
    EXPECT_EQ(FileSpecKind(&plain), kFileSpecNone);
    FileSpec named = read(&doc_);
    EXPECT_EQ(FileSpecKind(&named), kFileSpecLocal);
    EXPECT_EQ(Text(named.bytes), "Orders.QZ3");
    EXPECT_EQ(PathOf(named), "Orders.QZ3");  // named, not looked for
    // Now the same step gives a full path, because the reference is resolved while a script runs
    // and merely named otherwise.
    SetScriptRunning(true);
    EXPECT_EQ(PathOf(read(&doc_)), "C:\\DATA\\Orders.QZ3");
    // Add made a single use, so this release removes the object.
    ReleaseFileReferenceUse(&doc_, name.data());
    const FileSpec gone = read(&doc_);
    EXPECT_EQ(FileSpecKind(&gone), kFileSpecNone);  // nothing left to resolve
    // The running state lies outside the fixture, so it is put back for the tests that follow.
    SetScriptRunning(false);
    CloseFileSlot(slot);
    SlotFreeId(slot);
}

}  // namespace

namespace {

// Random pairs of folders on one drive and across two: the paths made of
// the relative and the full forms, checked by Python's ntpath.
TEST_F(FileReferenceTest, PathsAgreeWithNtpath) {
    plat::SetDriveLabel('C', "WORK");
    fs::create_directories(root() + "/d");
    plat::MapDrive('D', root() + "/d");
    plat::SetDriveLabel('D', "Spare Disk");
    const char* const names[] = {"DATA", "DATA2", "Data Files", "a", "Sub", "x.y"};
    // The fixed seed repeats the same pairs from run to run, so a failure can be reproduced.
    std::mt19937 rng(20261214);
    const auto folder = [&] {
        // About one path in four is on D:, with none to three folders below the root. That brings
        // up different drives, equal folders and pairs sharing just the root.
        std::string f = rng() % 4 == 0 ? "D:\\" : "C:\\";
        for (unsigned depth = rng() % 4; depth > 0; --depth)
            f += names[rng() % 6] + std::string("\\");
        return f;
    };
    std::ofstream out(host("paths.txt"), std::ios::binary);
    for (int i = 0; i < 300; ++i) {
        const std::string referringPath = folder() + "MAIN.QZ3";
        const std::string targetPath = folder() + (rng() % 2 ? "Orders.QZ3" : "t");
        // The target is created because the full path is expected to convert with result 0, which
        // needs an existing file. The referring file is used as a path alone.
        Touch(targetPath);
        const FileSpec target = PathSpec(targetPath), referring = PathSpec(referringPath);
        uint8_t mac[256];
        // A dash tells the script that no relative path was made, so it can check that this was
        // right.
        std::string made = "-";
        if (MakeRelativePath(&target, &referring, mac)) {
            FileSpec form{};
            SetFileSpecKind(&form, kFileSpecLocal);
            // A relative path has meaning just from the referring file's folder, so the spec gets
            // that folder before the conversion.
            SetFileSpecFolder(&form, FileSpecFolder(&referring));
            std::memcpy(form.bytes, mac, 1u + mac[0]);
            const int16_t r = ConvertMacPath(&form);
            // kNotFound is accepted too, because the path has been converted by then and it is the
            // path that gets checked. Other codes are written out and show as a mismatch.
            made = r == 0 || r == refs::kNotFound ? PathOf(form) : "error " + std::to_string(r);
        }
        out << "R\t" << referringPath << '\t' << targetPath << '\t' << made << '\n';
        ASSERT_TRUE(BuildMacPath(&target, mac));
        FileSpec full{};
        SetFileSpecKind(&full, kFileSpecLocal);
        std::memcpy(full.bytes, mac, 1u + mac[0]);
        const int16_t r = ConvertMacPath(&full);
        out << "F\t" << targetPath << '\t' << (r == 0 ? PathOf(full) : "error " + std::to_string(r))
            << '\n';
    }
    // Closed before the script starts, or lines still in the buffer would be missing from what it
    // reads.
    out.close();
    // The error output is joined to the normal output, so a Python failure also appears in the
    // test's message.
    const std::string command =
        "python3 " QX_TEST_SCRIPTS "/reference_paths_check.py " + host("paths.txt") + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char line[512];
    while (fgets(line, sizeof line, p)) output += line;
    // The output is read to its end before pclose, which then gives the exit status: zero means
    // that the script found no difference.
    EXPECT_EQ(pclose(p), 0) << output;
}

}  // namespace

namespace {

TEST_F(FileReferenceTest, DrivesAndUniversalNames) {
    fs::create_directories(root() + "/d");
    plat::MapDrive('D', root() + "/d");
    plat::MapDrive('E', root() + "/d");
    plat::MapDrive('S', root() + "/d");
    plat::SetDriveKind('D', DRIVE_CDROM);
    plat::SetDriveKind('S', DRIVE_REMOTE);
    plat::ConnectNetworkShare('S', "\\\\SERVER\\Share");

    char roots[32];
    // Five drives at four bytes, such as "C:\" and a zero, plus the closing zero: 21.
    EXPECT_EQ(ListDriveRoots(sizeof roots, roots), 5u * 4 + 1);
    EXPECT_EQ(std::string(roots, 21), std::string("C:\\\0D:\\\0E:\\\0S:\\\0Z:\\\0\0", 21));
    // The return value is the size needed, 21 as before, so a caller has to compare it with its
    // room to notice that the list was not written.
    EXPECT_EQ(ListDriveRoots(12, roots), 21u);  // too small: emptied
    EXPECT_EQ(roots[0], 0);

    // The expected classes are 2 for C:, 1 for the CD-ROM drive, 3 for a network drive or a path
    // starting with a share, and 0 for a drive that isn't mapped. Just the network paths have a
    // universal name: the drive is replaced by its share, and a path already in that form is
    // returned as it is.
    const struct {
        const char* path;
        int16_t driveClass;
        const char* universal;  // nullptr: none
    } cases[] = {
        {"C:\\DATA\\F.QZ3", 2, nullptr},
        {"D:\\F.QZ3", 1, nullptr},
        {"S:\\Sales\\F.QZ3", 3, "\\\\SERVER\\Share\\Sales\\F.QZ3"},
        {"\\\\SERVER\\Share\\F.QZ3", 3, "\\\\SERVER\\Share\\F.QZ3"},
        {"Q:\\F.QZ3", 0, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.path);
        const FileSpec spec = PathSpec(k.path);
        EXPECT_EQ(GetVolumeKind(&spec), k.driveClass);
        char unc[MAX_PATH + 1];
        EXPECT_EQ(GetUNCPath(&spec, unc), k.universal != nullptr);
        if (k.universal) {
            EXPECT_STREQ(unc, k.universal);
        }
    }
    // Windows 95 gives no universal names: the connections are listed.
    const FileSpec onShare = PathSpec("s:\\Sales\\F.QZ3");
    char unc[MAX_PATH + 1];
    plat::SetWindowsKind(plat::WindowsKind::Win95);
    ASSERT_TRUE(GetUNCPath(&onShare, unc));
    EXPECT_STREQ(unc, "\\\\SERVER\\Share\\Sales\\F.QZ3");
    // Here there is no universal name at all, although the connection still exists.
    plat::SetWindowsKind(plat::WindowsKind::Win32s);
    EXPECT_FALSE(GetUNCPath(&onShare, unc));
}

}  // namespace
