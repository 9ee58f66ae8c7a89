// Container kinds: the stored layouts read back and refused when damaged,
// the renderers' choice among a value's kinds, and the builders for OLE
// objects and metafiles (the file option that drops the compatible PICT).
#include "app/docwindow/container_kinds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/support/memory_calls.h"
#include "app_fixture.h"
#include "win/gdi.h"
#include "win/memory.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A 1 x 1 GIF (white).
const Bytes kGif = {'G', 'I',  'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0,   0,
                    0,   0x2C, 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 0x44, 1,    0,    0x3B};
// A PICT of a 8 x 8 frame, version 1, ended.
const Bytes kPict = {0, 14, 0, 0, 0, 0, 0, 8, 0, 8, 0x11, 0x01, 0xFF, 0};

// Each test fills one shared FlavorList. It is emptied after the base set-up and disposed before
// the base tear-down, so its handles are released while whatever the base provides still stands.
class ContainerKindsTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        ClearFlavorList(&list_);
    }
    void TearDown() override {
        DisposeFlavorList(&list_);
        AppTest::TearDown();
    }
    // Copies the bytes into a new handle and enters it under the kind's list code, the handle
    // travelling as a 64-bit number marked kFlavorHandle. A failed ASSERT here leaves only this
    // helper; the calling test runs on.
    void Add(ContainerKind kind, const Bytes& bytes) {
        Handle h = NewHandle(uint32_t(bytes.size()));
        ASSERT_NE(h, nullptr);
        std::memcpy(*h, bytes.data(), bytes.size());
        ASSERT_TRUE(
            AddScrapFlavor(&list_, kind.list(), reinterpret_cast<uint64_t>(h), kFlavorHandle));
    }
    // Codes come out in list order, so comparing the result checks the order of the flavours as
    // well as their presence.
    std::vector<std::string> Kinds() const {
        std::vector<std::string> out;
        for (uint16_t i = 0; i < list_.count; ++i) {
            const OSType t = list_.items[i].type;
            // Highest byte first: 0x4F4C4550 gives 4F, 4C, 45, 50, which is "OLEP". The cast to
            // char drops the bits above each byte.
            out.push_back({char(t >> 24), char(t >> 16), char(t >> 8), char(t)});
        }
        return out;
    }
    FlavorList list_{};
};

// A null handle gives no bytes, so a missing flavour shows up as a failed comparison instead of a
// crash.
Bytes HandleBytes(Handle h) {
    return h ? Bytes(reinterpret_cast<uint8_t*>(*h),
                     reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h))
             : Bytes{};
}

// A value of GIFf alone gives a picture and a bitmap; with a PICT beside
// it the stored PICT comes back unchanged.
TEST_F(ContainerKindsTest, RenderersTakeTheStoredPictureBeforeAConversion) {
    Add(kinds::kGif, kGif);
    Handle pict = RenderAsPicture(list_);
    ASSERT_NE(pict, nullptr) << "GIFf alone decodes to a PICT";
    // No PICT is in the list yet, so a result equal to kPict could not have come from the GIF.
    EXPECT_NE(HandleBytes(pict), kPict);
    DisposeHandle(pict);
    HBITMAP bitmap = RenderAsBitmap(list_);
    EXPECT_NE(bitmap, nullptr) << "and to a bitmap";
    if (bitmap) DeleteObject(bitmap);
    // The PICT is added after the GIF, so it has to win by its kind and not by coming first.
    Add(kinds::kPict, kPict);
    pict = RenderAsPicture(list_);
    EXPECT_EQ(HandleBytes(pict), kPict) << "the stored PICT as it is";
    DisposeHandle(pict);
    EXPECT_EQ(RenderAsWave(list_), nullptr) << "no sound";
}

TEST(FlatMetaHeaderTest, BothHeadersAreReadAndDamageIsRefused) {
    // Low byte first: 1440 is 0x05A0 and is stored as A0 05.
    const auto le16 = [](Bytes& b, int v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    // Low word first, so 2540 (0x09EC) becomes EC 09 00 00.
    const auto le32 = [&](Bytes& b, int v) {
        le16(b, v & 0xFFFF);
        le16(b, (v >> 16) & 0xFFFF);
    };
    // Six words and three 32-bit fields make 24 bytes; growing to 30 puts six zero bytes behind
    // the header to stand for the bits.
    Bytes current;
    for (int w : {0, 0, 72, 36, 1440, 0x4A4C}) le16(current, w);
    for (int v : {8, 2540, 1270}) le32(current, v);
    current.resize(30);
    // Nine words make 18 bytes, with four more behind them. The sixth word is 0 here and 0x4A4C in
    // the other layout, and the last three fields shrink to 16 bits.
    Bytes older;
    for (int w : {0, 0, 72, 36, 1440, 0, 8, 2540, 1270}) le16(older, w);
    older.resize(22);
    struct Case {
        const char* what;
        Bytes item;
        bool ok;
        size_t header;
        MetafileFields fields;
    };
    // Cut to exactly the 24 header bytes: a whole header with nothing after it must still be
    // refused.
    Bytes noBits = current;
    noBits.resize(24);
    Bytes badMode = older;
    // Offset 12 is the low byte of the seventh word, the mapping mode, which goes from 8 to 9.
    badMode[12] = 9;
    const Case cases[] = {
        {"24-byte header", current, true, 24, {8, 2540, 1270}},
        {"18-byte header: 16-bit fields", older, true, 18, {8, 2540, 1270}},
        {"no bits behind the header", noBits, false, 0, {}},
        {"shorter than any header", Bytes(17, 0), false, 0, {}},
        {"a mapping mode past the last", badMode, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MetafileFields f;
        size_t header = 0;
        ASSERT_EQ(ParseFlatMetaHeader(c.item, &f, &header), c.ok);
        // For a refused item only the result counts; the header size and fields are not looked at.
        if (!c.ok) continue;
        EXPECT_EQ(header, c.header);
        EXPECT_EQ(f.mapMode, c.fields.mapMode);
        EXPECT_EQ(f.xExt, c.fields.xExt);
        EXPECT_EQ(f.yExt, c.fields.yExt);
    }
}

TEST(StoredRecordsTest, ReferencesAndOleRecordsRoundTripAndRefuseOtherSizes) {
    PictureReference r;
    r.frame.top = 1;
    r.frame.left = 2;
    r.frame.bottom = 300;
    r.frame.right = 400;
    r.source = kRefFromFilter | kRefGif;
    uint8_t stored[kPictureReferenceBytes];
    WritePictureReference(r, stored);
    // High byte first, in the order top, left, bottom, right: 300 is 1 * 256 + 44 and 400 is 1 *
    // 256 + 144. The source flags follow at offset 8.
    EXPECT_EQ(Bytes(stored, stored + 10), (Bytes{0, 1, 0, 2, 1, 44, 1, 144, 10, 0}));
    const auto back = ReadPictureReference(stored);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->frame.right, 400);
    // Both 15 and 17 bytes are refused, so the reader wants the exact size, not just enough bytes.
    EXPECT_FALSE(ReadPictureReference(std::span(stored, 15)).has_value());
    const Bytes longer(17, 0);
    EXPECT_FALSE(ReadPictureReference(longer).has_value());

    uint8_t ole[kOleRefBytes];
    WriteOleRef(OleRefRecord{4, 1, 1}, ole);
    EXPECT_EQ(Bytes(ole, ole + 8), (Bytes{0, 8, 0, 0, 0, 4, 1, 1}));
    ASSERT_TRUE(ReadOleRef(ole).has_value());
    // The aspect is the 16-bit value at offsets 4 and 5, high byte first, so this turns 4 into 3.
    ole[5] = 3;
    EXPECT_FALSE(ReadOleRef(ole).has_value()) << "an aspect neither content nor icon";

    // After a leading size word of 10 come top 50, left 50, bottom 10 and right 10. The frame must
    // come back with no height rather than a negative one; nine bytes are one short of holding it.
    const Bytes upsideDown = {0, 10, 0, 50, 0, 50, 0, 10, 0, 10};
    const auto frame = PictFrame(upsideDown);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->bottom, frame->top) << "clamped";
    EXPECT_FALSE(PictFrame(Bytes(9, 0)).has_value());
    EXPECT_TRUE(
        StyleScrapFits(Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The run count is read low byte first, so 2, 0 means two runs and leaves two bytes for both.
    EXPECT_FALSE(StyleScrapFits(Bytes{2, 0, 0, 0})) << "two runs in four bytes";
    EXPECT_FALSE(StyleModeFits(Bytes{1, 0, 0}));
}

// OLE objects: no reference value gives only OLEP and -108; link data
// marks the record as a link even when the object says it is none; the
// icon makes aspect 4; the file option drops the PICT beside META.
TEST_F(ContainerKindsTest, OleAndMetafileBuildersFollowTheReferenceAndTheFileOption) {
    HDC recorder = CreateMetaFileA(nullptr);
    ASSERT_NE(recorder, nullptr);
    Rectangle(recorder, 0, 0, 100, 50);
    // Mode 8 is MM_ANISOTROPIC, whose extents are in hundredths of a millimetre: 25.4 by 12.7 mm.
    // CloseMetaFile ends the recording and yields the metafile handle.
    const METAFILEPICT picture{8, 2540, 1270, CloseMetaFile(recorder)};
    const Bytes storage = {1, 2, 3}, persist = {4, 5};
    OleObjectSource source;
    source.storage = storage;
    source.persist = persist;
    // Only the address is kept, so picture and its metafile must outlive every use of source, the
    // copies made in the loop included.
    source.picture = &picture;
    // OLEP is added although the call reports kKindMemory: a result other than noErr does not mean
    // an untouched list.
    EXPECT_EQ(AddOleObjectFlavours(source, &list_, false), kKindMemory);
    EXPECT_EQ(Kinds(), std::vector<std::string>{"OLEP"});
    // Disposing releases the entries and clearing makes the list ready for use again; the loop
    // below does the same after each case, so one case's flavours never reach the next.
    DisposeFlavorList(&list_);
    ClearFlavorList(&list_);

    struct Case {
        const char* what;
        ContainerKind kind;
        bool linkData, objectIsLink, icon, noPict;
        std::vector<std::string> kinds;
        Bytes record;
    };
    // objectIsLink is false throughout, so the closing 1, 1 of a record comes from the link data
    // in the second case and from kLinkSource alone in the third. Even there the object is listed
    // as EMBO.
    const Case cases[] = {
        {"embedded",
         kinds::kEmbedded,
         false,
         false,
         false,
         false,
         {"OLER", "EMBO", "OLEP", "META", "PICT"},
         {0, 8, 0, 0, 0, 1, 0, 0}},
        {"link data offered",
         kinds::kEmbedded,
         true,
         false,
         false,
         false,
         {"OLER", "EMBO", "OLEP", "META", "PICT"},
         {0, 8, 0, 0, 0, 1, 1, 1}},
        {"a link source, as an icon",
         kinds::kLinkSource,
         false,
         false,
         true,
         false,
         {"OLER", "EMBO", "OLEP", "META", "PICT"},
         {0, 8, 0, 0, 0, 4, 1, 1}},
        {"no compatible graphics",
         kinds::kEmbedded,
         false,
         false,
         false,
         true,
         {"OLER", "EMBO", "OLEP", "META"},
         {0, 8, 0, 0, 0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClipboardOleObject object;
        object.source = source;
        object.linkDataOffered = c.linkData;
        object.objectIsLink = c.objectIsLink;
        object.canUpdateLink = true;
        ASSERT_EQ(AddClipboardOleFlavoursFrom(object, c.kind, &list_, c.icon, c.noPict), noErr);
        EXPECT_EQ(Kinds(), c.kinds);
        // The list holds the handle as a number, so it is cast back before its bytes are compared
        // with the whole expected record.
        EXPECT_EQ(HandleBytes(reinterpret_cast<Handle>(FindFlavor(list_, kinds::kOleRef.list()))),
                  c.record);
        DisposeFlavorList(&list_);
        ClearFlavorList(&list_);
    }
    // Deleted only after the last case, since each one builds its META from this same metafile.
    DeleteMetaFile(picture.hMF);
}

}  // namespace
