// Text symbols and merge fields replaced inside an editor (page, record,
// date, time and user name; typed names to stored references and back;
// merged values with their line rule), the value a field object shows,
// and the drawer's small services: band overlap, object contexts, bitmap
// blocks and the rotation adjustment of printed text.
#include "app/layout/text_symbols.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "app/calc/calc_value_stack.h"
#include "app/calc/display_formats.h"
#include "app/calc/value_conversions.h"
#include "app/layout/object_records.h"
#include "app/records/field_records.h"
#include "app/records/set_walks.h"
#include "app/support/memory_calls.h"
#include "app/support/nibble_pairs.h"
#include "app/support/resource_access.h"
#include "app/support/settings_calls.h"
#include "app/support/toolbox_context.h"
#include "record_set_support.h"
#include "toolbox/ports.h"
#include "win/gdi_device_contexts.h"

namespace {

using namespace recordsettest;

// Exercises symbol and merge field expansion on a small database with one record, then the helpers
// the drawer uses. The first fixture defines three fields, points the drawer at record 1 and keeps
// an editor open; its Expand runs a text through that editor and checks the plain string expansion
// against it. What a symbol becomes depends on the shared Drawer() state, so the tests set its
// fields step by step, and a flag set early in a test still holds in the later expectations unless
// it is cleared.
constexpr uint8_t kPrice = 1, kEmpty = 2, kTitle = 3;

std::string Text(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

class TextSymbolsTest : public RecordSetTest {
  protected:
    void SetUp() override {
        RecordSetTest::SetUp();
        // The editor measures in the current port: one on a memory DC.
        dc_ = CreateCompatibleDC(nullptr);
        port_.dc = dc_;
        port_.portRect = Rect{0, 0, 400, 200};
        CurrentPort = ML_OpenPort(&port_);
        ASSERT_TRUE(InitStyledText(0, 0));
        d_ = File("S.QZ3");
        ASSERT_NE(d_, nullptr);
        Named(kPrice, kFieldNumber, "Price");
        Named(kEmpty, kFieldText, "Empty");
        Named(kTitle, kFieldText, "Title");
        AddRecord(d_, 1, {{kPrice, "-1234.5"}, {kTitle, "Dr"}});
        // GetFieldDisplayValue reads through the drawer's record, so the instance must be open and
        // stand on record 1 before the drawer gets it.
        ASSERT_TRUE(OpenRelationInstance(d_, nullptr, Key{2, 1, 13}.data(), 0, &d_->mainInstance));
        SetCurrentRecordKey(d_->mainInstance, RecordKey(1).data());
        Drawer().record = d_->mainInstance;
        const Rect r{0, 0, 400, 200};
        const TextStyle style{1, 0, 12, {0, 0, 0}};
        editor_ = QTENew(&r, &r, &style);
        ASSERT_NE(editor_, nullptr);
    }
    void TearDown() override {
        // The editor goes while its port is still current, and the DC is deleted only after the
        // port on it is closed.
        QTEDispose(editor_);
        CloseRelationInstance(&d_->mainInstance);
        ClosePort(&port_);
        CurrentPort = nullptr;
        DeleteDC(dc_);
        RecordSetTest::TearDown();
    }
    // Defines a field and stores its name twice: under the field, for showing it, and in an index
    // by upper-case name, for finding the field from a typed one.
    void Named(uint8_t id, uint8_t type, const std::string& name) {
        Define(d_, id, kFieldData, type);
        uint8_t text[256] = {uint8_t(name.size())};
        std::memcpy(text + 1, name.data(), name.size());
        PutFieldRecord(d_, FieldKey(id).data(), kFieldNameKind, text);
        std::string upper = name;
        for (char& c : upper) c = char(std::toupper(uint8_t(c)));
        // The first byte counts those after it: "Price" gives 10, for the four path bytes, the
        // length 5 and five letters.
        Key index = {uint8_t(5 + upper.size()), 1, 3, 1, 1, uint8_t(upper.size())};
        index.insert(index.end(), upper.begin(), upper.end());
        SlotPut(d_->databaseFile, index.data(), FieldKey(id).data());
    }
    // The editor's text after the expansion; every symbol replaced, a plain
    // text's expansion (what a text object draws) gives the same.
    std::string Expand(const std::string& text, bool mergeOnly = false, bool names = false,
                       const uint8_t* attributes = nullptr) {
        // The callers expect the new text alone in the result, so this insertion must leave
        // nothing of an earlier call's text behind.
        QTEInsert(text.data(), int32_t(text.size()), nullptr, 1, editor_);
        ExpandTextSymbols({d_, attributes}, editor_, mergeOnly, names);
        Handle h = QTEGetText(editor_);
        std::string expanded(*h, *h + QTEGetTextLen(editor_));
        // ExpandSymbolsInText has no merge-only mode, so only full expansions can be compared.
        if (!mergeOnly) {
            EXPECT_EQ(ExpandSymbolsInText({d_, attributes}, text), expanded) << "plain text";
        }
        return expanded;
    }
    // The stored form of a reference to the field.
    static std::string Stored(uint8_t id) {
        const Key key = FieldKey(id);
        uint8_t packed[64];
        // Packing gives one leading character and two for each byte, so 64 bytes are enough for
        // keys of up to 31.
        const size_t n = PackNibblePairs(key.data(), key.size(), packed);
        return "<<" + std::string(reinterpret_cast<const char*>(packed), n) + ">>";
    }

    HDC dc_ = nullptr;
    GrafPort port_{};
    DocumentRecord* d_ = nullptr;
    QTEHandle editor_ = nullptr;
};

TEST_F(TextSymbolsTest, SymbolsFollowWhatTheDrawingIsFor) {
    DrawerState& d = Drawer();
    d.recordNumber = 7;
    EXPECT_EQ(Expand("Page ## of @@"), "Page ? of 7");
    d.samples = true;
    EXPECT_EQ(Expand("Page ##"), "Page 1");
    d.printing = true;
    d.printPage = 3;
    d.printRecord = 12;
    // The samples flag is still set here; printing outranks it, so the page is 3 and not the
    // sample 1.
    EXPECT_EQ(Expand("Page ## record @@"), "Page 3 record 12");
    d.printing = false;
    d.noData = true;
    EXPECT_EQ(Expand("[@@]"), "[]") << "no data: no record number";
    d.portalRow = d_->mainInstance;
    d.portalRecordNumber = 4;
    // noData is still set as well: the portal row is looked at first and hides it.
    EXPECT_EQ(Expand("[@@]"), "[4]") << "a portal row's own record";
    d.portalRecordNumber = 0;
    EXPECT_EQ(Expand("[@@]"), "[]") << "record number 0";

    const uint8_t user[] = {3, 'A', 'd', 'a'};
    WritePrefString("4.0 Preferences", "User Name", user);
    EXPECT_EQ(Expand("by ||, #x# :x:"), "by Ada, #x# :x:") << "only doubled characters";
}

TEST_F(TextSymbolsTest, DatesAndTimesOfThePrintJob) {
    DrawerState& d = Drawer();
    d.printing = true;
    // The count runs from 1 January 1904: 35064 days of 86400 seconds make 3029529600.
    d.jobStart = 3029529600u + 13 * 3600 + 5 * 60;  // 1 January 2000, 13:05
    uint8_t record[kObjectAttributeRoom] = {};
    DateDisplayFormat date;
    date.style = kDateLongMonth;
    WriteDateFormat(date, record);
    TimeDisplayFormat time;
    time.options = kTimeShowsHours | kTimeShowsMinutes | kTimeClock24;
    time.minutePadding = kPadZero;
    WriteTimeFormat(time, record);
    // The slashes follow a space here, so they are a date; the single colon after "Date" is no
    // symbol because it is not doubled.
    EXPECT_EQ(Expand("Date: // at ::", false, false, record), "Date: January 1, 2000 at 13:05");
    // A colon before the slashes and no space after them mark a URL, as does the end of the text
    // in the next case.
    EXPECT_EQ(Expand("see http://example.com", false, false, record), "see http://example.com");
    EXPECT_EQ(Expand("end://", false, false, record), "end://");
}

TEST_F(TextSymbolsTest, TypedNamesBecomeStoredReferencesAndBack) {
    // Merge-only without names is the direction from typed to stored. "Nope" names no field and
    // "<<>>" has nothing inside, so both stay as typed.
    const std::string stored = Expand("<<Price>> and <<Nope>> and <<>>", true, false);
    EXPECT_EQ(stored, Stored(kPrice) + " and <<Nope>> and <<>>");
    EXPECT_EQ(Expand(stored, true, true), "<<Price>> and <<Nope>> and <<>>");
    EXPECT_EQ(Expand(Stored(40), true, true), Stored(40)) << "a field that is gone stays stored";
    EXPECT_EQ(Expand("<<" + std::string(256, 'a') + ">>", true, false),
              "<<" + std::string(256, 'a') + ">>")
        << "more than 255 characters between the brackets";
    // Not a well-formed key: its first byte is not its second plus 1.
    const uint8_t bad[] = {3, 1, 9};
    uint8_t packed[16];
    const size_t n = PackNibblePairs(bad, sizeof bad, packed);
    const std::string odd = "<<" + std::string(reinterpret_cast<const char*>(packed), n) + ">>";
    // The key also breaks the length rule: its first byte 3 asks for 4 bytes in all, and only 3
    // were packed.
    EXPECT_EQ(Expand(odd), odd);
}

TEST_F(TextSymbolsTest, MergedValuesAndTheirLines) {
    uint8_t record[kObjectAttributeRoom] = {};
    NumberDisplayFormat number;
    number.options = kNumberFixedPlaces | kNumberNegativeColour;
    number.places = 1;
    number.negativeColour = 0x0000FF;
    WriteNumberFormat(number, record);
    const std::string price = Stored(kPrice), empty = Stored(kEmpty), title = Stored(kTitle);
    // "Dr Smith: " takes characters 0 to 9, so the seven characters of the value run from 10 to
    // 17, the range whose colour is checked below.
    EXPECT_EQ(Expand(title + " Smith: " + price, false, false, record), "Dr Smith: -1234.5");
    // The negative value alone takes the format's colour (0x00BBGGRR, widened).
    const auto colourAt = [&](int32_t from, int32_t to) {
        QTESetSelect(from, to, editor_);
        TextStyle style{};
        QTEGetStyle(from, &style, editor_);
        return std::array<uint16_t, 3>{style.colour.red, style.colour.green, style.colour.blue};
    };
    using Colour = std::array<uint16_t, 3>;
    EXPECT_EQ(colourAt(0, 9), (Colour{0, 0, 0})) << "the text before keeps its colour";
    // The low byte of 0x0000FF is red, and 0xFF times 0x101 is 0xFFFF.
    EXPECT_EQ(colourAt(10, 17), (Colour{0xFFFF, 0, 0}));
    EXPECT_EQ(Expand(price, false, false, nullptr), "-1234.5");
    EXPECT_EQ(colourAt(0, 7), (Colour{0, 0, 0})) << "no attributes: as entered, no colour";
    // The field's return is removed along with it, otherwise an empty line would remain between A
    // and B.
    EXPECT_EQ(Expand("A\r" + empty + "\rB", false, false, record), "A\rB")
        << "an empty field's line goes";
    // The start of the text counts as the start of a line.
    EXPECT_EQ(Expand(empty + "\rB", false, false, record), "B");
    // With other text on the line only the reference goes, which leaves both spaces.
    EXPECT_EQ(Expand("x " + empty + " y", false, false, record), "x  y");
    const Key gone = FieldKey(40);
    uint8_t packed[16];
    const size_t n = PackNibblePairs(gone.data(), gone.size(), packed);
    // Full expansion drops such a reference, while the conversion back to names keeps it in its
    // stored form.
    EXPECT_EQ(Expand("[<<" + std::string(reinterpret_cast<const char*>(packed), n) + ">>]"), "[]")
        << "a reference that no longer resolves gives nothing";

    // Only the first symbol that changes is replaced; the second "##" and the stored title stay as
    // they are.
    Drawer().singleReplacement = true;
    Drawer().samples = true;
    EXPECT_EQ(Expand("## ## " + title), "1 ## " + title);
}

TEST_F(TextSymbolsTest, FieldObjectValuesByDrawerState) {
    DrawerState& d = Drawer();
    FieldRefRecord price = Ref(d_, kPrice), empty = Ref(d_, kEmpty);
    uint8_t out[256];
    // The value comes back as entered; number formatting is applied by the merge field code, not
    // here.
    EXPECT_EQ(GetFieldDisplayValue(d_, &price, out), kFieldNumber);
    EXPECT_EQ(Text(out), "-1234.5");
    // Samples fill in only for a field that is empty or cannot be read.
    d.samples = true;
    EXPECT_EQ(GetFieldDisplayValue(d_, &empty, out), kFieldText);
    // The name's first character is raised by the repetition: "Fmpty" sums
    // to 528, entry 1.
    EXPECT_EQ(Text(out), "Powerful scripts");
    empty.repetition = 2;  // "Gmpty", 529: entry 2
    GetFieldDisplayValue(d_, &empty, out);
    EXPECT_EQ(Text(out), "Customizable buttons");
    // noData is tested before the value is read, so even with samples on the field is empty, but
    // it keeps its type.
    d.noData = true;
    EXPECT_EQ(GetFieldDisplayValue(d_, &price, out), kFieldNumber);
    EXPECT_EQ(out[0], 0);
    // Names outrank noData, which is still set, and the type turns to text because the name is
    // what gets shown.
    d.fieldNames = true;
    EXPECT_EQ(GetFieldDisplayValue(d_, &price, out), kFieldText);
    EXPECT_EQ(Text(out), "Price");
    d.fieldNames = d.noData = false;
    FieldRefRecord gone = Ref(d_, 40);
    // The samples flag is still on, yet the placeholder wins: a reference without a field is
    // settled before any value or sample is looked for.
    EXPECT_EQ(GetFieldDisplayValue(d_, &gone, out), kFieldText);
    EXPECT_EQ(Text(out), "<Field Missing>");
    gone.resolved = nullptr;
    GetFieldDisplayValue(d_, &gone, out);
    EXPECT_EQ(Text(out), "<File Missing>");
}

TEST(NibblePairs, RoundTripAndRefusals) {
    const uint8_t bytes[] = {0x00, 0x7F, 0xA5, 0xFF};
    uint8_t text[16], back[8];
    // One version character and two letters for each of the four bytes.
    ASSERT_EQ(PackNibblePairs(bytes, sizeof bytes, text), 9u);
    // Each half byte is a letter from A for 0 to P for 15, high half first: 0x7F is H (7) and P
    // (15), 0xA5 is K and F.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text) + 1, 8), "AAHPKFPP");
    EXPECT_EQ(UnpackNibblePairs(text, 9, back, sizeof back), 4);
    EXPECT_EQ(std::memcmp(back, bytes, 4), 0);
    EXPECT_EQ(UnpackNibblePairs(text, 9, back, 3), -1) << "past the limit";
    EXPECT_EQ(UnpackNibblePairs(text, 8, back, sizeof back), -1) << "half a pair";
    text[3] = 'Z';
    EXPECT_EQ(UnpackNibblePairs(text, 9, back, sizeof back), -1) << "not a pair letter";
    text[0] = 2;
    // With length 1 there are no pairs to read, so the changed first character alone must cause
    // the refusal.
    EXPECT_EQ(UnpackNibblePairs(text, 1, back, sizeof back), -1) << "another version";
}

class DrawerServicesTest : public RecordSetTest {};

// The rectangle runs from 10 to 20, and one edge of the band must lie strictly between. 5+10 ends
// at 15 and counts, 5+5 ends on 10 and does not, and 0+40 has both edges outside, so it does not
// count either.
TEST_F(DrawerServicesTest, BandOverlapsOnlyAcrossTheRectangle) {
    const Rect r{0, 10, 100, 20};
    struct Case {
        int32_t top, height;
        bool overlaps;
    } cases[] = {
        {0, 0, false}, {15, 0, false}, {12, 3, true},  {5, 10, true},
        {5, 5, false}, {20, 5, false}, {0, 40, false}, {19, 40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.top) + "+" + std::to_string(c.height));
        Drawer().bandTop = c.top;
        Drawer().bandHeight = c.height;
        EXPECT_EQ(BandOverlapsRect(r), c.overlaps);
    }
}

TEST_F(DrawerServicesTest, ScreenColourDepthOfTheCurrentPort) {
    EXPECT_EQ(ScreenColorDepth(), 32) << "no port: the screen's";
}

TEST_F(DrawerServicesTest, ContextObjectsSelectTheirContexts) {
    int first = 0, second = 0;
    DrawnObject o;
    o.kind = kDrawnContextObject;
    o.contexts[0] = &first;
    o.contexts[1] = &second;
    SelectObjectContext(o, false);
    EXPECT_EQ(Drawer().context, &first);
    SelectObjectContext(o, true);
    EXPECT_EQ(Drawer().context, &second);
    o.kind = kDrawnTextObject;
    SelectObjectContext(o, false);
    EXPECT_EQ(Drawer().context, &second) << "other kinds leave it";
}

TEST_F(DrawerServicesTest, BitmapBlocksCarryTheirHeaderAndRefuseHugeSizes) {
    int32_t row = 0;
    Handle block = nullptr;
    uint8_t* bits = nullptr;
    // One bit per pixel and two colours: 40 bytes of header, 8 of colour table, then ten rows of 8
    // bytes.
    ASSERT_TRUE(NewBitmapBuffer(true, 1, 1, 2, 33, 10, &row, &block, &bits));
    EXPECT_EQ(row, 8) << "33 bits in 32-bit units";
    const auto* p = reinterpret_cast<const uint8_t*>(*block);
    // The header's numbers are stored low byte first and are below 256 here, so the low byte is
    // enough to check each one.
    EXPECT_EQ(p[0], 40);
    EXPECT_EQ(p[4], 33);
    EXPECT_EQ(p[8], 10);
    EXPECT_EQ(p[12], 1);
    EXPECT_EQ(p[14], 1);
    EXPECT_EQ(p[20], 80) << "image size";
    EXPECT_EQ(bits, p + 40 + 8);
    EXPECT_EQ(GetHandleSize(block), 40u + 8 + 80);
    DisposeHandle(block);
    // Four bits over four planes leave one bit per pixel in each plane. A 17-bit row takes two
    // 16-bit units, and the image is 4 bytes by 3 rows by 4 planes, 48 in all.
    ASSERT_TRUE(NewBitmapBuffer(false, 4, 4, 0, 17, 3, &row, &block, &bits));
    EXPECT_EQ(row, 4) << "17 bits in 16-bit units";
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(*block)[20], 4 * 3 * 4);
    DisposeHandle(block);
    // A row of 280000 bytes times 70000 rows is 19.6 billion, which does not fit in 32 bits; the
    // refusal depends on a wider calculation.
    EXPECT_FALSE(NewBitmapBuffer(true, 32, 1, 0, 70000, 70000, &row, &block, &bits));
    EXPECT_EQ(block, nullptr);
    EXPECT_FALSE(NewBitmapBuffer(true, 8, 1, 0, 4096, 4096, &row, &block, &bits))
        << "16 MB passes the largest block";
}

// A quarter turn swaps face bits 0x10 and 0x20, and an offset beyond 1 either way adds 0x8000 and
// clears frame sides. The angle is first brought into 0 to 3599, so -900 acts as 2700 and 4500 as
// 900.
TEST_F(DrawerServicesTest, RotatedTextWhilePrinting) {
    struct Case {
        int32_t angle;
        int16_t offset;
        uint16_t face;
        uint16_t faceAfter;
        uint8_t vertical, horizontal;
    } cases[] = {
        {900, 0, 0x0010, 0x0020, 1, 1},  {2700, 0, 0x0020, 0x0010, 1, 1},
        {-900, 0, 0x0030, 0x0030, 1, 1}, {0, 0, 0x0010, 0x0010, 1, 1},
        {900, 5, 0x0000, 0x8000, 0, 1},  {2700, -2, 0x0000, 0x8000, 1, 0},
        {1800, 2, 0x0010, 0x8010, 0, 0}, {4500, 1, 0x0010, 0x0020, 1, 1},
    };
    Drawer().printing = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        DrawnObject o;
        o.kind = kDrawnTextObject;
        o.angle = c.angle;
        o.offset = c.offset;
        TextStyle style{1, c.face, 12, {}};
        AdjustRotatedText(&o, &style, true);
        EXPECT_EQ(style.face, c.faceAfter);
        // The face from before the change is kept in the object, whatever the angle.
        EXPECT_EQ(o.savedFlags, c.face);
        EXPECT_EQ(o.frameVertical, c.vertical);
        EXPECT_EQ(o.frameHorizontal, c.horizontal);
    }
    Drawer().printing = false;
    DrawnObject o;
    o.kind = kDrawnTextObject;
    o.angle = 900;
    TextStyle style{1, 0x10, 12, {}};
    AdjustRotatedText(&o, &style, true);
    EXPECT_EQ(style.face, 0x10) << "only while printing or previewing";
    // The call returns before it touches the object, so the frame flag keeps its initial 0.
    EXPECT_EQ(o.frameVertical, 0);
}

}  // namespace
