// The flavour numbering: the type table, Paste Special's names and result
// texts from the resource library, the 3-byte set, and the clipboard and
// drag scans with their order rules (the sound only without a movie; DIB
// and TIFF never asked for).
#include "app/docwindow/flavour_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/support/toolbox_context.h"
#include "app_fixture.h"
#include "toolbox/drag.h"
#include "toolbox/scrap.h"
#include "win/clipboard.h"
#include "win/modules.h"

namespace {

// These texts are Pascal strings: the first byte holds the length and the characters follow
// without an end mark. A length of 4 before "TEXT" therefore yields those four characters and
// nothing after them.
std::string FlavourText(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p) + 1, p[0]);
}

// The type table is one unbroken run of four-character codes, so a flavour's code starts at byte 4
// * i. For kFlavourTiff, index 10, that is bytes 40 to 43.
std::string Code(FlavourIndex i) {
    return std::string(kFlavourTypeTable + 4 * i, 4);
}

class FlavourSetTest : public apptest::AppTest {};

TEST_F(FlavourSetTest, EachFlavourHasItsCodeNameAndResultText) {
    struct Row {
        FlavourIndex index;
        const char* code;
        const char* name;
        const char* result;
    };
    // Flavours without a text of their own, such as EPS and TIFF, share this pair with
    // kFlavourNone, so a name of "Unknown" does not tell that the index was bad.
    const std::string unknown = "Unknown", unknownResult = "an unknown type";
    const std::string macSound = "a sound compatible with Quindoral Pro for the Macintosh";
    // The rows stand in index order, because the loop below takes a row's position for its flavour
    // index. A flavour inserted in the numbering needs its row at the same place.
    const std::vector<Row> rows = {
        {kFlavourText, "TEXT", "Formatted Text", "formatted text"},
        {kFlavourWinText, "WTXT", "Unformatted Text", "text without any formatting"},
        {kFlavourPict, "PICT", "Picture (PICT)",
         "a picture compatible with Quindoral Pro for the Macintosh. This format is the best for "
         "crossplatform usage"},
        {kFlavourSound, "snd ", "Sound (Crossplatform)", macSound.c_str()},
        {kFlavourLayout, "QXP3", "Layout Object(s)", "Quindoral Pro layout object(s)"},
        {kFlavourEps, "EPS ", "Unknown", "an unknown type"},
        {kFlavourMovie, "moov", "Unknown", "an unknown type"},
        {kFlavourMetafile, "META", "Picture (Metafile)",
         "a Metafile picture. This format is better than a Bitmap for printing and often takes "
         "less disk space"},
        {kFlavourBitmap, "BIT ", "Bitmap",
         "a Bitmap picture. This format can use a lot of disk space, but is exactly what you see "
         "on the screen"},
        {kFlavourDib, "DIB ", "Picture (DIB)", "a Device Independent Bitmap picture"},
        {kFlavourTiff, "TIFF", "Unknown", "an unknown type"},
        {kFlavourWave, "WAVE", "Sound (Crossplatform)", macSound.c_str()},
        {kFlavourMoviePath, "PATH", "QuickTime Movie", "a QuickTime for Windows movie reference"},
        {kFlavourDocumentRef, "PTFR", "Document Reference", "a document reference"},
        {kFlavourEmbedded, "EMBO", "%s", "%s"},
        {kFlavourEmbedSource, "EMBS", "Unknown", "an unknown type"},
        {kFlavourFileName, "OFN ", "Unknown", "an unknown type"},
        {kFlavourLinkSource, "LNKS", "%s", "%s"},
        {kFlavourFileRef, "NAME", "External Movie or file reference",
         "a QuickTime for Windows movie reference or a Quindoral Pro external picture reference"},
        {kFlavourGif, "GIFf", "Picture (GIF)", "a GIF picture"},
        {kFlavourJpeg, "JPEG", "Picture (JPEG)", "a JPEG picture"},
        {kFlavourNone, "xxxx", "Unknown", "an unknown type"},
    };
    ASSERT_EQ(rows.size(), size_t(kFlavourCount));
    // 22 flavours of 4 characters make 88. The string constructor stops at the first zero byte, so
    // this also shows that the table has none inside it and one right behind it.
    EXPECT_EQ(std::string(kFlavourTypeTable).size(), 88u);
    for (size_t n = 0; n < rows.size(); ++n) {
        const Row& r = rows[n];
        SCOPED_TRACE(r.code);
        EXPECT_EQ(size_t(r.index), n);
        EXPECT_EQ(Code(r.index), r.code);
        // The cast gives FlavorCode the array of five characters that a literal would be: four for
        // the code and the closing zero. Each code in the rows must therefore be exactly four
        // long, with blanks filling "EPS " and "BIT ".
        EXPECT_EQ(FlavourOfType(FlavorCode(*reinterpret_cast<const char(*)[5]>(r.code))), r.index);
        // The two type numbers hold the code in opposite byte orders. For "PICT" the letter P,
        // 0x50, is the top byte of the drag type and the lowest byte of the scrap type, so one
        // cannot stand in for the other.
        EXPECT_EQ(FlavourDragType(r.index) >> 24, uint32_t(uint8_t(r.code[0])));
        EXPECT_EQ(FlavourScrapType(r.index) & 0xFF, uint32_t(uint8_t(r.code[0])));
        // 256 bytes hold the longest Pascal string: the length byte and 255 characters.
        uint8_t name[256] = {}, result[256] = {};
        GetFlavourName(r.index, name);
        GetFlavourResultText(r.index, result);
        EXPECT_EQ(FlavourText(name), r.name);
        EXPECT_EQ(FlavourText(result), r.result);
    }
    EXPECT_EQ(FlavourOfType(FlavorCode("styl")), kFlavourNone) << "outside the table";
}

TEST_F(FlavourSetTest, IndexIsBitOfByteIndexDivEight) {
    FlavourSet set;
    EXPECT_TRUE(set.Empty());
    set.Add(kFlavourText);
    set.Add(kFlavourTiff);  // 10: byte 1, value 4
    set.Add(kFlavourGif);   // 19: byte 2, value 8
    // Three bytes give 24 places for the 22 flavours. The last index, 21, falls in byte 2 with the
    // value 32, so two more flavours would fit before the set had to grow.
    EXPECT_EQ(set.bits, (std::array<uint8_t, 3>{0x01, 0x04, 0x08}));
    EXPECT_TRUE(set.Has(kFlavourGif));
    // JPEG is index 20, the neighbour of GIF in the same byte with the value 16. A test of the
    // byte alone instead of the bit would fail here.
    EXPECT_FALSE(set.Has(kFlavourJpeg));
    set.Clear();
    EXPECT_TRUE(set.Empty());
}

// What the fake clipboard offers, by scrap type and OLE format, and what
// it was asked, in order.
std::set<OSType> g_offeredTypes;
// The fakes are free functions, so the tests hand them their answers and read their log through
// these globals. They outlive a test and must be cleared before use.
std::set<UINT> g_offeredFormats;
std::vector<std::string> g_asked;

// Unpacks a scrap type from its lowest byte upwards, which gives the code back in reading order
// for the log.
std::string ScrapCode(OSType t) {
    return {char(t & 0xFF), char(t >> 8 & 0xFF), char(t >> 16 & 0xFF), char(t >> 24 & 0xFF)};
}

bool FakeScrapHas(OSType type) {
    g_asked.push_back(ScrapCode(type));
    return g_offeredTypes.count(type) != 0;
}

// The prefix tells questions to the OLE side from those to the scrap. The name starts empty
// because Windows gives no name for its predefined formats; such a question would be logged as
// "ole " alone.
bool FakeOleHas(UINT format) {
    char name[64] = "";
    GetClipboardFormatNameA(format, name, sizeof name);
    g_asked.push_back(std::string("ole ") + name);
    return g_offeredFormats.count(format) != 0;
}

FlavourSet SetOf(std::initializer_list<FlavourIndex> flavours) {
    FlavourSet s;
    for (FlavourIndex i : flavours) s.Add(i);
    return s;
}

// A scan's case: what is offered (flavours, clipboard formats or drag
// types) and the set the scan must find.
template <class Offer>
struct ScanCase {
    const char* what;
    std::vector<Offer> offered;
    FlavourSet expected;
};

TEST_F(FlavourSetTest, TheClipboardScanFollowsItsOrderAndRules) {
    using Case = ScanCase<FlavourIndex>;
    const std::vector<Case> cases = {
        {"a movie and a sound give the movie only",
         {kFlavourMovie, kFlavourSound},
         SetOf({kFlavourMovie})},
        {"a sound alone", {kFlavourSound}, SetOf({kFlavourSound})},
        {"DIB alone gives nothing", {kFlavourDib}, {}},
        {"TIFF alone gives nothing", {kFlavourTiff}, {}},
        {"xxxx is never asked for", {kFlavourNone}, {}},
        {"OLE formats come from the OLE clipboard",
         {kFlavourEmbedded, kFlavourLinkSource},
         SetOf({kFlavourEmbedded, kFlavourLinkSource})},
        {"text and a picture",
         {kFlavourText, kFlavourWinText, kFlavourPict, kFlavourDib},
         SetOf({kFlavourText, kFlavourWinText, kFlavourPict})},
    };
    // With a probe the scan asks these two functions instead of the real clipboard, so both the
    // answers and the order of the questions are under the test's control.
    const ClipboardProbe probe{FakeScrapHas, FakeOleHas};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_offeredTypes.clear();
        g_offeredFormats.clear();
        // Each flavour is offered on both sides, as a scrap type and as the Windows format it maps
        // to. An empty result for DIB or TIFF thus comes from the scan's rules and not from a
        // missing offer.
        for (FlavourIndex i : c.offered) {
            g_offeredTypes.insert(FlavourScrapType(i));
            Boolean prefixed = false;
            g_offeredFormats.insert(ML_MapMacToWinType(FlavourScrapType(i), &prefixed));
        }
        ClipboardFlavours().Add(kFlavourJpeg);  // left from before: cleared by the scan
        // Clearing the log for each case leaves the last one's questions after the loop. That case
        // offers no movie, so "snd " is in the list below, and the 19 entries are the 22 flavours
        // less DIB, TIFF and xxxx.
        g_asked.clear();
        ScanClipboardFlavours(&probe);
        EXPECT_EQ(ClipboardFlavours(), c.expected);
    }
    // With a movie offered the sound is not asked for at all.
    EXPECT_EQ(g_asked, (std::vector<std::string>{
                           "TEXT", "PICT", "QXP3", "EPS ", "moov", "GIFf", "JPEG", "snd ", "PATH",
                           "META", "PTFR", "NAME", "WTXT", "BIT ", "WAVE", "ole Embedded Object",
                           "ole Embed Source", "ole FileName", "ole Link Source"}));
    // Only the scrap types are replaced; the OLE formats of the last case stay offered, which does
    // not touch the question about the sound.
    g_offeredTypes = {FlavourScrapType(kFlavourMovie)};
    g_asked.clear();
    ScanClipboardFlavours(&probe);
    EXPECT_EQ(std::count(g_asked.begin(), g_asked.end(), "snd "), 0);
}

// The real clipboard through the scrap's type mapping and the OLE library:
// the formats promised by the scrap's owner window.
void PutOnClipboard(const std::vector<UINT>& formats) {
    // The assertions need a function that returns nothing. When one fails it leaves this helper
    // but not the test that called it.
    ASSERT_NE(AppScrap, nullptr);
    ASSERT_TRUE(OpenClipboard(AppScrap->owner));
    // Emptying makes the window that opened the clipboard its owner. The null handles set next are
    // promises that the owner is asked to fulfil, so they need a window that can answer.
    EmptyClipboard();
    for (UINT f : formats) SetClipboardData(f, nullptr);
    CloseClipboard();
}

// Registering a name that is already registered returns the same number, so the test and the
// program agree on the format without sharing a constant.
UINT MacFormat(const char* name) {
    return RegisterClipboardFormatA(name);
}

TEST_F(FlavourSetTest, TheClipboardItselfIsScanned) {
    using Case = ScanCase<UINT>;
    const std::vector<Case> cases = {
        {"a movie and a sound",
         {MacFormat("Mac-moov"), MacFormat("Mac-snd ")},
         SetOf({kFlavourMovie})},
        {"a TIFF alone", {CF_TIFF}, {}},
        // The DIB itself is never asked for; the clipboard makes a bitmap of
        // it, as the system does, and that one is.
        {"a DIB alone offers the bitmap made of it", {CF_DIB}, SetOf({kFlavourBitmap})},
        {"Windows text is also the program's text",
         {CF_TEXT},
         SetOf({kFlavourText, kFlavourWinText})},
        {"a metafile, a bitmap and an embedded object",
         {CF_METAFILEPICT, CF_BITMAP, MacFormat("Embedded Object")},
         SetOf({kFlavourMetafile, kFlavourBitmap, kFlavourEmbedded})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutOnClipboard(c.offered);
        ScanClipboardFlavours();
        EXPECT_EQ(ClipboardFlavours(), c.expected);
    }
    AddClipboardFlavour(kFlavourJpeg);
    EXPECT_TRUE(ClipboardFlavours().Has(kFlavourJpeg)) << "added without a scan";
}

TEST_F(FlavourSetTest, ADragIsScannedByItsItemsFlavours) {
    ASSERT_NE(LoadLibraryA("QXOLE.DLL"), nullptr);
    // DragInit answers 1 for success, unlike the drag calls below, which answer noErr.
    ASSERT_EQ(DragInit(), 1);
    using Case = ScanCase<const char*>;
    const std::vector<Case> cases = {
        {"a movie and a sound", {"snd ", "moov"}, SetOf({kFlavourMovie})},
        {"a DIB alone", {"DIB "}, {}},
        {"a TIFF alone", {"TIFF"}, {}},
        {"text with its styles", {"TEXT", "styl", "JPEG"}, SetOf({kFlavourText, kFlavourJpeg})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DragReference drag = nullptr;
        ASSERT_EQ(NewDrag(&drag), noErr);
        // The flavours all go on item 1, so a case is one item in several forms. The single byte
        // of data is a filler, as the expected sets depend on the types alone.
        for (const char* f : c.offered)
            ASSERT_EQ(AddDragItemFlavor(drag, 1, FlavorCode(*reinterpret_cast<const char(*)[5]>(f)),
                                        "x", 1, 0),
                      noErr);
        // PICT is in none of the offers, so it shows up in the result if the scan adds to the
        // caller's set without emptying it first.
        FlavourSet set = SetOf({kFlavourPict});
        ScanDragFlavours(drag, &set);
        EXPECT_EQ(set, c.expected);
        DisposeDrag(drag);
    }
    FlavourSet none = SetOf({kFlavourPict});
    ScanDragFlavours(nullptr, &none);
    EXPECT_TRUE(none.Empty()) << "no drag offers nothing";
}

}  // namespace
