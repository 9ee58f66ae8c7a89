// Import Picture: the filter chosen by a file's extension, the filter
// library path kept inside the filters folder, the EPS and PICT headers
// checked against the file, the program's readers and a filter library of
// the tests' own (tests/filter) run on real files, and the picture or its
// reference stored in the active container field.
#include "app/docwindow/picture_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/docwindow/browse_areas.h"
#include "app/docwindow/clipboard_targets.h"
#include "app/docwindow/container_kinds.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/undo_actions.h"
#include "app/docwindow/window_geometry.h"
#include "app/files/documents.h"
#include "app/files/temp_folder.h"
#include "app/layout/layout_lists.h"
#include "app/records/named_objects.h"
#include "app/support/memory_calls.h"
#include "browse_form_support.h"
#include "test_port.h"
#include "toolbox/image_pictures.h"
#include "toolbox/settings.h"
#include "win/files.h"
#include "window_support.h"

namespace {

using namespace windowtest;

// Builds small EPS, GIF, JPEG and PICT files in memory, writes them to disk and imports them into
// a container field, then compares the returned code and the kinds stored. Filter lookup, library
// paths and header checks are also tested directly, without an import. A filter comes from an
// entry in this settings section, matched by extension or by the dialog's description. Import
// tests call EnterPicture first, because the import stores into the active field, and then name
// the file through LastPictureFileSpec or a scripted dialog answer. PictureFilters() is state
// shared between tests, so the fixture resets it at both ends.
constexpr char kSection[] = "4.0 Picture Filters";

// Stores the low byte first, so 30 becomes 1E 00 00 00. The vector must already reach at + 4
// bytes, since nothing is grown here.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// An EPS file: the binary header, "%!PS" text of psLength bytes, then the
// previews given (each empty: none).
std::vector<uint8_t> Eps(const std::string& meta, const std::string& tiff,
                         const std::string& postScript = "%!PS-Adobe-3.0 EPSF-3.0\n") {
    // The 30 header bytes start as zeros, so a preview that is left out keeps offset 0 and length
    // 0.
    std::vector<uint8_t> b(30, 0);
    const uint8_t marker[] = {0xC5, 0xD0, 0xD3, 0xC6};
    std::memcpy(b.data(), marker, 4);
    Put32(b, 4, 30);
    Put32(b, 8, uint32_t(postScript.size()));
    b.insert(b.end(), postScript.begin(), postScript.end());
    if (!meta.empty()) {
        // The offset is the size before the preview is appended. With the default text of 24 bytes
        // the metafile starts at 30 + 24 = 54; after an 8-byte metafile the TIFF starts at 62.
        Put32(b, 12, uint32_t(b.size()));
        Put32(b, 16, uint32_t(meta.size()));
        b.insert(b.end(), meta.begin(), meta.end());
    }
    if (!tiff.empty()) {
        Put32(b, 20, uint32_t(b.size()));
        Put32(b, 24, uint32_t(tiff.size()));
        b.insert(b.end(), tiff.begin(), tiff.end());
    }
    return b;
}

// A 1 x 1 GIF.
const std::vector<uint8_t> kGif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 1, 0,    1, 0, 0x80, 0,
                                   0,    0xFF, 0xFF, 0xFF, 0,    0,    0, 0x2C, 0, 0, 0,    0,
                                   1,    0,    1,    0,    0,    2,    2, 0x44, 1, 0, 0x3B};

// A 16 x 8 JPEG made by the toolbox's coder.
std::vector<uint8_t> Jpeg() {
    std::vector<uint8_t> pixels(16 * 8);
    // Palette indexes alternate 0 and 1, giving black and white columns, one byte a pixel.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i % 2);
    RGBQUAD palette[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    const BitmapDescription bitmap{pixels.data(), palette, 16, 8, 16, 8};
    Handle h = BitmapToJPEG(&bitmap);
    // The bytes are copied out before the handle that holds them is disposed of.
    std::vector<uint8_t> out(reinterpret_cast<uint8_t*>(*h),
                             reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
    DisposeHandle(h);
    return out;
}

// A PICT file of `size` bytes: the 512-byte header, then a version 1
// picture of frame 0 0 20 30.
std::vector<uint8_t> Pict(size_t size) {
    std::vector<uint8_t> b(512, 0);
    // Fourteen bytes: a size word of 14, the frame as four big-endian words, the version bytes and
    // the end opcode. A whole file is therefore 512 + 14 = 526 bytes.
    const uint8_t picture[] = {0, 14, 0, 0, 0, 0, 0, 20, 0, 30, 0x11, 0x01, 0xFF, 0};
    b.insert(b.end(), picture, picture + sizeof picture);
    // Cuts as well as pads: 600 adds zeros after the picture, while 525 loses its last byte and
    // makes a file that is too short.
    b.resize(size, 0);
    return b;
}

std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

class PictureImportTest : public BrowseFormTest {
  protected:
    void SetUp() override {
        BrowseFormTest::SetUp();
        ResetPictureFilters();
        // The section seeded from the template, then other formats sent to
        // the tests' own filter library.
        ASSERT_EQ(LoadPictureFilters(true), 0);
        for (const char* key : {"Tag Image File Format (*.TIF)", "Aldus/Windows Metafile (*.WMF)"})
            ASSERT_NE(ML_WriteOrleskProfileString(kSection, key,
                                                  std::string("SYSTEM\\QXTEST32, ")
                                                      .append(key[0] == 'T' ? "TIF" : "WMF")
                                                      .c_str()),
                      0);
    }
    void TearDown() override {
        // Flags such as storeReference and the loaded entries would otherwise carry over into the
        // next test.
        ResetPictureFilters();
        BrowseFormTest::TearDown();
    }

    FileSpec Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = "C:\\" + name;
        // CREATE_ALWAYS replaces an earlier file of the same name, so a test can write one name
        // repeatedly, as the two passes over the reader table do.
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method must
        // return a FileSpec.
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        CloseHandle(h);
        FileSpec spec{};
        MakeFileSpec(path.c_str(), &spec);
        return spec;
    }

    // One record, a form with the picture field, the field entered.
    void EnterPicture() {
        AddRecord(d_, 1, {{kName, ""}});
        SetRecordCounter(d_, 1);
        // The form is rebuilt as one body part holding just the picture field. The field's bounds
        // are written straight into the layout object, so the body metrics are computed
        // afterwards, and the window is opened and drawn before the field is entered.
        DisposePartList(d_);
        AddPartOfKind(d_, kPartBody, 200);
        const int16_t picture = PlaceField(kPicture);
        int16_t count = 0;
        Handle objects = GetLayoutObjectList(d_->currentLayout, &count);
        LayoutObjectAt(objects, picture)->bounds = Rect{10, 10, 200, 100};
        ComputeBodyMetrics(d_);
        OpenWindow();
        // Held in a member so that the port outlives this method and is still there while the test
        // runs.
        port_ = std::make_unique<BitmapTestPort>(240, 120);
        DrawOnTestPort(d_, *port_, 240, 120);
        int16_t extra = 0;
        // A failed ASSERT here leaves this helper but not the test that called it, so later
        // failures in that test may come from a field that was never entered.
        ASSERT_EQ(EnterFieldAt(d_, 1, picture, 1, 1, &extra), 0);
        ASSERT_EQ(EditState().displayKind, kDisplayContainer);
    }

    // The stored value's kinds in order, and the "PTFR" item when there.
    std::vector<std::string> StoredKinds(std::vector<uint8_t>* reference = nullptr) {
        std::vector<std::string> out;
        FlavorList l{};
        ClearFlavorList(&l);
        // A value that can't be read gives an empty list, which the tests take to mean that
        // nothing is stored.
        if (!ReadContainerValue(d_, objects::kContainer, EditState().containerKey.data(), &l))
            return out;
        for (uint16_t i = 0; i < l.count; ++i) {
            const OSType t = l.items[i].type;
            // The high byte of the type is its first character, so 0x4A504547 becomes "JPEG".
            // Trailing spaces stay, which is why the tables say "EPS " with four characters.
            out.push_back({char(t >> 24), char(t >> 16), char(t >> 8), char(t)});
            if (t == kinds::kPictureRef.list() && reference) {
                // The item's data is a handle kept as an integer. Its bytes are copied into the
                // caller's vector because the list is disposed of before returning.
                auto h = reinterpret_cast<Handle>(l.items[i].data);
                reference->assign(reinterpret_cast<uint8_t*>(*h),
                                  reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
            }
        }
        DisposeFlavorList(&l);
        return out;
    }
};

// ---- Choosing the filter ------------------------------------------------------------------

TEST_F(PictureImportTest, TheListComesFromTheTemplateWithEveryPatternFirst) {
    ASSERT_EQ(LoadPictureFilters(true), 0);
    const PictureFilterState& s = PictureFilters();
    // The "All available" entry and thirteen formats.
    ASSERT_EQ(s.entries.size(), 14u);
    EXPECT_EQ(s.entries[0].description, "All available");
    EXPECT_EQ(s.entries[0].pattern.substr(0, 17), "*.CGM;*.BMP;*.TIF");
    EXPECT_EQ(s.entries[13].description, "Encapsulated PostScript (*.EPS)");
    EXPECT_EQ(s.entries[13].pattern, "*.EPS");
    // The dialog's form: pairs of strings, an empty one last.
    EXPECT_EQ(s.dialogTypes.substr(0, 14), std::string("All available\0", 14));
    // The explicit length is needed because a plain literal would end at its first zero byte: five
    // characters, the zero that ends the string and the one that ends the list make 7.
    EXPECT_EQ(s.dialogTypes.substr(s.dialogTypes.size() - 7), std::string("*.EPS\0\0", 7));
}

TEST_F(PictureImportTest, TheExtensionAfterTheLastFullStopChoosesTheFilter) {
    // Loaded again because SetUp changed two entries after its own load; the photo.tif rows expect
    // the library written there.
    ASSERT_EQ(LoadPictureFilters(true), 0);
    struct Case {
        const char* file;
        bool found;
        const char* library;
        const char* extra;
    } cases[] = {
        {"photo.tif", true, "SYSTEM\\QXTEST32.flt", ""},
        {"photo.final.tif", true, "SYSTEM\\QXTEST32.flt", ""},
        {"PHOTO.JPG", true, "*JPEG.flt", ""},
        {"art.eps", true, "*EPSF.flt", "SYSTEM\\QXTIFF32"},
        {"noextension", false, "", ""},
        {"photo.tif.xyz", false, "", ""},
    };
    // Case doesn't matter to the match, and an unknown last extension isn't retried with the one
    // before it: photo.tif.xyz finds nothing. A failed lookup must also leave both strings empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PictureFilterChoice choice;
        EXPECT_EQ(FindPictureFilter(c.file, kAllAvailableFilters, &choice), c.found);
        EXPECT_EQ(choice.library, c.library);
        EXPECT_EQ(choice.extra, c.extra);
    }
    // A description chosen in the dialog wins over the extension.
    PictureFilterChoice choice;
    EXPECT_TRUE(FindPictureFilter("photo.tif", "JPEG (*.JPG)", &choice));
    EXPECT_EQ(choice.library, "*JPEG.flt");
    // An unknown description fails outright; it doesn't fall back to the .tif extension, which
    // would have matched.
    EXPECT_FALSE(FindPictureFilter("photo.tif", "No such kind", &choice));
}

TEST_F(PictureImportTest, FilterLibrariesAreTakenFromTheFiltersFolderOnly) {
    struct Case {
        const char* library;
        bool accepted;
    } cases[] = {
        {"SYSTEM\\QXTEST32.flt", true}, {"system/qxtest32.flt", true},  {"QXTEST32.flt", true},
        {"C:\\QXTEST32.flt", false},    {"\\QXTEST32.flt", false},      {"..\\QXTEST32.flt", false},
        {"SYSTEM\\..\\X.flt", false},   {"OTHER\\QXTEST32.flt", false}, {"SYSTEM\\", false},
        {"SYSTEM\\*.flt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        // An empty path means refusal. Slash direction and case are forgiven, and a bare name is
        // placed under SYSTEM, but a drive, a leading backslash, a parent step, another folder, a
        // missing name or a wildcard is refused.
        const std::string path = FilterLibraryPath(c.library);
        EXPECT_EQ(!path.empty(), c.accepted);
        if (c.accepted) {
            EXPECT_NE(path.find("\\SYSTEM\\"), std::string::npos) << path;
        }
    }
}

// ---- Headers ---------------------------------------------------------------------------------

TEST_F(PictureImportTest, EpsHeadersAreCheckedAgainstTheFile) {
    // Laid out as header 0 to 30, text to 54, metafile to 62 and TIFF to 71. Claiming a size of 70
    // in the row below therefore puts the end of the TIFF one byte past the file.
    const std::vector<uint8_t> both = Eps("WMF-BITS", "TIFF-BITS");
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        uint64_t size;  // 0: the file's own
        int16_t code;
        bool tiff;
    } cases[] = {
        {"both previews: TIFF", both, 0, 0, true},
        {"metafile only", Eps("WMF-BITS", ""), 0, 0, false},
        {"no preview", Eps("", ""), 0, kPictureEpsNoPostScript, false},
        {"no %!PS after the header", Eps("W", "T", "PS-Adobe"), 0, kPictureEpsNoPostScript, false},
        {"preview past the end", both, both.size() - 1, kPictureInvalid, false},
        {"not the marker", Bytes(std::string(30, 'x') + "%!PS"), 0, kPictureInvalid, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EpsLayout layout;
        // The parser gets just the head and is told the file size separately, so ranges are judged
        // without the rest of the bytes. Taking first() needs rows of at least kEpsHeadBytes; the
        // shortest one here has 34.
        EXPECT_EQ(ParseEpsHead(std::span(c.file).first(kEpsHeadBytes),
                               c.size ? c.size : c.file.size(), &layout),
                  c.code);
        // The layout is looked at only after success; nothing is expected of it after a refusal.
        if (c.code == 0) {
            EXPECT_EQ(layout.tiffPreview, c.tiff);
        }
    }
    // Offsets and lengths that wrap or point into the header.
    for (auto [at, value] :
         {std::pair{8, 0xFFFFFFF0u}, std::pair{4, 2u}, std::pair{24, 0xFFFFFFFFu}}) {
        std::vector<uint8_t> bad = both;
        // The text length 0xFFFFFFF0 added to offset 30 would wrap to 14 in 32 bits and seem to
        // fit in the file. The offset 2 puts the text inside the header, and the last pair gives
        // the TIFF a length that wraps in the same way.
        Put32(bad, size_t(at), value);
        EpsLayout layout;
        EXPECT_EQ(ParseEpsHead(std::span(bad).first(kEpsHeadBytes), bad.size(), &layout),
                  kPictureInvalid)
            << at;
    }
}

TEST_F(PictureImportTest, PictFramesAndVersionsAreChecked) {
    struct Case {
        std::vector<uint8_t> picture;
        int16_t code;
    } cases[] = {
        {{0, 14, 0, 0, 0, 0, 0, 20, 0, 30, 0x11, 0x01}, 0},
        {{0, 14, 0, 0, 0, 0, 0, 20, 0, 30, 0x00, 0x11}, 0},
        {{0, 14, 0, 0, 0, 0, 0, 20, 0, 30, 0x00, 0x00}, 0},
        {{0, 14, 0, 0, 0, 0, 0, 20, 0, 30, 0x12, 0x01}, kPictureInvalid},
        {{0, 14, 0, 0, 0, 30, 0, 20, 0, 30, 0x11, 0x01}, kPictureInvalid},  // no width
        {{0, 14, 0, 20, 0, 0, 0, 20, 0, 30, 0x11, 0x01}, kPictureInvalid},  // no height
        {{0, 14, 0, 0, 0, 0, 0, 20, 0, 30, 0x11}, kPictureInvalid},
    };
    // Twelve bytes are enough, up to the two version bytes, and eleven are refused. The size word
    // isn't held against the length: the accepted rows say 14 but hold 12. A frame needs right
    // beyond left and bottom beyond top.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(CheckPictFilePicture(cases[i].picture), cases[i].code) << i;
}

// ---- Reading files -----------------------------------------------------------------------------

TEST_F(PictureImportTest, EachReaderGivesItsKindsOrTheReportersCode) {
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        int16_t reported;
        std::vector<std::string> kinds;
    } cases[] = {
        {"photo.jpg", Jpeg(), 0, {"JPEG", "PICT"}},
        {"logo.gif", kGif, 0, {"GIFf", "PICT"}},
        {"art.pct", Pict(600), 0, {"PICT"}},
        {"short.pct", Pict(525), 708, {}},
        {"broken.jpg", Bytes("not a jpeg at all"), 708, {}},
        {"broken.gif", Bytes("GIF"), 708, {}},
        {"scan.tif", Bytes("TIFF image"), 0, {"META", "PICT"}},
        {"scan.final.tif", Bytes("TIFF image"), 0, {"META", "PICT"}},
        {"cancel.tif", Bytes("CANCEL"), 1, {}},
        {"memory.tif", Bytes("NOMEM"), 2004, {}},
        {"liar.tif", Bytes("LIAR"), 2004, {}},
        {"drawing.cgm", Bytes("CGM"), 707, {}},  // its library is not installed
        {"art.eps", Eps("WMF", "TIFF"), 0, {"META", "PICT", "EPS "}},
        {"nopreview.eps", Eps("", ""), 706, {}},
        {"nops.eps", Eps("W", "T", "PS-Adobe"), 706, {}},
    };
    // The field is entered once for all rows, so each successful import replaces the value left by
    // the row before.
    EnterPicture();
    // A file that stores no compatible pictures keeps the PICT only where
    // it is the picture itself.
    for (const bool compatible : {true, false}) {
        // Just this one option bit changes; the document's other options are kept.
        d_->documentOptions = uint16_t(compatible ? d_->documentOptions & ~kNoCompatibleGraphics
                                                  : d_->documentOptions | kNoCompatibleGraphics);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.file) + (compatible ? "" : ", no compatible pictures"));
            std::vector<std::string> kinds = c.kinds;
            // PICT is dropped where another kind stands beside it. For art.pct it is the sole kind
            // and stays, as otherwise nothing would be stored.
            if (!compatible && kinds.size() > 1) std::erase(kinds, "PICT");
            // Taken before the import because a failed or cancelled one must leave the old value
            // alone: after short.pct the field still holds the PICT from art.pct.
            const std::vector<std::string> before = StoredKinds();
            LastPictureFileSpec() = Write(c.file, c.bytes);
            EXPECT_EQ(ImportPictureIntoWindow(d_), c.reported);
            EXPECT_EQ(StoredKinds(), c.reported == 0 ? kinds : before);
        }
    }
    // The EPS preview's private folder is gone again.
    WIN32_FIND_DATAA found;
    // Searches the temporary folder by the start of the name, since the rest of it isn't known
    // here.
    const std::string pattern = std::string(FileSpecFolder(&TempFolderSpec())) + "QXEPS*";
    HANDLE h = FindFirstFileA(pattern.c_str(), &found);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE) << found.cFileName;
    // A search handle exists only when something was found, which is also the case where the check
    // above has failed.
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
}

TEST_F(PictureImportTest, TheFiltersOwnAnswersEndTheImport) {
    EnterPicture();
    LastPictureFileSpec() = Write("scan.tif", Bytes("TIFF image"));
    struct Case {
        const char* value;
        bool showOptions;
        int16_t reported;
    } cases[] = {
        {"SYSTEM\\QXTEST32, TIF, ask", true, 1},   // the options dialog cancelled: silent
        {"SYSTEM\\QXTEST32, TIF, ask", false, 0},  // no dialog shown
        {"SYSTEM\\QXTEST32, TIF, old", false, 2004}, {"..\\SYSTEM\\QXTEST32, TIF", false, 707},
        {"C:\\QXTEST32, TIF", false, 707},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The entry is rewritten without loading the filters again, and the import has to follow
        // the new value. The first two rows share one entry, so their different results come from
        // showOptions alone.
        ASSERT_NE(ML_WriteOrleskProfileString(kSection, "Tag Image File Format (*.TIF)", c.value),
                  0);
        PictureFilters().showFilterOptions = c.showOptions;
        // Entries whose library lies outside the filters folder report 707, the code drawing.cgm
        // gets for a library that isn't installed.
        EXPECT_EQ(ImportPictureIntoWindow(d_), c.reported);
    }
    PictureFilters().showFilterOptions = false;
}

TEST_F(PictureImportTest, AReferencedJpegStoresItsFileAndASixteenByteReference) {
    EnterPicture();
    LastPictureFileSpec() = Write("photo.jpg", Jpeg());
    // Switched on for this one import and off again after it, as the flag is shared by later
    // imports.
    PictureFilters().storeReference = true;
    ASSERT_EQ(ImportPictureIntoWindow(d_), 0);
    PictureFilters().storeReference = false;
    std::vector<uint8_t> reference;
    const std::vector<std::string> kinds = StoredKinds(&reference);
    ASSERT_FALSE(kinds.empty());
    // The order matters to this test: file-reference items first, the picture reference last.
    EXPECT_EQ(kinds.back(), "PTFR");
    EXPECT_EQ(kinds.front(), "NAME") << "the file-reference items come first";
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "JPEG"), 0) << "the bytes stay in the file";
    // Frame top 0, left 0, bottom 8, right 16 (big-endian), then the kind:
    // a PICT frame of a JPEG.
    const std::vector<uint8_t> expected = {0, 0, 0, 0, 0, 8, 0, 16, 0x11, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(reference, expected);
}

}  // namespace

namespace {

TEST_F(PictureImportTest, TheCommandImportsTheChosenFileAndACancelImportsNothing) {
    EnterPicture();
    const FileSpec photo = Write("photo.jpg", Jpeg());
    // No file stands for a cancelled dialog. The command then returns 1, the same code as a cancel
    // inside a filter.
    responder.ExpectFile(std::nullopt);
    EXPECT_EQ(ImportPictureCommand(d_), 1);
    EXPECT_TRUE(StoredKinds().empty());
    responder.ExpectFile(photo);
    EXPECT_EQ(ImportPictureCommand(d_), 0);
    // The file came from the dialog's answer; this test never sets LastPictureFileSpec itself.
    EXPECT_EQ(StoredKinds().front(), "JPEG");
    EXPECT_FALSE(PictureFilters().showFilterOptions);
    EXPECT_EQ(PictureFilters().currentDescription, kAllAvailableFilters);
}

// A referenced file gone: error 100 naming it, then the dialog to choose
// another unless the field is read-only; a file still there needs nothing.
TEST_F(PictureImportTest, AMissingReferencedFileIsChosenAgain) {
    EnterPicture();
    LastPictureFileSpec() = Write("photo.jpg", Jpeg());
    PictureFilters().storeReference = true;
    ASSERT_EQ(ImportPictureIntoWindow(d_), 0);
    PictureFilters().storeReference = false;
    // A copy of the key, so later calls don't depend on what EditState holds by then.
    const auto key = EditState().containerKey;
    Reported().clear();
    // False means that no new file was chosen, which covers both a file that is still there and
    // one that couldn't be replaced.
    EXPECT_FALSE(RelocateReferencedPicture(d_, key.data()));
    EXPECT_TRUE(Reported().empty()) << "the file is there";

    ASSERT_TRUE(DeleteFileA("C:\\photo.jpg"));
    // Only the alert is scripted in this part, with no file answer, because a read-only field must
    // not reach the dialog.
    EditState().flags |= kEditReadOnly;
    responder.ExpectAlert(1003, 1);
    EXPECT_FALSE(RelocateReferencedPicture(d_, key.data()));
    EXPECT_EQ(Reported(), std::vector<int16_t>{100});
    EditState().flags &= uint16_t(~kEditReadOnly);

    // Emptied so that the list below shows the second attempt's error alone.
    Reported().clear();
    const FileSpec other = Write("other.gif", kGif);
    responder.ExpectAlert(1003, 1);
    responder.ExpectFile(other);
    EXPECT_TRUE(RelocateReferencedPicture(d_, key.data()));
    EXPECT_EQ(Reported(), std::vector<int16_t>{100});
    // With storeReference off again, the new picture's own data is stored, so the first kind is
    // GIFf and not the NAME that leads a referenced picture.
    EXPECT_EQ(StoredKinds().front(), "GIFf");
}

}  // namespace
