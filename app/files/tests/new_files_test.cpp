// New database files, templates and Save a Copy: what a new file holds,
// the names it refuses, the three kinds of copy, the destinations a failed
// or cancelled copy must leave as they were, the names the copy dialog
// proposes, and the templates' lists and copies.
#include "app/files/new_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/docwindow/document_state.h"
#include "app/files/access_privileges.h"
#include "app/files/close_files.h"
#include "app/files/file_counters.h"
#include "app/files/file_flushes.h"
#include "app/files/file_templates.h"
#include "app/files/hosting.h"
#include "app/files/layout_records.h"
#include "app/files/new_file_services.h"
#include "app/files/open_files.h"
#include "app/files/save_copy.h"
#include "app/files/temp_folder.h"
#include "app/shell/menu_bar.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/work_slot.h"
#include "app/support/app_preferences.h"
#include "app/support/cursors.h"
#include "app/support/errors.h"
#include "app/support/menu_calls.h"
#include "app_fixture.h"
#include "dialog_driver.h"
#include "engine/file_layer.h"
#include "engine/key_path.h"
#include "loopback_support.h"
#include "plat/control.h"
#include "reference_script.h"

namespace {

using namespace catalog;
using Bytes = std::vector<char>;

// The error hooks are lambdas without captures, so they reach the list through this function. The
// list outlives a single test, which is why the fixtures clear it in SetUp.
std::vector<int16_t>& Reported() {
    static std::vector<int16_t> codes;
    return codes;
}

// Builds a length-prefixed string. The length is one byte, so the text may have at most 255
// characters; 256 would be stored as length 0.
std::vector<uint8_t> P(const std::string& text) {
    std::vector<uint8_t> p(1, uint8_t(text.size()));
    p.insert(p.end(), text.begin(), text.end());
    return p;
}

// The reverse of P: takes the length from byte 0 and copies that many characters, so the bytes
// need no terminator.
std::string Text(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// Tests create files through NewFile and then look at them in two ways: through the engine's slots
// (Stored, Facts) or as raw bytes and directory entries on the host's disk (Read, RootListing).
// Error codes the engine reports meanwhile collect in Reported().
class NewFilesTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        Reported().clear();
        SetErrorReportHookForTest([](int16_t code) { Reported().push_back(code); });
        responder.AnswerUnexpectedAlerts();
    }
    void TearDown() override {
        // The hook goes first, so codes reported while files close are not collected. The files
        // are closed while the base fixture is still up, and the loop relies on each close taking
        // the head off the open list.
        SetErrorReportHookForTest(nullptr);
        while (DocumentRecord* d = OpenFileListHead()) CloseDocumentFile(d);
        // Faults and the disk limit are process-wide settings that a test stopped by an ASSERT may
        // have left behind.
        plat::ClearFileFaults();
        plat::ResetDiskFreeSpace();
        AppTest::TearDown();
    }

    // Returns null when the file is refused or cannot be made.
    DocumentRecord* NewFile(const std::string& name) {
        const FileSpec spec = Spec(name);
        return NewDatabaseFile(&spec, false, kOpenShown);
    }
    // A missing file reads as empty, so comparing with non-empty bytes also proves that the file
    // exists.
    Bytes Read(const std::string& name) {
        std::ifstream in(host(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void Write(const std::string& name, const Bytes& bytes) {
        std::ofstream(host(name), std::ios::binary | std::ios::trunc)
            .write(bytes.data(), std::streamsize(bytes.size()));
    }
    std::string Stored(slots::Slot slot, const KeyPath& key) {
        uint8_t value[256];
        return SlotGet(slot, key.data(), value) ? Text(value) : "<none>";
    }
    // The directory's order is unspecified, so callers search or count the names and do not
    // compare positions.
    std::vector<std::string> RootListing() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(host("")))
            names.push_back(e.path().filename().string());
        return names;
    }
    // The records, layouts, window flags and record-count marker of a
    // closed file, read from its slot.
    struct FileFacts {
        // The -1 values stay when the file cannot be opened, so a missing copy fails the count
        // comparisons instead of passing as an empty file.
        int32_t records = -1;
        int32_t layouts = -1;
        uint32_t windowFlags = 0;
        int32_t marker = -1;
        DocumentState state;
    };
    // Opens the file at slot level, without making a document of it, and closes it again so that
    // the next copy can replace it. The file must not be open already.
    FileFacts Facts(const std::string& name) {
        FileSpec spec = Spec(name);
        FileRecord info{};
        WorkSlot file;
        FileFacts f;
        if (!OpenFileSlot(file.slot, &spec, &info, 0, 0)) return f;
        f.records = CountFileRecords(file.slot);
        f.layouts = CountLayouts(file.slot);
        WindowStateRecord state;
        if (ReadWindowState(file.slot, &state)) f.windowFlags = state.flags;
        (void)StoredRecordCount(file.slot, &f.marker);
        (void)ReadDocumentState(file.slot, &f.state);
        CloseFileSlot(file.slot);
        return f;
    }
};

// ---- New files ---------------------------------------------------------------------------------

TEST_F(NewFilesTest, NewFileHoldsItsCatalogueVersionPasswordsFirstLayoutAndOneRecord) {
    DocumentRecord* d = NewFile("New.QZ3");
    ASSERT_NE(d, nullptr);
    const slots::Slot w = d->workingFile;
    EXPECT_EQ(Stored(w, KeyPath{top::kDocument, document::kMadeBy}), "Pro 3.0 - 4.0");
    // The first catalogue records, each a key the file must hold.
    const KeyPath keys[] = {
        NumberedKey(0xFFFE),
        KeyPath{top::kIndexes}.EndEmpty(),
        KeyPath{top::kRecords}.EndEmpty(),
        KeyPath{top::kFields, fields::kDefinitions}.EndEmpty(),
        KeyPath{top::kFields, fields::kNames}.EndEmpty(),
        KeyPath{top::kFindRequests, kind::kItems}.EndEmpty(),
        KeyPath{top::kSortOrder}.EndEmpty(),
        KeyPath{top::kImportOrder}.EndEmpty(),
        KeyPath{top::kExportOrder, export_order::kEntries}.EndEmpty(),
        KeyPath{top::kDocument, document::kCreationDate},
        KeyPath{top::kDocument, document::kWindowState},
    };
    // Names the key by its first eight bytes when a check in this pass fails.
    for (const KeyPath& key : keys) {
        SCOPED_TRACE(testing::PrintToString(std::vector<uint8_t>(key.data(), key.data() + 8)));
        EXPECT_TRUE(SlotKeyExists(w, key.data()));
    }
    // No passwords: the creator has every privilege.
    EXPECT_EQ(d->privileges & kPrivilegeFullAccess, kPrivilegeFullAccess);
    // One layout, "Layout #1", the current one.
    EXPECT_EQ(CountLayouts(w), 1);
    uint8_t current[256] = {};
    // The stored value is itself a length-prefixed key, so it can be passed on unchanged to find
    // the layout's level.
    ASSERT_TRUE(SlotGet(w, KeyPath{top::kDocument, document::kCurrentLayout}.data(), current));
    WorkSlot layout;
    ASSERT_TRUE(SlotFindLevel(w, KeyPath{top::kLayouts, kind::kItems}.data(), layout.slot));
    // Descends in place: the slot at the level of all layouts is moved to the one layout that is
    // current.
    ASSERT_TRUE(SlotFindLevel(layout.slot, current, layout.slot));
    EXPECT_EQ(Stored(layout.slot, KeyPath{layout::kName}), "Layout #1");
    // No fields, one record.
    WorkSlot definitions;
    // The zero length makes the walk below start at the beginning of the level. Only keys longer
    // than one byte are counted as fields.
    uint8_t key[256] = {};
    ASSERT_TRUE(
        SlotFindLevel(w, KeyPath{top::kFields, fields::kDefinitions}.data(), definitions.slot));
    int fields = 0;
    while (SlotNextKey(definitions.slot, key)) fields += key[0] > 1 ? 1 : 0;
    EXPECT_EQ(fields, 0);
    EXPECT_EQ(d->recordCount, 1);
    EXPECT_EQ(CountFileRecords(w), 1);
    // Code 0 is accepted, since the engine may report it where nothing went wrong.
    EXPECT_TRUE(Reported().empty() || Reported() == std::vector<int16_t>{0});
}

// ---- Read back apart ---------------------------------------------------------------------

// Every path of a file on disk as document_keys.py, written apart from the
// engine, lists it: "path value" lines in the file's order.
std::vector<std::string> ListedPaths(const std::string& file) {
    // Single quotes let the path contain spaces, but it must not contain a single quote itself.
    // Error output is merged in, so a failing script's message appears among the lines.
    const std::string command =
        "/usr/bin/python3 " QX_TEST_SCRIPTS "/document_keys.py --all '" + file + "' 2>&1";
    std::vector<std::string> lines;
    FILE* out = popen(command.c_str(), "r");
    if (!out) return lines;
    // A line longer than 2047 characters would arrive as two entries. strcspn cuts the newline
    // off, or keeps the whole text if there is none.
    char line[2048];
    while (std::fgets(line, sizeof line, out)) lines.emplace_back(line, std::strcspn(line, "\n"));
    // pclose waits for the script and returns its status, so a listing cut short by an error fails
    // the test.
    EXPECT_EQ(pclose(out), 0) << command;
    return lines;
}

// The lines whose path starts with none of the prefixes.
std::vector<std::string> Without(const std::vector<std::string>& lines,
                                 const std::vector<std::string>& prefixes) {
    // rfind with position 0 matches only at the start of the line. The order of the kept lines is
    // preserved, so comparing two results also compares the order of the keys.
    std::vector<std::string> kept;
    for (const std::string& l : lines)
        if (std::none_of(prefixes.begin(), prefixes.end(),
                         [&](const std::string& p) { return l.rfind(p, 0) == 0; }))
            kept.push_back(l);
    return kept;
}

TEST_F(NewFilesTest, AnIndependentReaderFindsTheNewFileAndItsCopiesEqualToIt) {
    DocumentRecord* d = NewFile("Sales.QZ3");
    ASSERT_NE(d, nullptr);
    // The script reads the file on disk, so whatever the engine still holds in memory has to be
    // written first.
    FlushAllFiles();
    // The new file: its version, window state, empty password list and its
    // check record, document preferences, one layout named "Layout #1"
    // made current, one record.
    const std::vector<std::string> made = ListedPaths(host("Sales.QZ3"));
    // Compares only the start of a line, so an entry such as "02/06 " asks for the path and
    // accepts whatever value follows.
    const auto holds = [&](const std::string& line) {
        return std::any_of(made.begin(), made.end(),
                           [&](const std::string& l) { return l.rfind(line, 0) == 0; });
    };
    // The values are hexadecimal: 50726f... spells "Pro 3.0 - 4.0". The page set-up stores its
    // numbers high byte first, 270f for 9999 and 0064 for 100, but the printable page stores them
    // low byte first, 1c02 for 540 and d002 for 720.
    for (const char* line :
         {"02/05 50726f20332e30202d20342e30", "02/06 ", "17/05/05 level", "17/05/02 ", "02/fd ",
          "04/03/01 key", "04/05/01/01 4c61796f757420233", "02/01 0101", "0d/01 key",
          // The page set-up: records being browsed as formatted, pages 1 to
          // 9999, one copy at 100 %, portrait, all pages, collated; the
          // printable page 540 x 720 points.
          "02/02/03 0000000001010000000000000001270f0001006401010001",
          "02/02/02 00000000001c02d00200"}) {
        EXPECT_TRUE(holds(line)) << line;
    }
    // The first layout's parts in order: Header 19, Body 234, Footer 18.
    std::vector<std::string> parts;
    // The space before 1f ties the match to the start of the value rather than to the path. Twenty
    // digits are the first ten bytes of each part.
    for (const std::string& l : made)
        if (l.rfind("04/05/01/0a/", 0) == 0 && l.find(" 1f") != std::string::npos)
            parts.push_back(l.substr(l.find(' ') + 1, 20));
    // Each value ends in the part's top and its height, two bytes each. The Header has top 0 and
    // height 0013 (19), the Body top 0013 and height 00ea (234), and the Footer top 00fd, which is
    // 19 + 234 = 253, and height 0012 (18).
    EXPECT_EQ(parts, (std::vector<std::string>{"1f010000000000000013", "1f0400000000001300ea",
                                               "1f070000000000fd0012"}));
    EXPECT_EQ(std::count_if(made.begin(), made.end(),
                            [](const std::string& l) { return l.rfind("0d/", 0) == 0; }),
              1)
        << "one record";
    // Records beside the first one, values in each.
    for (uint32_t r = 2; r <= 20; ++r) {
        const KeySegment record = KeySegment::Serial(r);
        // A record needs its own key in the list of all records as well as its values, which are
        // stored under a separate branch below.
        SlotPutKey(d->workingFile, KeyPath{top::kAllRecords, record}.data());
        const uint8_t value[] = {5, 'v', 'a', 'l', 'u', uint8_t('0' + r % 10)};
        SlotPut(d->workingFile, KeyPath{top::kRecords, record, std::vector<uint8_t>{0x81}}.data(),
                value);
    }
    FlushAllFiles();
    const std::vector<std::string> source = ListedPaths(host("Sales.QZ3"));
    // The 19 added records bring at least a key and a value each, 38 lines. The check makes sure
    // that the copies are compared on a file with real content.
    ASSERT_GT(source.size(), made.size() + 30);
    struct Case {
        const char* name;
        uint8_t kind;
    };
    // These two entries may differ between a file and its copy, so they are left out on both
    // sides.
    const std::vector<std::string> copyMarks = {"02/06 ", "02/04 "};
    for (const Case& c : {Case{"Bytes.QZ3", kCopyWhole}, Case{"Packed.QZ3", kCopyCompressed}}) {
        SCOPED_TRACE(c.name);
        FileSpec destination = Spec(c.name);
        // SaveCopyAs takes the kind and the destination by address, so it gets local variables and
        // not the table's constants.
        uint8_t kind = c.kind;
        ASSERT_TRUE(SaveCopyAs(d, &destination, &kind, true, false));
        EXPECT_EQ(Without(ListedPaths(host(c.name)), copyMarks), Without(source, copyMarks));
    }
}

TEST_F(NewFilesTest, AnIndependentReaderFindsEveryLevelInACloneAndNoRecord) {
    DocumentRecord* d = NewFile("Sales.QZ3");
    ASSERT_NE(d, nullptr);
    // A password of the source, hashed under its file key.
    std::array<uint8_t, kHashedRecordBytes> password{};
    // The file key goes into the hash, so the record can be verified only together with this
    // file's key.
    ASSERT_TRUE(
        BuildPasswordRecord(P("Sesame").data(), kNoPasswordsPrivileges, &password, d->fileKey));
    // The script prints paths in hexadecimal, so 23, 5, 5, 0x40, 1 is the path 17/05/05/40/01
    // looked for below.
    const KeyPath entry = KeyPath{23, 5, 5}.Add(std::vector<uint8_t>{0x40}).Add(1);
    ASSERT_TRUE(SlotPutSized(d->workingFile, entry.data(), password));
    // The password list has just changed, so its check record is stored anew, after the entry is
    // in place.
    StorePasswordCheck(d->workingFile);
    FlushAllFiles();
    const std::vector<std::string> source = ListedPaths(host("Sales.QZ3"));
    const std::vector<std::string> records = {"05/", "0d/"};
    // Without this, the clone's "no record" check could pass on a source that had none to leave
    // out.
    ASSERT_NE(Without(source, records), source) << "the source holds a record";
    FileSpec destination = Spec("Clone.QZ3");
    uint8_t kind = kCopyClone;
    ASSERT_TRUE(SaveCopyAs(d, &destination, &kind, true, false));
    const std::vector<std::string> clone = ListedPaths(host("Clone.QZ3"));
    // Filtering changes nothing only if no line starts with one of the record prefixes.
    EXPECT_EQ(Without(clone, records), clone) << "no record";
    // The password, as the clone holds it, verified by the reference Argon2
    // with the source's file key.
    std::string record;
    for (const std::string& l : clone)
        if (l.rfind("17/05/05/40/01 ", 0) == 0) record = l.substr(15);
    // Two hexadecimal digits for each byte; an empty or shortened record stops the test here.
    ASSERT_EQ(record.size(), 2 * kHashedRecordBytes);
    char key[16];
    std::snprintf(key, sizeof key, "%08x", d->fileKey);
    // One request line with tab-separated fields: the command, the file key as eight hexadecimal
    // digits, the record, and the password's bytes in hexadecimal.
    const auto verdicts = ReferenceLines(
        QX_TEST_SCRIPTS "/password_records.py",
        std::string("verify\t") + key + "\t" + record + "\t" + HexBytes("Sesame", 6) + "\n", 1);
    ASSERT_EQ(verdicts.size(), 1u);
    EXPECT_EQ(verdicts[0][0], "1");
    // (The records' own levels may go with their records.)
    for (const std::string& l : Without(source, {"05", "0d"})) {
        // The length test must come first, since size() - 6 would wrap round on a shorter line and
        // make substr throw. The prefixes above have no slash, so they also drop the line of the
        // record level itself.
        if (l.size() < 6 || l.substr(l.size() - 6) != " level") continue;
        EXPECT_NE(std::find(clone.begin(), clone.end(), l), clone.end()) << l;
    }
}

TEST_F(NewFilesTest, TheNameOfAnOpenFileIsRefused) {
    DocumentRecord* first = NewFile("Taken.QZ3");
    ASSERT_NE(first, nullptr);
    // The first creation may have reported code 0, so the list is emptied to hold the refusal
    // alone.
    Reported().clear();
    EXPECT_EQ(NewFile("Taken.QZ3"), nullptr);
    EXPECT_EQ(Reported(), std::vector<int16_t>{800});
    // The refusal must leave the file that is already open in place, and add no second document
    // for it.
    EXPECT_EQ(OpenFileCount(), 1);
}

TEST_F(NewFilesTest, ANewFileWhoseScratchDatabaseCannotBeMadeIsDeletedAndSaysWhy) {
    // The scratch database takes its name from the new file: Fault.QZ3 gives Fault-.TMP in the
    // scratch folder. The faults are tied to that path, so Fault.QZ3 itself can still be written.
    const std::string scratch = std::string(FileSpecFolder(&ScratchFolderSpec())) + "Fault-.TMP";
    // Writing, extending and syncing all fail, so it does not matter which of them the engine
    // reaches first.
    for (const plat::FileOp op : {plat::FileOp::Write, plat::FileOp::Extend, plat::FileOp::Sync})
        plat::AddFileFault({op, scratch, 1, true});
    EXPECT_EQ(NewFile("Fault.QZ3"), nullptr);
    plat::ClearFileFaults();
    EXPECT_EQ(Reported(), std::vector<int16_t>{801});
    const auto listing = RootListing();
    EXPECT_EQ(std::find(listing.begin(), listing.end(), "Fault.QZ3"), listing.end());
    EXPECT_EQ(OpenFileCount(), 0);
}

// ---- Copies ----------------------------------------------------------------------------------

// The services as installed, noting the cursor on top while a clone copies
// the named objects' indexes (its last step before it closes); installed in
// their place while it lives.
class CloneCursorWitness final : public NewFileServices {
  public:
    // The layer installed so far has to be fetched before this object takes its place; otherwise
    // the calls would be forwarded to the witness itself.
    CloneCursorWitness() : inner_(NewFileLayer()) { InstallNewFileServices(this); }
    // Runs also when an ASSERT leaves the test early, so later tests do not call a destroyed
    // object.
    ~CloneCursorWitness() override { InstallNewFileServices(&inner_); }
    // A copy's destructor would put the inner services back while the first witness is still in
    // use.
    CloneCursorWitness(const CloneCursorWitness&) = delete;
    CloneCursorWitness& operator=(const CloneCursorWitness&) = delete;
    // Like the other overrides, this passes the call on unchanged, so the copies come out as they
    // would without the witness.
    void StoreDefaultWindowState(slots::Slot f) override { inner_.StoreDefaultWindowState(f); }
    void StoreRecordCount(slots::Slot f, int32_t n) override { inner_.StoreRecordCount(f, n); }
    void DefineFields(DocumentRecord* d) override { inner_.DefineFields(d); }
    void AddFirstRecord(DocumentRecord* d) override { inner_.AddFirstRecord(d); }
    void StoreCopyWindowState(DocumentRecord* d, slots::Slot c, bool exclusive,
                              bool clone) override {
        inner_.StoreCopyWindowState(d, c, exclusive, clone);
    }
    void MarkClonedState(slots::Slot c) override { inner_.MarkClonedState(c); }
    void CopyNameIndexes(slots::Slot source, slots::Slot c) override {
        // Read before the call is passed on, because the inner step might change the cursor.
        cursor = CurrentCursorKind();
        inner_.CopyNameIndexes(source, c);
    }
    void DrawBitmapMasked(HBITMAP b, const Rect* r, uint32_t t) override {
        inner_.DrawBitmapMasked(b, r, t);
    }
    // Stays -1 until CopyNameIndexes is called, so a clone that skips that step fails the cursor
    // check.
    int16_t cursor = -1;

  private:
    NewFileServices& inner_;
};

TEST_F(NewFilesTest, EachKindOfCopyCarriesItsRecordsMarkerAndSharingState) {
    struct Case {
        const char* what;
        uint8_t kind;
        bool hosted;
        int32_t records;  // in the copy, and its clean-close marker
        // The expected lowest bit of the copy's window flags: 1 from a file that is not hosted, 0
        // from a hosted one.
        uint32_t singleUser;
    };
    const Case cases[] = {
        {"byte copy", kCopyWhole, false, 1, 1},
        {"byte copy of a hosted file", kCopyWhole, true, 1, 0},
        {"compressed copy", kCopyCompressed, false, 1, 1},
        {"compressed copy of a hosted file", kCopyCompressed, true, 1, 0},
        {"clone", kCopyClone, false, 0, 1},
    };
    DocumentRecord* d = NewFile("Sales.QZ3");
    ASSERT_NE(d, nullptr);
    // Created after the new file, so only the copies below pass through it.
    CloneCursorWitness witness;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reported().clear();
        // Asking for exclusive access turns hosting off, and asking for shared access turns it on.
        // The check of d->hosted at the end of the pass relies on this.
        AcquireDefinitionAccess(d, !c.hosted);
        FileSpec destination = Spec("Copy.QZ3");
        uint8_t kind = c.kind;
        // An equal depth before and after shows that the copy took off each cursor it put on.
        const int16_t depth = CursorDepth();
        EXPECT_TRUE(SaveCopyAs(d, &destination, &kind, true, false));
        EXPECT_EQ(CursorDepth(), depth);
        if (c.kind == kCopyClone) {
            EXPECT_EQ(witness.cursor, kWatchKind) << "the watch while it copies";
        }
        EXPECT_TRUE(Reported().empty() || Reported() == std::vector<int16_t>{0});
        const FileFacts f = Facts("Copy.QZ3");
        EXPECT_EQ(f.records, c.records);
        EXPECT_EQ(f.marker, c.records) << "the copy opens without the consistency check";
        EXPECT_EQ(f.layouts, 1);
        EXPECT_EQ(f.windowFlags & 1u, c.singleUser);
        if (c.kind == kCopyClone) {
            DocumentState source;
            ASSERT_TRUE(ReadDocumentState(d->workingFile, &source));
            // The passwords' key stays; the clone counts as a copy made now.
            EXPECT_EQ(f.state.numbers[kStateCreated], source.numbers[kStateCreated]);
            // The clone's count goes one above the source's, while the source's own state is read
            // unchanged from its working file.
            EXPECT_EQ(f.state.numbers[kStateCopies], source.numbers[kStateCopies] + 1);
            EXPECT_NE(f.state.numbers[kStateCopiedAt], 0);
        }
        EXPECT_EQ(d->hosted != 0, c.hosted) << "the sharing state is put back";
        // A copy is built under a temporary name starting with ~QX; none of these may be left in
        // the root folder.
        const auto listing = RootListing();
        EXPECT_EQ(std::count_if(listing.begin(), listing.end(),
                                [](const std::string& n) { return n.rfind("~QX", 0) == 0; }),
                  0);
    }
    AcquireDefinitionAccess(d, true);
    // The destination open: 800, nothing written.
    Reported().clear();
    // The document's own file is the destination, which is certainly open.
    FileSpec open = d->spec;
    uint8_t kind = kCopyWhole;
    // The result is true although the copy is refused, so it does not mean that a copy was made;
    // the reported code tells.
    EXPECT_TRUE(SaveCopyAs(d, &open, &kind, true, false));
    EXPECT_EQ(Reported(), std::vector<int16_t>{800});
}

TEST_F(NewFilesTest, CopyFileDataWritesTheSourceByteForByte) {
    // 12305 bytes: three full blocks of 4096 and a last one of 17, so the copy has to handle a
    // short final block.
    Bytes content(3 * 4096 + 17);
    // Stepping by 7 runs through all 256 byte values, zeros and line ends included, so a copy that
    // treats the data as text would alter it.
    for (size_t i = 0; i < content.size(); ++i) content[i] = char(i * 7 + 3);
    Write("Source.BIN", content);
    FileSpec source = Spec("Source.BIN");
    HANDLE in = nullptr;
    ASSERT_EQ(OSOpen(&source, &in, 'R'), 0);
    const FileSpec destination = Spec("Target.BIN");
    int32_t counter = 0;
    EXPECT_TRUE(CopyFileData(in, &destination, nullptr, &counter));
    OSClose(in);
    // Three full blocks and the short one make four steps.
    EXPECT_EQ(counter, 4);
    EXPECT_EQ(Read("Target.BIN"), content);
}

TEST_F(NewFilesTest, AFailedOrCancelledCopyLeavesTheFileAtTheDestinationAsItWas) {
    DocumentRecord* d = NewFile("Sales.QZ3");
    ASSERT_NE(d, nullptr);
    const Bytes old = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
    FlushAllFiles();
    // Taken after the flush, so the size on disk is the file's full size.
    const uint64_t half = std::filesystem::file_size(host("Sales.QZ3")) / 2;
    // Keeps the case with 100 bytes free below the half-size one, so the two stay different
    // amounts.
    ASSERT_GT(half, 100u);
    struct Case {
        const char* what;
        uint8_t kind;
        uint64_t freeSpace;     // 0: the real disk; 1: half the source's size
        int16_t warningButton;  // 0: no warning expected
        bool failWrites;
    };
    const Case cases[] = {
        {"warning cancelled", kCopyWhole, 100, 2, false},
        {"full disk", kCopyWhole, 1, 1, false},
        {"failing write", kCopyWhole, 0, 0, true},
        {"failing write, compressed", kCopyCompressed, 0, 0, true},
        {"failing write, clone", kCopyClone, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written again for each case, so damage done by one copy cannot carry over into the next
        // check.
        Write("Target.QZ3", old);
        // The value 1 is a marker replaced by half the source's size; 100 is used as it stands, in
        // bytes.
        if (c.freeSpace) plat::SetDiskFreeSpace('C', c.freeSpace == 1 ? half : c.freeSpace);
        // Button 2 cancels at the warning. Button 1 goes on, so that case really runs out of space
        // in the middle of the copy.
        if (c.warningButton) responder.ExpectAlert(6928, c.warningButton);
        if (c.failWrites) {
            // The faults hit the temporary file and not Target.QZ3. The old file survives because
            // the copy is completed under the temporary name before it replaces anything.
            plat::AddFileFault({plat::FileOp::Write, "C:\\~QXCP000.TMP", 1, true});
            plat::AddFileFault({plat::FileOp::Extend, "C:\\~QXCP000.TMP", 1, true});
        }
        FileSpec destination = Spec("Target.QZ3");
        uint8_t kind = c.kind;
        (void)SaveCopyAs(d, &destination, &kind, true, false);
        // Faults, limits and scripted alerts are settled before the checks, so they affect neither
        // the reads below nor the next case.
        plat::ClearFileFaults();
        plat::ResetDiskFreeSpace();
        responder.VerifyDone();
        EXPECT_EQ(Read("Target.QZ3"), old);
        const auto listing = RootListing();
        EXPECT_EQ(std::count_if(listing.begin(), listing.end(),
                                [](const std::string& n) { return n.rfind("~QX", 0) == 0; }),
                  0);
    }
}

TEST_F(NewFilesTest, KindChangesProposeANewNameOnlyOverAnUntouchedProposal) {
    Write("Sales.QZ3", {'x'});
    const FileSpec source = Spec("Sales.QZ3");
    struct Case {
        const char* what;
        uint8_t from, to;
        const char* typed;
        const char* last;
        const char* proposal;  // null: none
    };
    // A new name is proposed only if the typed name equals the last proposal, ignoring case, and
    // the change is between copy and clone. Whole and compressed copies share the word "Copy", so
    // a change between them proposes nothing.
    const Case cases[] = {
        {"copy to clone", kCopyWhole, kCopyClone, "Sales Copy.QZ3", "Sales Copy.QZ3",
         "Sales Clone.QZ3"},
        {"clone back to copy", kCopyClone, kCopyWhole, "Sales Clone.QZ3", "Sales Clone.QZ3",
         "Sales Copy.QZ3"},
        {"lower case as written back", kCopyWhole, kCopyClone, "sales copy.qz3", "Sales Copy.QZ3",
         "Sales Clone.QZ3"},
        {"a typed name stays", kCopyWhole, kCopyClone, "Mine.QZ3", "Sales Copy.QZ3", nullptr},
        {"between copy kinds", kCopyWhole, kCopyCompressed, "Sales Copy.QZ3", "Sales Copy.QZ3",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint8_t proposal[256] = {};
        // The buffer is examined only when a proposal is expected; otherwise the result alone
        // counts.
        const bool proposed =
            ProposeAgain(&source, P(c.typed).data(), P(c.last).data(), c.from, c.to, proposal);
        EXPECT_EQ(proposed, c.proposal != nullptr);
        if (c.proposal) {
            EXPECT_EQ(Text(proposal), c.proposal);
        }
    }
}

// Adds a dialog driver in front of the usual responder, so that a test can answer the waiting
// dialog while a host and a guest share a file.
class SaveCopySharingTest : public loopbacktest::LoopbackTest {
  protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        Reported().clear();
        SetErrorReportHookForTest([](int16_t code) { Reported().push_back(code); });
        shell::SetResponder(&driver_);
    }
    void TearDown() override {
        EXPECT_TRUE(driver_.Done());
        // The driver is a member and dies with the fixture, so the usual responder has to be back
        // in place before that.
        shell::SetResponder(&responder);
        SetErrorReportHookForTest(nullptr);
        LoopbackTest::TearDown();
    }
    apptest::DialogDriver driver_{responder};
};

TEST_F(SaveCopySharingTest, AGuestsCopyIsRefusedAndACancelledWaitWritesNothing) {
    DocumentRecord* host = HostFile("Shared.QZ3");
    ASSERT_NE(host, nullptr);
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenGuest("Shared.QZ3", &guest), 0);
    const FileSpec copied = Spec("Copied.QZ3");
    responder.ExpectAlert(1578, 1);
    FileSpec destination = copied;
    uint8_t kind = kCopyWhole;
    (void)SaveCopyAs(guest, &destination, &kind, true, false);
    // Searches for 903 among the codes, because other reports may come with the refusal.
    EXPECT_NE(std::find(Reported().begin(), Reported().end(), 903), Reported().end());
    EXPECT_FALSE(OSExists(&copied));
    // The host's copy waits for the guest; the user gives up.
    driver_.Expect(530, [](shell::Dialog&) { return int16_t(2); });
    // The guest's attempt received this variable by address, so it is set again before the host's
    // copy.
    destination = copied;
    (void)SaveCopyAs(host, &destination, &kind, true, false);
    EXPECT_FALSE(OSExists(&copied));
    EXPECT_TRUE(host->hosted) << "still offered to its guests";
    ASSERT_TRUE(CloseDocumentFile(guest, false));
}

// ---- Templates --------------------------------------------------------------------------------

TEST_F(NewFilesTest, TemplateRowsSkipDotNamesDropTheExtensionAndSort) {
    struct Case {
        std::vector<std::string> entries;
        std::vector<std::string> rows;
    };
    // In the second case the extension is dropped in either letter case, giving "x" and
    // "Invoices", while ".txt" is not the program's own and stays. "." and ".." fall under the dot
    // rule.
    const Case cases[] = {
        {{".hidden", "b", "A"}, {"A", "b"}},
        {{"x.qz3", "Invoices.QZ3", "Notes.txt", ".", ".."}, {"Invoices", "Notes.txt", "x"}},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<uint8_t>> rows;
        // Rows are added one at a time in the order given, so the sorted result must come from
        // AddTemplateRow itself.
        for (const std::string& e : c.entries) AddTemplateRow(&rows, P(e).data());
        std::vector<std::string> texts;
        for (const auto& r : rows) texts.push_back(Text(r.data()));
        EXPECT_EQ(texts, c.rows);
    }
}

class TemplateFolderTest : public NewFilesTest {
  protected:
    void SetUp() override {
        NewFilesTest::SetUp();
        // The machine's own template folder, not the program folder's.
        SetTemplateFolderForTest("C:\\TEMPLATE\\");
        // The same folder written for host(), with a forward slash; MakeTemplate turns it into the
        // Windows form.
        templates_ = "TEMPLATE/";
    }
    void TearDown() override {
        SetTemplateFolderForTest(nullptr);
        NewFilesTest::TearDown();
    }
    // A database file at the path below the template folder.
    void MakeTemplate(const std::string& relative) {
        // Creates the folders above the file as well, so "Business/Contacts/People.QZ3" needs no
        // preparation.
        std::filesystem::create_directories(
            std::filesystem::path(host(templates_ + relative)).parent_path());
        std::string windows = "C:\\" + templates_ + relative;
        // "Business/Invoices.QZ3" becomes C:\TEMPLATE\Business\Invoices.QZ3, the form MakeFileSpec
        // is given.
        std::replace(windows.begin(), windows.end(), '/', '\\');
        FileSpec spec{};
        MakeFileSpec(windows.c_str(), &spec);
        FileRecord info{};
        WorkSlot file;
        ASSERT_TRUE(CreateDatabaseFile(file.slot, &spec, &info, false));
        GiveEmptyPasswords(file.slot);
        CloseFileSlot(file.slot);
    }
    std::string templates_;
};

TEST_F(TemplateFolderTest, FileAndFolderTemplatesAreCopiedAndOpened) {
    MakeTemplate("Business/Invoices.QZ3");
    MakeTemplate("Business/Contacts/People.QZ3");
    MakeTemplate("Business/Contacts/.hidden");
    // Only the folder directly below the template folder is a category; Contacts, one level
    // deeper, is a template inside it.
    ASSERT_EQ(TemplateCategories(), std::vector<std::string>{"Business"});

    // A file template proposes its name with the extension.
    responder.ExpectFile(Spec("Bills.QZ3"));
    // Categories count from 1, so this is "Business", and the template is named as its row shows
    // it, without the extension.
    CreateFromTemplate(1, P("Invoices").data());
    ASSERT_FALSE(responder.fileRequests().empty());
    EXPECT_EQ(responder.fileRequests().back().proposedName, "Invoices.QZ3");
    const FileSpec bills = Spec("Bills.QZ3");
    // The copy must be open under the name the user chose, not under the template's name.
    EXPECT_NE(FindOpenFileBySpec(&bills, false, false), nullptr);

    // A folder template makes the folder named without the extension.
    responder.ExpectFile(Spec("Contacts.qz3"));
    CreateFromTemplate(1, P("Contacts").data());
    EXPECT_EQ(responder.fileRequests().back().proposedName, "Contacts");
    EXPECT_TRUE(std::filesystem::exists(host("Contacts/People.QZ3")));
    EXPECT_FALSE(std::filesystem::exists(host("Contacts/.hidden")));

    // Again: the folder exists.
    Reported().clear();
    responder.ExpectFile(Spec("Contacts.qz3"));
    CreateFromTemplate(1, P("Contacts").data());
    // The second attempt reports 4004 and nothing else, so the existing folder is refused and not
    // merged into.
    EXPECT_EQ(Reported(), std::vector<int16_t>{4004});
}

TEST_F(TemplateFolderTest, TheDialogSavesItsCheckBoxOnlyWithOk) {
    // No category: no dialog, the caller goes on.
    EXPECT_FALSE(NewDatabaseDialog(false));
    MakeTemplate("Business/Invoices.QZ3");
    ASSERT_EQ(InitShellMenus(nullptr, nullptr), noErr);
    LoadMenuBar();
    // Starts with the preference off, so that both outcomes can be seen: unchanged after Cancel,
    // set after OK.
    const uint16_t flags = AppPrefs().flags & ~kPrefHideTemplates;
    AppPrefs().flags = flags;
    // The script sets item 7, the check box, to 1 and then leaves through item 2, Cancel.
    responder.ExpectDialog(8300, {{7, "", 1}}, 2);
    EXPECT_TRUE(NewDatabaseDialog(false));
    EXPECT_EQ(AppPrefs().flags, flags) << "Cancel changes nothing";
    // OK with "Create a new empty file": the preference is saved, the new
    // file's name asked for (cancelled here).
    responder.ExpectDialog(8300, {{7, "", 1}}, 4);
    responder.ExpectDialog(8300, {}, 1);
    // An empty answer cancels the request for a name. The preference must be saved all the same,
    // since OK was already given.
    responder.ExpectFile(std::nullopt);
    EXPECT_TRUE(NewDatabaseDialog(false));
    EXPECT_TRUE(AppPrefs().flags & kPrefHideTemplates);
    // The preferences are shared by the whole program, so the flag is put back for what runs
    // later.
    AppPrefs().flags = flags;
    DisposeMenuBar();
}

}  // namespace
