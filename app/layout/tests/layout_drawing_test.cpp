// A layout drawn for browsing: its parts read, defaulted and kept; the pass
// bracket and its partial redraw; fields drawn with their values; hit tests
// and draw bounds; the placement of the fields Define Fields makes.
#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "app/calc/formula_compiler.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/tab_order_set.h"
#include "app/files/close_files.h"
#include "app/files/layout_records.h"
#include "app/layout/bitmap_masks.h"
#include "app/layout/drawer_state.h"
#include "app/layout/field_object_prep.h"
#include "app/layout/layout_editing.h"
#include "app/layout/layout_lists.h"
#include "app/layout/layout_object_kinds.h"
#include "app/layout/layout_objects.h"
#include "app/layout/layout_parts.h"
#include "app/layout/layout_pass.h"
#include "app/layout/new_field_placement.h"
#include "app/layout/object_drawing.h"
#include "app/layout/object_geometry.h"
#include "app/layout/object_records.h"
#include "app/layout/text_symbols.h"
#include "app/layout/turned_drawing.h"
#include "app/records/field_definition_edits.h"
#include "app/records/field_records.h"
#include "app/records/field_writes.h"
#include "app/records/flavor_lists.h"
#include "app/records/record_edits.h"
#include "app/records/relation_table.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/work_slot.h"
#include "app/support/drawing_calls.h"
#include "app/support/fonts.h"
#include "app/support/memory_calls.h"
#include "field_catalog_support.h"
#include "loopback_support.h"
#include "qxtest/images.h"
#include "record_set_support.h"
#include "test_port.h"
#include "toolbox/font_table.h"
#include "toolbox/image_pictures.h"
#include "toolbox/picture_conversions.h"
#include "toolbox/port_coords.h"
#include "toolbox/ports.h"
#include "win/gdi_regions.h"

namespace {

// Keys here are a length byte followed by that many bytes, so this is the one-byte key 1.
const uint8_t kLayoutKey[] = {1, 1};
constexpr uint32_t kWhite = 0xFFFFFF;

// Drops the top byte of the pixel, so that colours compare as plain 0xRRGGBB values whatever that
// byte holds.
uint32_t Rgb(const plat::Image& image, int x, int y) {
    return image.At(x, y) & 0xFFFFFF;
}

// Makes an object with a solid black fill, so a test can tell from one pixel inside its bounds
// whether it was drawn: black if it was, white if it was not.
LayoutObjectEntry Shape(uint8_t kind, Rect bounds, uint8_t state = 0) {
    LayoutObjectEntry e{};
    e.kind = kind;
    e.bounds = bounds;
    e.state = state;
    ShapeStyle style;
    style.fillPattern = kPatternSolid;
    style.fillColor[0] = style.fillColor[1] = style.fillColor[2] = 0;
    SetShapeStyle(&e, style);
    return e;
}

// Gives each test a new database with an empty field catalogue and one layout, loaded and ready to
// draw. A test adds objects with Add, names the pass with Pass and draws with DrawForm into a port
// it has opened itself, then reads the port's pixels. The document and the relation instance are
// shared by the helpers and released in TearDown.
class LayoutDrawingTest : public loopbacktest::LoopbackTest {
  protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        QDrawCacheInit();
        InitDefaultTextsAndFonts();
        // The state of the pass and of the drawer is not part of the fixture and outlives a test,
        // so it is reset before anything here can read it.
        ResetLayoutPassForTest();
        ResetDrawerStateForTest();
        d_ = loopbacktest::OpenNewDatabase(Spec("FORM.QZ3"));
        ASSERT_NE(d_, nullptr);
        fieldtest::PutFormatRecord(d_->databaseFile);
        fieldtest::CreateEmptyCatalogue(d_);
        // The layout's records have to be in the file before LoadCurrentLayout looks them up by
        // the same key. It leaves the loaded layout in currentLayout, where a negative value means
        // none.
        CreateLayoutRecords(d_->workingFile, kLayoutKey, nullptr);
        LoadCurrentLayout(d_, kLayoutKey);
        ASSERT_GE(d_->currentLayout, 0);
    }
    // Releases in the reverse order of use: the pass, then the instance opened on the document,
    // then its part list, then the documents themselves. Both pointers are tested because a test
    // may not have opened an instance, or may have closed the file and cleared d_ itself.
    void TearDown() override {
        EndLayoutPass();
        if (instance_) CloseRelationInstance(&instance_);
        if (d_) DisposePartList(d_);
        while (DocumentRecord* d = OpenFileListHead()) CloseDocumentFile(d);
        QDrawCacheClose();
        LoopbackTest::TearDown();
    }

    // Returns the index of the new object, which is the count before the addition, because
    // additions go to the end of the list: the first Add to an empty layout returns 0.
    int16_t Add(const LayoutObjectEntry& e) {
        int16_t count = 0;
        GetLayoutObjectList(d_->currentLayout, &count);
        EXPECT_TRUE(AddLayoutObject(d_->currentLayout, e));
        return count;
    }
    // Copies the entries out of the list, so that a test can go on using them after it adds or
    // deletes objects and the list's storage changes.
    std::vector<LayoutObjectEntry> Objects() {
        int16_t count = 0;
        Handle list = GetLayoutObjectList(d_->currentLayout, &count);
        std::vector<LayoutObjectEntry> all;
        for (int16_t i = 0; i < count; ++i) all.push_back(*LayoutObjectAt(list, i));
        return all;
    }
    // Reads through the handle anew on each call and returns copies, so the result stays as it was
    // when the part list is later disposed of or loaded again.
    std::vector<LayoutPartEntry> Parts() {
        const auto* p = reinterpret_cast<const LayoutPartEntry*>(*d_->layoutParts);
        return std::vector<LayoutPartEntry>(p, p + d_->layoutPartCount);
    }
    // Draws every part of the current layout, stacked, for the pass's record.
    void DrawForm() {
        ASSERT_TRUE(BeginLayoutPass());
        for (int16_t i = 0; i < d_->layoutPartCount; ++i) DrawRecordParts(i, 0, Parts()[i].top);
        EndLayoutPass();
    }
    // Sets what the next pass is to draw but does not open it. It has to run before
    // BeginLayoutPass, which refuses a state without a document, and after AddFirstRecord where
    // values are wanted, since it copies instance_ as it stands.
    void Pass(uint8_t drawKind, uint8_t redraw = kRedrawAll, uint32_t flags = 0) {
        LayoutPassState& pass = PassState();
        pass.document = d_;
        pass.drawKind = drawKind;
        pass.redrawOption = redraw;
        pass.flags = flags;
        pass.instance = instance_;
    }

    DocumentRecord* d_ = nullptr;
    // Stays null until AddFirstRecord opens it on record 1, so the tests that draw shapes alone
    // run their passes without a record.
    RelationInstance* instance_ = nullptr;
};

// ---- Parts -------------------------------------------------------------------------------

TEST_F(LayoutDrawingTest, ALayoutWithoutPartsGetsHeaderBodyAndFooterKeptWhenSaved) {
    // Runs twice, on the parts made by default and on those read back from the file, so that
    // saving is held to the same numbers.
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(d_->layoutPartCount, 3);
        const std::vector<LayoutPartEntry> parts = Parts();
        const uint8_t kinds[] = {kPartHeader, kPartBody, kPartFooter};
        // Each top is the sum of the heights above it: 0, then 19, then 19 + 234 = 253. The last
        // part ends at 253 + 18 = 271, the layout's height.
        const int16_t heights[] = {19, 234, 18}, tops[] = {0, 19, 253};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(parts[i].kind, kinds[i]);
            EXPECT_EQ(parts[i].height, heights[i]);
            EXPECT_EQ(parts[i].top, tops[i]);
        }
        EXPECT_EQ(LayoutHeight(d_), 271);
    };
    check("defaulted");
    // The body holds a field reaching below it and one of class 3 reaching
    // further, and a text object at the far right.
    LayoutObjectEntry field{}, outside{}, text{};
    field.bounds = Rect{10, 200, 100, 280};
    // The third kind byte holds the field's class. The copy made from this field differs in its
    // class and its bottom edge, so the body's height shows which of the two was counted.
    field.kindBytes[2] = kFieldData;
    outside = field;
    outside.bounds.bottom = 400;
    outside.kindBytes[2] = 3;
    text.kind = kLayoutTextObject;
    text.bounds = Rect{300, 5, 520, 15};
    for (const auto& e : {field, outside, text}) Add(e);
    // The body is measured from its top at 19 down to the field's bottom at 280, which gives 261.
    // The field of class 3 reaching 400 is passed over. The text object sets the width with its
    // right edge at 520.
    ComputeBodyMetrics(d_);
    EXPECT_EQ(d_->bodyPart, 1);
    EXPECT_EQ(d_->bodyTop, 19);
    EXPECT_EQ(d_->bodyHeight, 280 - 19);
    EXPECT_EQ(d_->leadingSummaryHeight, 0);
    EXPECT_EQ(d_->layoutWidth, 520);

    SaveCurrentLayout(d_, 0);
    // The part list in memory is dropped before loading, so that what is checked next comes from
    // the file. The heights are still 19, 234 and 18: measuring the body did not change the stored
    // parts.
    DisposePartList(d_);
    LoadCurrentLayout(d_, kLayoutKey);
    check("read back from the file");
}

TEST_F(LayoutDrawingTest, StoredPartRecordsAreReadAsTheyStand) {
    PartRecord fill;
    fill.kind = kPartBody;
    fill.options = 0x0141;
    fill.breakEvery = 3;
    fill.height = 120;
    fill.fillPattern = 2;
    fill.fillColor = 0x0000FF;
    // The record is 32 bytes: a length byte of 31 for what follows it, the kind, then the options,
    // the break count and the height with their high bytes first. A height of 120 is therefore
    // stored as 0, 0, 0, 120.
    const auto good = PartRecordBytes(fill);
    EXPECT_EQ(std::vector<uint8_t>(good.begin(), good.begin() + 10),
              (std::vector<uint8_t>{31, 4, 0x01, 0x41, 0, 3, 0, 0, 0, 120}));
    // The fill's colour is stored the other way round from the numbers before it, low byte first:
    // 0x0000FF becomes FF, 0, 0, 0 from byte 28 on.
    EXPECT_EQ(good[26], 2);
    EXPECT_EQ(std::vector<uint8_t>(good.begin() + 28, good.end()),
              (std::vector<uint8_t>{0xFF, 0, 0, 0}));
    struct Case {
        const char* name;
        size_t at;
        uint8_t byte;
        bool read;
        uint8_t breakLength;
    };
    // A wrong length byte or an unknown kind refuses the whole record. A bad break field costs
    // only itself: 40 bytes counted from byte 11 would run past the 32 of the record, so the field
    // reads as empty and the rest is kept.
    const Case cases[] = {
        {"as written", 0, 31, true, 0},
        {"another length byte", 0, 30, false, 0},
        {"a kind past the title footer", 1, 9, false, 0},
        {"a break field running past its room", 10, 40, true, 0},
        {"a break field inside its room", 10, 3, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes one byte of a fresh copy, so a refused record can be put down to that
        // byte.
        auto bytes = good;
        bytes[c.at] = c.byte;
        const auto parsed = ParsePartRecord(bytes);
        ASSERT_EQ(parsed.has_value(), c.read);
        if (!parsed) continue;
        EXPECT_EQ(parsed->breakField[0], c.breakLength);
        EXPECT_EQ(parsed->height, 120);
        EXPECT_EQ(parsed->options, 0x0141);
        EXPECT_EQ(parsed->fillColor, 0x0000FFu);
    }
}

// ---- The pass ----------------------------------------------------------------------------

TEST_F(LayoutDrawingTest, PassesDoNotNestAndAPartialPassDrawsOnlyMarkedObjects) {
    // BeginLayoutPass fails in two ways, without a document and while another pass is open. The
    // refused second call must leave the first pass open, which the check of the open flag
    // confirms.
    PassState().document = nullptr;
    EXPECT_FALSE(BeginLayoutPass()) << "no window named";
    Pass(kDrawValues);
    ASSERT_TRUE(BeginLayoutPass());
    EXPECT_FALSE(BeginLayoutPass()) << "one is open";
    EXPECT_TRUE(PassState().open);
    EndLayoutPass();
    EXPECT_FALSE(PassState().open);

    // The state byte decides what is drawn: 0x08 marks an object for a partial redraw and 0x80
    // hides it. The object of kind 7 has neither bit and is passed over for its kind alone.
    Add(Shape(kLayoutRectObject, Rect{10, 30, 40, 60}, 0x08));  // marked
    Add(Shape(kLayoutOvalObject, Rect{60, 30, 90, 60}));
    Add(Shape(kLayoutRectObject, Rect{100, 30, 130, 60}, 0x80));  // hidden
    LayoutObjectEntry unknown = Shape(7, Rect{140, 30, 170, 60});
    Add(unknown);
    struct Case {
        const char* name;
        uint8_t redraw;
        uint32_t marked, unmarked;
    };
    // The two cases differ in the oval, which carries no mark: it is black when everything is
    // drawn and stays white in a partial pass.
    const Case cases[] = {{"every object", kRedrawAll, 0, 0},
                          {"only the marked", kRedrawMarked, 0, kWhite}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new port for each case starts white, so ink left by the full pass cannot be taken for
        // the partial one's.
        BitmapTestPort port(200, 100);
        Pass(kDrawValues, c.redraw);
        DrawForm();
        const plat::Image image = port.Image();
        // The probes are the centres of the four objects: bounds from 10 to 40 across and 30 to 60
        // down give 25, 45.
        EXPECT_EQ(Rgb(image, 25, 45), c.marked);
        EXPECT_EQ(Rgb(image, 75, 45), c.unmarked);
        EXPECT_EQ(Rgb(image, 115, 45), kWhite) << "hidden";
        EXPECT_EQ(Rgb(image, 155, 45), kWhite) << "a kind the drawing does not know";
    }
}

TEST_F(LayoutDrawingTest, APartIsFilledOnlyWhileTheFillFlagsAreClearAndNotBelowTheView) {
    // Points straight into the part list's block, so the change below reaches the loaded layout.
    // The pointer holds only as long as the list is not resized or loaded again.
    auto* parts = reinterpret_cast<LayoutPartEntry*>(*d_->layoutParts);
    PartRecord body = PartOfEntry(parts[1]);
    body.fillPattern = 2;
    body.fillColor = 0x0000FF;  // red, packed low byte first
    {
        // A part entry made from the record keeps its band.
        LayoutPartEntry entry = parts[1];
        const auto bytes = PartRecordBytes(body);
        // The entry's rest repeats the stored record from byte 24 on, so the pattern at byte 26
        // goes to rest[2] and the colour at byte 28 to rest + 4.
        entry.rest[2] = bytes[26];
        std::memcpy(entry.rest + 4, &bytes[28], 4);
        parts[1] = entry;
    }
    struct Case {
        const char* name;
        uint32_t flags;
        int32_t top;
        uint32_t expected;
    };
    // Either of the first two flags keeps the part's fill from being painted. The object cache
    // flag must not, which shows that the test for the fill looks at particular bits and not at
    // any flag being set.
    const Case cases[] = {
        {"filled", 0, 19, 0xFF0000},
        {"pass flag 2", kPassNoFill, 19, kWhite},
        {"pass flag 16", kPassNoBackground, 19, kWhite},
        {"a flag of the third byte only", kPassObjectCache, 19, 0xFF0000},
        {"its top below the port", 0, 400, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapTestPort port(100, 300);
        Pass(kDrawValues, kRedrawAll, c.flags);
        ASSERT_TRUE(BeginLayoutPass());
        // Part 1 is the body, 234 high. Drawn at 19 it covers the probe at 50, 40; drawn at 400 it
        // starts below the port, which is 300 high.
        DrawRecordParts(1, 0, c.top);
        EndLayoutPass();
        EXPECT_EQ(Rgb(port.Image(), 50, 40), c.top < 300 ? c.expected : kWhite);
    }
}

// ---- Container kinds ---------------------------------------------------------------------

// A flattened metafile 20 x 20 points whose top-left quarter is black.
Handle QuarterMetafileFlat() {
    HDC dc = CreateMetaFileA(nullptr);
    // The picture is drawn in a window of 100 x 100 units, so the same proportions hold whatever
    // size it is played back at.
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, 100, 100, nullptr);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    SelectObject(dc, GetStockObject(NULL_PEN));
    // Without a pen GDI leaves out the rectangle's right and bottom edge, so the corner at 51
    // fills 50 units each way, exactly a quarter of the 100 x 100 window.
    Rectangle(dc, 0, 0, 51, 51);
    HMETAFILE metafile = CloseMetaFile(dc);
    // An anisotropic picture gives its size in hundredths of a millimetre. A point is 25.4 / 72
    // mm, or 635 / 18 of these, so 20 points come to 705.
    const METAFILEPICT picture{MM_ANISOTROPIC, 20 * 635 / 18, 20 * 635 / 18, metafile};
    Handle flat = NewHandle(0);
    EXPECT_EQ(ML_MetaToMetaFlat(nullptr, &picture, flat), noErr);
    DeleteMetaFile(metafile);
    return flat;
}

// A packed 24-bit bitmap of 2 x 2 pixels stored bottom row first: red and
// green on top, blue and black below. rows: the height its header claims.
Handle TwoByTwoBitmap(int32_t rows = 2) {
    // A 40-byte header and two rows of 8 bytes. Two pixels of three bytes make 6, and the rows of
    // a bitmap are padded to a multiple of four.
    std::vector<uint8_t> b(40 + 2 * 8, 0);
    const auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    // The header's fields, low byte first: its own size, the width, the claimed height, one plane
    // and 24 bits a pixel. Passing 300 rows changes the height alone, so the header then promises
    // far more data than the 16 bytes that follow.
    put(0, 40, 4), put(4, 2, 4), put(8, uint32_t(rows), 4), put(12, 1, 2), put(14, 24, 2);
    // Pixels are stored blue, green, red, so FF, 0, 0 is blue. The bottom row comes first, which
    // is why blue and black stand before red and green.
    const uint8_t rowsBytes[16] = {0xFF, 0, 0,    0, 0,    0, 0, 0,   // blue, black; padding
                                   0,    0, 0xFF, 0, 0xFF, 0, 0, 0};  // red, green
    std::memcpy(b.data() + 40, rowsBytes, sizeof rowsBytes);
    Handle h = NewHandle(uint32_t(b.size()));
    std::memcpy(*h, b.data(), b.size());
    return h;
}

TEST_F(LayoutDrawingTest, MetafilesAndBitmapsInAContainerAreScaledIntoTheFrame) {
    const Rect frame{10, 10, 50, 50};
    // Pixels: the top-left and bottom-right quarters' centres, and a point
    // off the placeholder's diagonals inside the frame.
    struct Probe {
        int x, y;
    };
    const Probe topLeft{18, 22}, bottomRight{42, 38}, offDiagonal{35, 15};
    Handle brokenMeta = NewHandle(30);
    std::memset(*brokenMeta, 0, 30);
    struct Case {
        const char* name;
        OSType type;
        Handle data;
        uint32_t topLeft, bottomRight, offDiagonal;
    };
    // The frame's centre is 30, 30, so the third probe at 35, 15 lies in the top right quarter:
    // green for the bitmap, white for the metafile, whose black covers only the top left. The two
    // broken values are expected white at the three probes, where the placeholder has no line.
    const Case cases[] = {
        {"metafile", FourChars("META"), QuarterMetafileFlat(), 0x000000, kWhite, kWhite},
        {"bitmap", FourChars("DIB "), TwoByTwoBitmap(), 0xFF0000, 0x000000, 0x00FF00},
        {"metafile without its signature", FourChars("META"), brokenMeta, kWhite, kWhite, kWhite},
        {"bitmap claiming rows it lacks", FourChars("DIB "), TwoByTwoBitmap(300), kWhite, kWhite,
         kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapTestPort port(60, 60);
        FlavorList list{};
        ClearFlavorList(&list);
        ASSERT_TRUE(
            AddScrapFlavor(&list, c.type, reinterpret_cast<uint64_t>(c.data), kFlavorHandle));
        DrawContainerValue(list, frame, 0);
        const plat::Image image = port.Image();
        EXPECT_EQ(Rgb(image, topLeft.x, topLeft.y), c.topLeft);
        EXPECT_EQ(Rgb(image, bottomRight.x, bottomRight.y), c.bottomRight);
        EXPECT_EQ(Rgb(image, offDiagonal.x, offDiagonal.y), c.offDiagonal);
        // What cannot be drawn shows the placeholder's crossed box.
        if (c.topLeft == kWhite) {
            // The diagonals of the placeholder cross at the frame's centre, so ink there tells a
            // refused picture from one that drew nothing at all.
            EXPECT_NE(Rgb(image, 30, 30), kWhite);
        }
        DisposeFlavorList(&list);
    }
}

TEST_F(LayoutDrawingTest, AMaskedBitmapLeavesWhatLiesUnderItsTransparentColour) {
    // 8 x 4: the left half white (transparent), the right half blue.
    HDC screen = GetDC(nullptr);
    // Made to match the screen and not the new memory context, which starts with a monochrome
    // bitmap and would give one that cannot hold the blue.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 4);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) SetPixel(dc, x, y, x < 4 ? RGB(255, 255, 255) : RGB(0, 0, 255));
    // The bitmap is taken out of the context before that is deleted, because GDI lets a bitmap be
    // selected into one context at a time and the drawing below needs it free.
    SelectObject(dc, old);
    DeleteDC(dc);
    // Drawing directly and by way of an offscreen copy must give the same pixels, so both run
    // against the same three probes.
    for (const int16_t offscreen : {int16_t(0), int16_t(1)}) {
        SCOPED_TRACE(offscreen);
        BitmapTestPort port(20, 10);
        const Rect all{0, 0, 20, 10};
        // A red ground tells transparent from painted: on the port's own white, a white half that
        // was wrongly drawn would look the same as one left out.
        RGBColor red{0xFFFF, 0, 0};
        RGBForeColor(&red);
        PaintRect(&all);
        // The target is 8 x 4 like the bitmap, so nothing is scaled. The white half falls on
        // columns 6 to 9 and the blue on 10 to 13, with the probes at 7 and 12 inside them and 16
        // beyond the edge.
        const Rect at{6, 3, 14, 7};
        DrawBitmapMasked(bitmap, &at, offscreen, 0xFFFFFF);
        const plat::Image image = port.Image();
        EXPECT_EQ(Rgb(image, 7, 4), 0xFF0000u) << "under the transparent half";
        EXPECT_EQ(Rgb(image, 12, 5), 0x0000FFu) << "the blue half";
        EXPECT_EQ(Rgb(image, 16, 5), 0xFF0000u) << "beside it";
    }
    DeleteObject(bitmap);
}

// ---- Turned text -----------------------------------------------------------------------

// The box of the pixels that are not white, as a Rect.
Rect InkBox(const plat::Image& image) {
    // Starts inside out, so that the first inked pixel sets all four sides. A blank image leaves
    // left greater than right, which callers can test for.
    Rect box{INT16_MAX, INT16_MAX, INT16_MIN, INT16_MIN};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (Rgb(image, x, y) != kWhite) {
                box.left = std::min<int16_t>(box.left, int16_t(x));
                box.top = std::min<int16_t>(box.top, int16_t(y));
                // The right and bottom sides lie one past the last inked pixel, as in the frames
                // they are compared with: a single pixel at 5 gives 5 to 6.
                box.right = std::max<int16_t>(box.right, int16_t(x + 1));
                box.bottom = std::max<int16_t>(box.bottom, int16_t(y + 1));
            }
    return box;
}

TEST_F(LayoutDrawingTest, TurnedTextRunsAlongItsTurnAndStaysInItsFrame) {
    static const uint8_t kText[] = "MMMMMMMM";
    // The same frame lying and standing: both measure 120 by 20 and have their centre at 80, 60.
    const Rect wide{20, 50, 140, 70}, tall{70, 0, 90, 120};
    struct Case {
        int16_t angle;
        Rect frame;
        bool upright;      // the ink taller than wide
        int startsAtSide;  // the left-justified line's start: -1 top/left, 1 bottom/right
    };
    const Case cases[] = {
        {0, wide, false, -1},
        {900, tall, true, 1},    // anticlockwise: reads upwards from the bottom
        {1800, wide, false, 1},  // upside down: starts at the right
        {2700, tall, true, -1},  // reads downwards from the top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        BitmapTestPort port(160, 120);
        int16_t arial = 0;
        // The name is a Pascal string, so its length of 5 comes first. The literal is split after
        // that byte because the A of Arial is a hexadecimal digit and would otherwise be read as
        // part of the escape.
        GetFNum(reinterpret_cast<const uint8_t*>("\x05"
                                                 "Arial"),
                &arial);
        TextFont(arial);
        TextSize(12);
        DrawTextInFrame(kText, 8, c.frame, 0, c.angle);
        const Rect ink = InkBox(port.Image());
        // Checked first because an empty box keeps its extreme starting values, and the
        // comparisons that follow would say nothing useful about them.
        ASSERT_LT(ink.left, ink.right) << "nothing drawn";
        EXPECT_GE(ink.left, c.frame.left);
        EXPECT_GE(ink.top, c.frame.top);
        EXPECT_LE(ink.right, c.frame.right);
        EXPECT_LE(ink.bottom, c.frame.bottom);
        // Text turned by 900 or 2700 must be taller than it is wide, which would fail if the frame
        // alone were turned and the letters still ran across.
        EXPECT_EQ(ink.bottom - ink.top > ink.right - ink.left, c.upright);
        // A left-justified line shorter than its frame leaves the far end blank, so the middle of
        // its ink lies towards the end where it starts. At 1800 that is the right, so the ink's
        // middle must be greater than the frame's middle at 80.
        const int middle =
            c.upright ? (c.frame.top + c.frame.bottom) / 2 : (c.frame.left + c.frame.right) / 2;
        const int inkMiddle = c.upright ? (ink.top + ink.bottom) / 2 : (ink.left + ink.right) / 2;
        EXPECT_EQ(inkMiddle > middle ? 1 : -1, c.startsAtSide);
    }
    // Stored turns outside a whole turn count as none.
    LayoutObjectEntry e{};
    for (const int16_t stored : {int16_t(-900), int16_t(3600), int16_t(32000)}) {
        e.rotation = stored;
        EXPECT_EQ(ObjectRotation(e), 0) << stored;
    }
    e.rotation = 2700;
    EXPECT_EQ(ObjectRotation(e), 2700);
}

// Turned shapes through the form: a line turned a quarter runs from the
// bottom left up; a rectangle turned an eighth stands on its corner inside
// its frame; a quarter turn of a rectangle is the rectangle itself.
TEST_F(LayoutDrawingTest, TurnedShapesTurnAboutTheirFrameCentre) {
    struct Probe {
        int x, y;
    };
    struct Case {
        const char* name;
        uint8_t kind;
        int16_t rotation;
        std::vector<Probe> inked, blank;
    };
    // The frame is a square with its centre at 40, 50, so a quarter turn fits it exactly. An
    // eighth turn at full size would reach 20 x 1.41 = 28 from the centre and leave the frame,
    // which the scan of rows 28 and 72 would catch.
    const Rect frame{20, 30, 60, 70};
    // The probes sit near corners and edges, where the turns differ. The eighth turn of the
    // rectangle inks 40, 33 and 23, 50, close to the middle of two sides, and leaves the corner at
    // 22, 32 blank; after a quarter turn that corner is inked again.
    const Case cases[] = {
        {"line", kLayoutLineObject, 0, {{25, 35}, {55, 65}}, {{25, 65}, {55, 35}}},
        {"line turned a quarter", kLayoutLineObject, 900, {{25, 65}, {55, 35}}, {{25, 35}}},
        {"rectangle turned an eighth",
         kLayoutRectObject,
         450,
         {{40, 50}, {40, 33}, {23, 50}},
         {{22, 32}, {58, 68}, {22, 68}}},
        {"rectangle turned a quarter", kLayoutRectObject, 900, {{22, 32}, {58, 68}}, {}},
        {"oval turned an eighth", kLayoutOvalObject, 450, {{40, 50}}, {{22, 32}, {58, 68}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<LayoutObjectEntry> before = Objects();
        // Deletes from the last object to the first, so that the indexes still to come are not
        // shifted by the deletions already made.
        for (auto i = int16_t(before.size()); i-- > 0;)
            DeleteLayoutObject(d_->currentLayout, i, before[size_t(i)]);
        LayoutObjectEntry e = Shape(c.kind, frame);
        e.rotation = c.rotation;
        Add(e);
        BitmapTestPort port(100, 100);
        // The shape is drawn through a whole pass and not by a direct call, so the stored rotation
        // has to find its own way from the object's entry to the drawing.
        Pass(kDrawValues);
        DrawForm();
        const plat::Image image = port.Image();
        for (const Probe& p : c.inked) EXPECT_NE(Rgb(image, p.x, p.y), kWhite) << p.x << "," << p.y;
        for (const Probe& p : c.blank) EXPECT_EQ(Rgb(image, p.x, p.y), kWhite) << p.x << "," << p.y;
        // Nothing of the shape falls outside its frame.
        for (int x = 0; x < 100; ++x)
            for (int y : {28, 72}) EXPECT_EQ(Rgb(image, x, y), kWhite) << x << "," << y;
    }
}

// A container's picture turned: the 2 x 2 bitmap's quarters move round the
// frame; at an eighth turn the frame's corners, which the turned picture
// leaves uncovered, keep what lay below.
TEST_F(LayoutDrawingTest, TurnedPicturesTurnAboutTheirFrameCentre) {
    constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kBlack = 0;
    const Rect frame{10, 10, 50, 50};
    struct Case {
        int16_t angle;
        uint32_t topLeft, topRight, bottomLeft, bottomRight;
    };
    // Each row is the one above it turned a quarter anticlockwise: the colour at the top right
    // moves to the top left and the one at the top left to the bottom left, so red at the top left
    // stands at the bottom left at 900.
    const Case cases[] = {
        {0, kRed, kGreen, kBlue, kBlack},
        {900, kGreen, kBlack, kRed, kBlue},  // anticlockwise: the top left goes down
        {1800, kBlack, kBlue, kGreen, kRed},
        {2700, kBlue, kRed, kBlack, kGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        BitmapTestPort port(60, 60);
        FlavorList list{};
        ClearFlavorList(&list);
        ASSERT_TRUE(AddScrapFlavor(&list, FourChars("DIB "),
                                   reinterpret_cast<uint64_t>(TwoByTwoBitmap()), kFlavorHandle));
        DrawTurnedContainerValue(list, frame, 0, c.angle);
        const plat::Image image = port.Image();
        EXPECT_EQ(Rgb(image, 20, 20), c.topLeft);
        EXPECT_EQ(Rgb(image, 40, 20), c.topRight);
        EXPECT_EQ(Rgb(image, 20, 40), c.bottomLeft);
        EXPECT_EQ(Rgb(image, 40, 40), c.bottomRight);
        DisposeFlavorList(&list);
    }
    BitmapTestPort port(60, 60);
    FlavorList list{};
    ClearFlavorList(&list);
    ASSERT_TRUE(AddScrapFlavor(&list, FourChars("DIB "),
                               reinterpret_cast<uint64_t>(TwoByTwoBitmap()), kFlavorHandle));
    // At an eighth turn the bitmap's top right corner points straight up, which puts green at 30,
    // 14, above the centre. The frame's own corner at 11, 11 is no longer covered. Column 9 is one
    // pixel left of the frame, where a turned picture kept at full size would still reach.
    DrawTurnedContainerValue(list, frame, 0, 450);
    const plat::Image image = port.Image();
    EXPECT_EQ(Rgb(image, 11, 11), kWhite) << "an uncovered corner";
    EXPECT_EQ(Rgb(image, 30, 14), kGreen) << "the top right quarter turned up";
    EXPECT_EQ(Rgb(image, 9, 30), kWhite) << "nothing outside the frame";
    DisposeFlavorList(&list);
}

// ---- Geometry and hits -------------------------------------------------------------------

TEST_F(LayoutDrawingTest, HitsGiveTheLastDrawnNeverAHiddenOneAndTheRepetition) {
    LayoutObjectEntry repeating{};
    repeating.kind = kLayoutFieldObject;
    repeating.bounds = Rect{200, 10, 300, 70};  // three repetitions of 20
    // The count's sign gives the direction: 3 stacks the repetitions downwards, -3 sets them side
    // by side. Each then takes a third of the bounds, here 60 / 3 = 20 high and 300 / 3 = 100
    // wide.
    repeating.kindWord1 = 3;
    LayoutObjectEntry across = repeating;
    across.bounds = Rect{200, 100, 500, 120};
    across.kindWord1 = uint16_t(-3);
    // The order of the additions is the order of drawing, and the indexes are kept to check
    // against. The second shape lies over the first from 50 to 100, and the hidden one comes after
    // both, so it would win at 5, 5 if its state were not looked at.
    const int16_t under = Add(Shape(kLayoutRectObject, Rect{0, 0, 100, 100}));
    const int16_t over = Add(Shape(kLayoutOvalObject, Rect{50, 50, 150, 150}));
    const int16_t hidden = Add(Shape(kLayoutRectObject, Rect{0, 0, 20, 20}, 0x80));
    LayoutObjectEntry begin{}, label = Shape(kLayoutTextObject, Rect{400, 300, 480, 320}), end{};
    begin.kind = kLayoutGroupBegin;
    begin.bounds = Rect{390, 290, 490, 330};
    begin.stepCode = 6;  // performs a script step
    end.kind = kLayoutGroupEnd;
    end.bounds = begin.bounds;
    // A group is a begin entry, its members and an end entry in sequence. The label belongs to the
    // button because it is added between the two, not because of where it lies.
    const int16_t button = Add(begin);
    const int16_t labelIndex = Add(label);
    Add(end);
    const int16_t rep = Add(repeating);
    const int16_t side = Add(across);
    (void)hidden;

    int16_t count = 0;
    Handle list = GetLayoutObjectList(d_->currentLayout, &count);
    struct Case {
        const char* name;
        Point point;
        int16_t index, button, repetition;
    };
    // The repetition follows from the distance into the bounds: at 55 down from a top of 10 it is
    // 45 / 20, past two whole steps and so the third; at 350 across from 200 it is 150 / 100, the
    // second.
    const Case cases[] = {
        {"overlap: the last drawn", MakePoint(75, 75), over, -1, 1},
        {"only the first", MakePoint(20, 20), under, -1, 1},
        {"under the hidden one", MakePoint(5, 5), under, -1, 1},
        {"the label of a button", MakePoint(420, 310), labelIndex, button, 1},
        {"the button's edge", MakePoint(392, 292), button, button, 1},
        {"third repetition", MakePoint(250, 55), rep, -1, 3},
        {"second repetition side by side", MakePoint(350, 110), side, -1, 2},
        {"nothing", MakePoint(600, 600), -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The index goes in as well as out: -1 asks for a search of the whole list. The button
        // starts at 0, which is a real index, so the expected -1 shows that the call wrote it.
        int16_t index = -1, buttonOut = 0, group = 0;
        EXPECT_EQ(HitLayoutObject(d_, c.point, list, 0, &index, &buttonOut, &group), c.index >= 0);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(buttonOut, c.button);
        if (c.index >= 0) {
            EXPECT_EQ(RepetitionAtPoint(d_->currentLayout, c.index, c.point), c.repetition);
        }
    }
    // A given index limits the test to that object. The point lies inside the hidden one, and also
    // inside a visible one below it, so a hit here would mean that the state or the limit was
    // ignored.
    int16_t only = hidden, b = 0, g = 0;
    EXPECT_FALSE(HitLayoutObject(d_, MakePoint(5, 5), list, 0, &only, &b, &g))
        << "a hidden object asked for alone";

    Rect third;
    int16_t dh = 0, dv = 0;
    // The third repetition starts two steps of 20 below the top at 10, so it runs from 50 to 70.
    // The step comes back in dv, while dh is 0 for repetitions that are stacked.
    ASSERT_TRUE(GetObjectDrawBounds(d_->currentLayout, rep, false, 3, &third, &dh, &dv));
    EXPECT_EQ(third.top, 50);
    EXPECT_EQ(third.bottom, 70);
    EXPECT_EQ(dv, 20);
    EXPECT_EQ(dh, 0);
    // With the frame asked for, the bounds grow by one unit, so the left edge at 200 becomes 199.
    ASSERT_TRUE(GetObjectDrawBounds(d_->currentLayout, rep, true, 1, &third, &dh, &dv));
    EXPECT_EQ(third.left, 199) << "with its frame";
}

TEST_F(LayoutDrawingTest, StoredGeometryIsHeldToSaneValues) {
    // The right and bottom edges lie before the left and top. The rectangle is held to an empty
    // one at its first corner, 50, 50, and its edges are not swapped.
    LayoutObjectEntry inverted = Shape(kLayoutRectObject, Rect{50, 50, 10, 10});
    LayoutObjectEntry many{};
    many.kind = kLayoutFieldObject;
    many.bounds = Rect{0, 0, 10, 30000};
    many.kindWord1 = 30000;
    LayoutObjectEntry portal{};
    portal.kind = kLayoutPortalObject;
    portal.bounds = Rect{0, 0, 100, 5000};
    portal.kindWord1 = 9000;
    const int16_t flat = Add(inverted), repeated = Add(many), rows = Add(portal);
    Rect r;
    int16_t dh, dv;
    ASSERT_TRUE(GetObjectDrawBounds(d_->currentLayout, flat, false, 1, &r, &dh, &dv));
    EXPECT_EQ(r.right, 50);
    EXPECT_EQ(r.bottom, 50) << "an inverted rectangle is empty";
    // Both the stored count of 30000 and the repetition asked for, 5000, are past the limit. The
    // height is divided by the limit and not by the stored count, which would leave steps of one
    // unit, and the last repetition is returned.
    ASSERT_TRUE(GetObjectDrawBounds(d_->currentLayout, repeated, false, 5000, &r, &dh, &dv));
    EXPECT_EQ(dv, 30000 / kMaxRepetitions);
    EXPECT_EQ(r.top, (kMaxRepetitions - 1) * dv) << "the last repetition shown";
    int16_t rowHeight = 0;
    // The portal claims 9000 rows in a height of 5000, which would make a row less than one unit
    // high. Holding the count to the limit keeps the row's height above zero.
    ASSERT_TRUE(GetPortalRowRect(d_->currentLayout, rows, 0, 0, &r, &rowHeight));
    EXPECT_EQ(rowHeight, 5000 / kMaxPortalRows);
    // Three objects were added, so index 99 is past the end of the list and must be refused before
    // any entry is read.
    EXPECT_FALSE(GetObjectDrawBounds(d_->currentLayout, 99, false, 1, &r, &dh, &dv));

    struct Case {
        int32_t units, zoom, origin, pixel;
        int16_t port;
    };
    // Pixels are units times the zoom in percent plus the origin: 8000 at 400 % is 32000, and an
    // origin of 12000 makes it 44000. That is kept in the wide rectangle but held to the 16-bit
    // limit for the port.
    const Case cases[] = {
        {8000, 400, 0, 32000, 32000},
        {8000, 400, 12000, 44000, INT16_MAX},
        {-8000, 400, 0, -32000, -32000},
        {-8000, 400, -12000, -44000, INT16_MIN},
        {100, 25, 0, 25, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units * 1000 + c.zoom);
        const PixelRect p = ToPixels(Rect{0, int16_t(c.units), 0, int16_t(c.units)},
                                     LayoutView{0, c.origin, c.zoom});
        EXPECT_EQ(p.top, c.pixel);
        EXPECT_EQ(PortRect(p).top, c.port);
    }
    // At 200 % the page measures 1224 x 1584, twice its 612 x 792 units.
    d_->drawing.zoom = 200;
    Rect content, page;
    LayoutDisplayRects(d_, &content, &page);
    EXPECT_EQ(page.right, 1224);
    EXPECT_EQ(page.bottom, 1584);
    // The region is created empty for GetObjectRegion to fill in, and it stays the test's own to
    // delete.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    GetObjectRegion(d_, flat, 10, 0, region);
    RECT box{};
    GetRgnBox(region, &box);
    // The object's empty rectangle stands at 50, 50. One unit for its frame makes that 49, doubled
    // by the zoom to 98. The offset of 10 moves the region down after the zoom, so the top is 98 +
    // 10 = 108.
    EXPECT_EQ(box.left, 98);
    EXPECT_EQ(box.top, 108);
    DeleteObject(region);
}

// ---- Fields made by Define Fields, drawn with their values --------------------------------

using Key = std::vector<uint8_t>;

// One field to define. The formula is null for a field that holds data; where it is set, the text
// is compiled before the field is created.
struct NewFieldSpec {
    const char* name;
    uint8_t fieldClass, type;
    const char* formula;
};
// The order matters to the tests: ids_ follows it, so 0 is Name, 1 is Age and 3 is Photo, and the
// objects on the layout come in the same order. Total has to follow Age, which its formula names.
const NewFieldSpec kNewFields[] = {
    {"Name", kFieldData, kFieldText, nullptr},
    {"Age", kFieldData, kFieldNumber, nullptr},
    {"Born", kFieldData, kFieldDate, nullptr},
    {"Photo", kFieldData, kFieldContainer, nullptr},
    {"Total", kFieldUnstoredCalc, kFieldNumber, "Age * 2"},
};

// Adds fields and records to the fixture. DefineFields comes first, since it fills ids_, from
// which the other helpers build their paths. AddFirstRecord then writes record 1 and opens the
// instance that StorePhoto edits and Pass hands to the drawing. AddRelatedRecords builds on record
// 1 being there.
class DefinedFormTest : public LayoutDrawingTest {
  protected:
    // The fields made in one Define Fields run.
    void DefineFields(std::span<const NewFieldSpec> fields = kNewFields) {
        // The fields are created inside one edit, and FinishFieldDefinitionEdit closes it. A test
        // that looks at the layout has to load it again afterwards to see the objects placed for
        // them.
        ASSERT_TRUE(BeginFieldDefinitionEdit(d_));
        for (const NewFieldSpec& f : fields) {
            uint8_t name[256];
            fieldtest::PStr(f.name, name);
            // The key goes in as zeros, with a length of 0, and holds the new field's own key once
            // CreateField has run. It has the full room because that key's length is not known
            // beforehand.
            Key id(kFieldIdRoom, 0);
            FieldEditRecord r;
            LoadFieldEditRecord(d_, id.data(), &r);
            // The record keeps a pointer to this buffer and no copy, so the buffer has to last
            // until CreateField returns.
            r.name = name;
            r.definition.fieldClass = f.fieldClass;
            r.definition.type = f.type;
            r.definition.access = 1;
            r.definition.repetitions = 1;
            r.report = ReportNamedError;
            if (f.formula) {
                // The text is stored without a terminating zero, so the handle's size alone gives
                // its length. The code's handle starts empty and is filled by the compiler.
                r.formulaText = NewHandle(uint32_t(std::strlen(f.formula)));
                std::memcpy(*r.formulaText, f.formula, std::strlen(f.formula));
                r.formulaCode = NewHandle(0);
                int32_t start = 0, end = 0;
                int16_t error = 0;
                ASSERT_TRUE(CompileFormula(d_, r.formulaText, r.formulaCode, nullptr, &start, &end,
                                           &error, 25))
                    << error;
            }
            CreateField(&r);
            DisposeFieldEditHandles(&r);
            // Keeps the length byte and as many bytes as it counts, and drops the unused room, so
            // that keys compare equal as vectors.
            ids_.emplace_back(id.begin(), id.begin() + 1 + id[0]);
        }
        FinishFieldDefinitionEdit(d_);
    }
    // Record 1 with its values, and the picture in its container.
    void AddFirstRecord(Handle jpeg) {
        const Key record = recordsettest::RecordKey(1);
        // Values for Name, Age and Born, matched by position with the first three entries of ids_.
        const char* values[] = {"Ada", "36", "12/10/1815"};
        for (int i = 0; i < 3; ++i) {
            Key path{0};
            // Joins the keys into one path: the bytes are appended and the lengths added up, so
            // {2, 1, 5} followed by a key {1, 7} becomes {3, 1, 5, 7}. The record comes before the
            // field, since a record's values lie below its key.
            for (const Key& part : {Key{2, 1, 5}, record, ids_[size_t(i)]}) {
                path.insert(path.end(), part.begin() + 1, part.end());
                path[0] = uint8_t(path[0] + part[0]);
            }
            uint8_t value[256];
            fieldtest::PStr(values[i], value);
            SlotPut(d_->workingFile, path.data(), value);
        }
        // A record needs an entry under 1, 13 as well as its values under 1, 5. The entry is a key
        // with no value, and the count is raised by hand because these writes go straight to the
        // slots.
        Key listed{2, 1, 13};
        listed.insert(listed.end(), record.begin() + 1, record.end());
        listed[0] = uint8_t(listed[0] + record[0]);
        SlotPutKey(d_->writableFile, listed.data());
        ++d_->recordCount;
        const uint8_t level[] = {2, 1, 13};
        // Opened after the values and the entry are written, so that the record exists when the
        // instance is placed on it. StorePhoto edits through this instance and so has to come
        // later still.
        ASSERT_TRUE(OpenRelationInstance(d_, record.data(), level, 0, &instance_));
        if (jpeg) StorePhoto(FourChars("JPEG"), jpeg);
    }
    // The picture data of that type in the first record's container.
    void StorePhoto(OSType type, Handle data) {
        FieldRefRecord photo{};
        const uint8_t none[] = {0};
        // The empty key in place of a relationship makes this a field of the file itself. Entry 3
        // of ids_ is Photo, the container.
        ResolveFieldRefByParts(d_, none, ids_[3].data(), &photo);
        FlavorList scrap;
        ClearFlavorList(&scrap);
        AddScrapFlavor(&scrap, type, reinterpret_cast<uintptr_t>(data), kFlavorHandle);
        PrepareFlavorList(&scrap);
        // The container can be stored only between the beginning and the end of a record edit.
        // Both calls give 0 for success. The data stays the caller's, to be disposed of
        // afterwards.
        ASSERT_EQ(BeginRecordEdit(instance_, 0), 0);
        ASSERT_EQ(StoreContainerObject(instance_, &photo, &scrap), 0);
        EndRecordEdit(instance_);
    }
    // Records 2 and 3 share record 1's Name: through a relationship of the
    // file to itself on Name, record 1 sees three related records, whose
    // Age a portal of three rows shows.
    void AddRelatedRecords(const uint8_t* relation) {
        const char* ages[] = {"7", "12"};
        for (uint32_t r = 2; r <= 3; ++r) {
            const Key record = recordsettest::RecordKey(r);
            // Writes two values for each record: the shared Name, which makes the records match,
            // and an Age of their own, taken by r - 2 as the records start at 2.
            for (const auto& [field, text] :
                 {std::pair{ids_[0], "Ada"}, std::pair{ids_[1], ages[r - 2]}}) {
                const Key path = recordsettest::Join({Key{2, 1, 5}, record, field});
                uint8_t value[256];
                fieldtest::PStr(text, value);
                SlotPut(d_->workingFile, path.data(), value);
            }
            SlotPutKey(d_->writableFile, recordsettest::Join({Key{2, 1, 13}, record}).data());
            ++d_->recordCount;
        }
        FieldDefSummary name{};
        const uint16_t file = SlotEntry(d_->workingFile).handle;
        ASSERT_NE(FD_GetFieldDefinition(file, ids_[0].data(), &name), 0);
        // Name has to be marked as indexed before the records are inverted, since the relationship
        // finds its matches through that index.
        name.indexFlags = kFieldIndexed;
        FD_PutFieldDefinition(file, ids_[0].data(), &name);
        // Starts at record 1, which was written before Name was indexed. Without it the first
        // record would be missing from its own related records and the count would be 2.
        for (uint32_t r = 1; r <= 3; ++r)
            LocalInvert(SlotEntry(d_->workingFile).handle, recordsettest::RecordKey(r).data(),
                        nullptr, FindContext(ScanContext::kOwn));
        RelationshipRecord record;
        const uint8_t none[] = {0};
        // The same field stands on both sides with an empty key between, which relates the file to
        // itself on Name.
        FillRelationRecord(&record, ids_[0].data(), none, ids_[0].data(), nullptr, 0, true);
        SetRelationshipEntry(d_, relation, record);
    }
    // The fields' keys in the order of their definition, each with its length byte. A further run
    // of DefineFields adds to the end, so earlier positions keep their meaning.
    std::vector<Key> ids_;
};

// A 32 x 24 picture of four colour bands as JPEG data.
Handle BandsJpeg() {
    std::vector<uint8_t> pixels(32 * 24);
    // Each pixel is a palette index, x / 8, so the picture has four upright bands of 8 pixels and
    // no change from row to row.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) pixels[size_t(y * 32 + x)] = uint8_t(x / 8);
    // The entries give blue, green and red in that order, so the bands are red, green, blue and
    // yellow.
    const RGBQUAD palette[4] = {{0, 0, 255, 0}, {0, 200, 0, 0}, {255, 0, 0, 0}, {0, 220, 220, 0}};
    // Eight bits a pixel can name 256 colours, so the palette is filled up with black behind the
    // four in use.
    std::vector<RGBQUAD> full(256, RGBQUAD{});
    std::copy(palette, palette + 4, full.begin());
    const BitmapDescription bitmap{pixels.data(), full.data(), 32, 8, 32, 24};
    return BitmapToJPEG(&bitmap);
}

TEST_F(DefinedFormTest, NewFieldsArePlacedInOrderAndTheFirstRecordShowsTheCalculation) {
    DefineFields();
    LoadCurrentLayout(d_, kLayoutKey);
    const std::vector<LayoutObjectEntry> objects = Objects();
    // Each field brings two objects, its label and then itself, so field i of the table is the
    // object at 2 * i + 1.
    ASSERT_EQ(objects.size(), 2 * std::size(kNewFields));
    int16_t top = int16_t(19 + kRowGap);  // below the body's top: it held nothing
    for (size_t i = 0; i < std::size(kNewFields); ++i) {
        SCOPED_TRACE(kNewFields[i].name);
        const LayoutObjectEntry& label = objects[2 * i];
        const LayoutObjectEntry& field = objects[2 * i + 1];
        const bool container = kNewFields[i].type == kFieldContainer;
        const int16_t height = container ? kContainerHeight : kFieldHeight;
        EXPECT_EQ(label.kind, kLayoutTextObject);
        EXPECT_EQ(label.bounds.left, kLabelLeft);
        EXPECT_EQ(label.bounds.top, top);
        EXPECT_EQ(field.kind, kLayoutFieldObject);
        EXPECT_EQ(field.bounds.left, kFieldLeft);
        EXPECT_EQ(field.bounds.top, top);
        EXPECT_EQ(field.bounds.right - field.bounds.left,
                  container ? kContainerWidth : kFieldWidth);
        EXPECT_EQ(field.bounds.bottom - field.bounds.top, height);
        uint8_t key[kFieldObjectKeyRoom], relation[kFieldObjectKeyRoom];
        GetFieldObjectKeys(field, key, relation);
        EXPECT_EQ(Key(key, key + 1 + key[0]), ids_[i]);
        EXPECT_EQ(ObjectFieldType(field), kNewFields[i].type);
        // A row is as high as its field, so the row after the container starts further down than
        // those after the plain fields.
        top = int16_t(top + height + kRowGap);
    }

    AddFirstRecord(nullptr);
    TestPort port;
    // Names the record whose values the drawer shows. It is cleared again at the end, because
    // TearDown closes the instance and the drawer would be left with a pointer to it.
    Drawer().record = instance_;
    FieldRefRecord ref{};
    LayoutObjectRecord object;
    FieldObjectContext context;
    // Index 9 is Total, the fifth field: 2 * 4 + 1. Its value is nowhere stored; 72 has to be
    // worked out from the Age of 36 in record 1.
    ASSERT_TRUE(PrepareFieldObject(d_, 9, 1, true, &ref, &object, &context));
    uint8_t value[256] = {};
    GetFieldDisplayValue(d_, &ref, value);
    EXPECT_EQ(fieldtest::Text(value), "72") << "the calculation's value";
    Drawer().record = nullptr;
}

TEST_F(DefinedFormTest, TheBodyGrowsForFieldsBelowItsLowestObject) {
    // One object near the end of the body, which runs from 19 to 253, and one in the footer below
    // it. The new rows have to start under the first and push the second down.
    Add(Shape(kLayoutRectObject, Rect{10, 200, 60, 250}));
    Add(Shape(kLayoutRectObject, Rect{10, 260, 60, 268}));  // in the footer
    DefineFields();
    LoadCurrentLayout(d_, kLayoutKey);
    const std::vector<LayoutObjectEntry> objects = Objects();
    ASSERT_EQ(objects.size(), 2 + 2 * std::size(kNewFields));
    // The two older objects keep their places in the list, so the new ones start at index 2. Their
    // top is measured from 250, the lowest bottom in the body, and not from 268 in the footer.
    EXPECT_EQ(objects[2].bounds.top, 250 + kRowGap);
    const int16_t last = objects.back().bounds.bottom;
    const std::vector<LayoutPartEntry> parts = Parts();
    EXPECT_EQ(parts[1].top + parts[1].height, last + kRowGap) << "the body ends below the last";
    EXPECT_EQ(parts[2].top, last + kRowGap);
    EXPECT_EQ(parts[2].height, 18);
    // The footer began at 253 and now begins one gap below the last field. Its object moves by
    // that same difference and so keeps its place within the footer.
    EXPECT_EQ(objects[1].bounds.top, 260 + (last + kRowGap - 253)) << "moved with the footer";
}

// Fields placed by Define Fields join the layout's tab order: after the
// numbered fields when the layout's order was set, else by position with no
// order stored.
TEST_F(DefinedFormTest, FieldsPlacedLaterJoinTheTabOrder) {
    using Order = std::vector<std::array<int16_t, 2>>;
    // Gives two answers, since LoadTabOrder supplies an order even where none is stored: whether
    // the layout holds a list of its own, and the order in effect. The entries are copied before
    // the order is disposed of.
    const auto stored = [&] {
        TabOrder order;
        LoadTabOrder(d_->currentLayout, &order);
        Order out(order.entries, order.entries + order.count);
        DisposeTabOrder(&order);
        WorkSlot level, list;
        const bool kept =
            OpenLayoutListLevel(d_->currentLayout, level.slot) &&
            SlotFindLevel(level.slot, KeyPath{catalog::layout::kTabOrder}.data(), list.slot);
        return std::pair{kept, out};
    };
    DefineFields();
    LoadCurrentLayout(d_, kLayoutKey);
    // Fields at the odd indexes 1 to 9, top to bottom.
    const NewFieldSpec note[] = {{"Note", kFieldData, kFieldText, nullptr}};
    DefineFields(note);
    LoadCurrentLayout(d_, kLayoutKey);
    // The first number of each entry is the object's index. With nothing stored the fields follow
    // their positions, and Note, the sixth field, comes last at index 11.
    EXPECT_EQ(stored(), std::pair(false, Order{{1, 1}, {3, 1}, {5, 1}, {7, 1}, {9, 1}, {11, 1}}));
    // Only two fields are given numbers, the one at index 9 first and the one at 3 second.
    // Rebuilding stores the full order, with the rest by position behind them: 9, 3, 1, 5, 7, 11.
    // Memo then joins at the end as index 13.
    ASSERT_TRUE(StoreTabNumbers(d_, 9, {1}));
    ASSERT_TRUE(StoreTabNumbers(d_, 3, {2}));
    RebuildTabOrder(d_);
    const NewFieldSpec memo[] = {{"Memo", kFieldData, kFieldText, nullptr}};
    DefineFields(memo);
    LoadCurrentLayout(d_, kLayoutKey);
    ASSERT_EQ(Objects().size(), 14u);
    EXPECT_EQ(stored(),
              std::pair(true, Order{{9, 1}, {3, 1}, {1, 1}, {5, 1}, {7, 1}, {11, 1}, {13, 1}}));
}

// The file as written, read by a reader of qxdump's listing written apart.
TEST_F(DefinedFormTest, TheStoredObjectListHoldsTheNewFieldsInOrder) {
    DefineFields();
    // The file is closed before the other program opens it, so that the listing shows what was
    // written. Clearing d_ keeps TearDown from using the closed document.
    DisposePartList(d_);
    ASSERT_TRUE(CloseDocumentFile(d_, false));
    d_ = nullptr;
    const std::string scripts = QX_TEST_SCRIPTS;
    const std::string command = std::string(QX_QXDUMP) + " --values 0 --no-verify '" +
                                host("FORM.QZ3") + "' | /usr/bin/python3 " + scripts +
                                "/layout_objects_reader.py 01";
    // Error output is joined to the listing, so a message from the reader turns up among the
    // compared lines and explains the failure.
    FILE* out = popen((command + " 2>&1").c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::vector<std::string> lines;
    char line[256];
    while (std::fgets(line, sizeof line, out)) lines.emplace_back(line, std::strcspn(line, "\n"));
    // The status of a pipeline is that of its last command, so this checks the reader; trouble in
    // the dump itself shows in the lines.
    EXPECT_EQ(pclose(out), 0) << command;
    std::vector<std::string> expected;
    int top = 19 + kRowGap;
    for (const NewFieldSpec& f : kNewFields) {
        const bool container = f.type == kFieldContainer;
        const int height = container ? kContainerHeight : kFieldHeight;
        const int width = container ? kContainerWidth : kFieldWidth;
        // A line holds the object's kind, 1 for a label and 0 for a field, then left, top, right
        // and bottom. The label keeps the height of a plain field even beside the taller
        // container.
        expected.push_back("1 " + std::to_string(kLabelLeft) + " " + std::to_string(top) + " " +
                           std::to_string(kLabelLeft + kLabelWidth) + " " +
                           std::to_string(top + kFieldHeight));
        expected.push_back("0 " + std::to_string(kFieldLeft) + " " + std::to_string(top) + " " +
                           std::to_string(kFieldLeft + width) + " " + std::to_string(top + height));
        top += height + kRowGap;
    }
    EXPECT_EQ(lines, expected);
}

// The form with every kind of value, drawn at 100 % and 200 %.
// The golden form in a suite of its own: its ctest entry carries the
// golden label.
class FormGoldenTest : public DefinedFormTest {};

TEST_F(FormGoldenTest, TheFormDrawsAsItsGolden) {
    DefineFields();
    LoadCurrentLayout(d_, kLayoutKey);
    Handle jpeg = BandsJpeg();
    ASSERT_NE(jpeg, nullptr);
    AddFirstRecord(jpeg);
    // Can go as soon as the record holds the picture, since the drawing below reads it from the
    // container.
    DisposeHandle(jpeg);
    LayoutObjectEntry button{}, end{};
    button.kind = kLayoutGroupBegin;
    button.bounds = Rect{250, 164, 290, 184};
    button.stepCode = 6;
    end.kind = kLayoutGroupEnd;
    Add(button);
    Add(end);
    Add(Shape(kLayoutOvalObject, Rect{295, 160, 330, 190}));
    LayoutObjectEntry line = Shape(kLayoutLineObject, Rect{335, 160, 370, 190});
    Add(line);
    // A portal of three rows showing the related records' Age.
    const uint8_t relation[] = {2, 1, 60};
    // The records and the relationship are made before the portal that names the relationship by
    // its key.
    AddRelatedRecords(relation);
    LayoutObjectEntry portal{};
    portal.kind = kLayoutPortalObject;
    // The portal is 60 high for three rows, so each takes 20 and the first runs from 96 to 116.
    // The Age field, from 98 to 114, lies within that row and is repeated for the others.
    portal.bounds = Rect{250, 96, 370, 156};
    SetPortal(&portal, relation, 3, 0);
    const int16_t portalIndex = Add(portal);
    LayoutObjectEntry age{};
    age.kind = kLayoutFieldObject;
    age.bounds = Rect{254, 98, 366, 114};
    age.kindWord1 = 1;
    SetFieldObjectKeys(&age, ids_[1].data(), relation);
    // Ties the field to its portal by index, so the portal has to be added first and nothing
    // before it may be deleted afterwards.
    SetObjectPortalIndex(&age, portalIndex);
    Add(age);
    RefreshLayoutObjects(d_, 0, nullptr);
    RelationInstance* related = nullptr;
    // Checked apart from the picture: if the relationship found no records, the golden comparison
    // would only show an empty portal without the reason.
    ASSERT_EQ(OpenRelationByName(instance_, relation, 1, &related), 0);
    EXPECT_EQ(CountRelatedRecords(related), 3);
    CloseRelationInstance(&related);
    for (const int16_t zoom : {int16_t(100), int16_t(200)}) {
        SCOPED_TRACE(zoom);
        d_->drawing.zoom = zoom;
        // The port grows with the zoom, so the same 380 x 280 units are shown both times: 760 x
        // 560 pixels at 200 %.
        BitmapTestPort port(int16_t(380 * zoom / 100), int16_t(280 * zoom / 100));
        Pass(kDrawValues);
        DrawForm();
        qxtest::ExpectImage(port.Image(),
                            "app/layout/tests/golden/form_" + std::to_string(zoom) + ".png");
    }
}

// Gives back what the command prints, errors included, so a caller that expects silence compares
// with an empty string and sees the message if there is one.
std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
    return out;
}

// The container's JPEG and GIF pictures as drawn in their frame, against
// ImageMagick decoding the same files and scaling them to the frame.
TEST_F(DefinedFormTest, ContainerPicturesMatchImageMagicksDecoding) {
    if (std::system("command -v convert >/dev/null && command -v compare >/dev/null") != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    DefineFields();
    LoadCurrentLayout(d_, kLayoutKey);
    AddFirstRecord(nullptr);
    // The process number keeps the files of two runs at the same time apart.
    const std::string dir = testing::TempDir() + "layout_pictures_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    Handle jpeg = BandsJpeg();
    ASSERT_NE(jpeg, nullptr);
    {
        FILE* f = std::fopen((dir + "/bands.jpg").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(*jpeg, 1, GetHandleSize(jpeg), f);
        std::fclose(f);
    }
    DisposeHandle(jpeg);
    // The GIF is made from the JPEG, so both cases show the same bands and differ only in the
    // decoder they go through.
    ASSERT_EQ(Shell("convert '" + dir + "/bands.jpg' '" + dir + "/bands.gif'"), "");
    // Photo is the fourth field, so its object is at 2 * 3 + 1 = 7, behind its label.
    const LayoutObjectEntry photo = Objects()[7];
    const int width = photo.bounds.right - photo.bounds.left;
    const int height = photo.bounds.bottom - photo.bounds.top;
    struct Case {
        const char* file;
        OSType type;
    };
    for (const Case& c :
         {Case{"bands.jpg", FourChars("JPEG")}, Case{"bands.gif", FourChars("GIFf")}}) {
        SCOPED_TRACE(c.file);
        FILE* f = std::fopen((dir + "/" + c.file).c_str(), "rb");
        ASSERT_NE(f, nullptr);
        std::vector<char> bytes;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
        Handle data = NewHandle(uint32_t(bytes.size()));
        std::memcpy(*data, bytes.data(), bytes.size());
        // Replaces the picture in the one container of record 1, so each round draws its own
        // format.
        StorePhoto(c.type, data);
        DisposeHandle(data);

        BitmapTestPort port(380, 280);
        Pass(kDrawValues);
        DrawForm();
        const plat::Image drawn = port.Image();
        plat::Image frame;
        frame.width = width, frame.height = height;
        // Cuts the container's frame out of the drawn form, because the comparison needs two
        // images of the same size without the rest of the layout.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                frame.pixels.push_back(drawn.At(photo.bounds.left + x, photo.bounds.top + y));
        ASSERT_TRUE(frame.WritePng(dir + "/ours.png"));
        // The exclamation mark makes ImageMagick scale to exactly this size; without it the
        // picture's own proportions would be kept and the sizes could differ.
        const std::string size = std::to_string(width) + "x" + std::to_string(height) + "!";
        ASSERT_EQ(Shell("convert '" + dir + "/" + c.file + "' -filter point -resize " + size +
                        " '" + dir + "/theirs.png'"),
                  "");
        // The metric counts the pixels that differ, and the 2 % allows for small differences in
        // rounding between the decoders. The count is printed as an error message, which Shell
        // collects with the output.
        const std::string differing = Shell("compare -metric AE -fuzz 2% '" + dir + "/ours.png' '" +
                                            dir + "/theirs.png' null:");
        // Nearest-pixel scaling on either side may pick the neighbouring
        // source column at a band's edge: at most one column in all.
        EXPECT_LE(std::atof(differing.c_str()), double(height)) << differing;
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
