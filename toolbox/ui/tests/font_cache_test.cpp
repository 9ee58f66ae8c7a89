// The font preview cache file: built from the screen's faces and read back
// unchanged, damaged files built again, blocks that disagree with their
// records refused, free blocks reused, kinds ordered, the switch that turns
// the file off, discarded previews, read-only files, failures part way, and
// a Python reader of the layout over a file after random updates.
#include "ui/font_cache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "plat/control.h"
#include "plat/memory.h"
#include "plat/ui.h"
#include "qxtest/sandbox.h"
#include "toolbox/font_preview.h"
#include "toolbox/font_table.h"
#include "toolbox/settings.h"
#include "ui/tests/font_test_support.h"
#include "win/files.h"
#include "win/gdi.h"
#include "win/gdi_text.h"
#include "win/modules.h"

namespace {

using namespace fontcache;
using Bytes = std::vector<uint8_t>;

// What the reader printed for one entry.
struct ReadEntry {
    std::string name;
    // The offset is the file position of the entry's block, the same value the index keeps in
    // stored.offset, so the two can be compared directly. The kind is the number as stored, for
    // example 4 for a TrueType preview.
    int kind, offset, width, height;
    // In the form Pixels() gives, one character for each pixel with no mark between rows, so the
    // reader's view and the program's compare as plain strings.
    std::string pixels;
};

// The pixels of a preview record, row by row, 0 black and 1 white.
std::string Pixels(const void* record) {
    // The header is copied out rather than read in place, so the record needs no alignment. The
    // bits follow directly after it, and bmBits is not used.
    BITMAP bm;
    std::memcpy(&bm, record, sizeof bm);
    const auto* bits = static_cast<const uint8_t*>(record) + sizeof bm;
    std::string out;
    // Rows start bmWidthBytes apart and the leftmost pixel is the high bit of its byte: x = 10 is
    // taken from byte 1 with a shift of 5. Padding past bmWidth is not read.
    for (int y = 0; y < bm.bmHeight; ++y)
        for (int x = 0; x < bm.bmWidth; ++x)
            out += (bits[y * bm.bmWidthBytes + x / 8] >> (7 - x % 8)) & 1 ? '1' : '0';
    return out;
}

// The pixels GetFontBitmap gives for the face, or an empty string when it gives no preview. The
// handle arrives locked with record pointing into it, so the pixels are copied out before the
// unlock.
std::string PreviewPixels(const char* face) {
    void* record = nullptr;
    HLOCAL h = GetFontBitmap(face, &record);
    if (!h) return "";
    const std::string out = Pixels(record);
    LocalUnlock(h);
    return out;
}

// A preview record of the size with bits from the seed.
HLOCAL MakePreview(int width, int height, uint32_t seed) {
    // Rows are padded to whole 16-bit words: a width of 40 gives 55 / 16 = 3 words, so 6 bytes,
    // while 30 gives 4 bytes and 60 gives 8.
    const int widthBytes = (width + 15) / 16 * 2;
    BITMAP bm{0, width, height, widthBytes, 1, 1, nullptr};
    HLOCAL h = LocalAlloc(LMEM_MOVEABLE | LMEM_DISCARDABLE,
                          sizeof bm + size_t(widthBytes) * size_t(height));
    auto* p = static_cast<uint8_t*>(LocalLock(h));
    std::memcpy(p, &bm, sizeof bm);
    std::mt19937 random(seed);
    // The padding bits are random as well. That does not disturb comparisons, because Pixels()
    // stops at bmWidth.
    for (int i = 0; i < widthBytes * height; ++i) p[sizeof bm + size_t(i)] = uint8_t(random());
    LocalUnlock(h);
    return h;
}

// For a preview the test still holds. The tests call it before StorePreview and do not touch the
// handle after passing it on.
std::string RecordPixels(HLOCAL h) {
    const std::string out = Pixels(LocalLock(h));
    LocalUnlock(h);
    return out;
}

class FontCache : public qxtest::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        // Static, so the library is loaded once for the whole run and the handle is shared by the
        // tests of this fixture.
        static HMODULE resources = LoadLibraryA("QXRSRC.DLL");
        ASSERT_NE(resources, nullptr);
        before_ = GetQXToolsResourceInstance();
        ASSERT_TRUE(SetQXToolsResourceInstance(resources));
        // With no printers the faces come from the screen alone, which is what lets the tests
        // compare the number of entries with ScreenFaces().
        plat::SetPrinters({});
        qxtest::UseSettingsFolderInside();
        // The cache lives in memory outside the fixture, so it is cleared here and again in
        // TearDown to keep one test's index from reaching the next.
        ResetCache();
    }
    void TearDown() override {
        ResetCache();
        // Later suites that start the menus without a settings folder must
        // not find the resource library's file names.
        SetQXToolsResourceInstance(before_);
        Sandbox::TearDown();
    }

    // Built from the screen's faces: the file's path.
    std::string Build() {
        InitFontFile();
        EXPECT_FALSE(CachePath().empty());
        EXPECT_FALSE(Index().empty());
        return CachePath();
    }
    // Gives an empty vector when the file cannot be opened, so a missing file and an empty one
    // look the same to the caller.
    static Bytes FileBytes(const std::string& path) {
        Bytes out;
        HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               0, nullptr);
        if (f == INVALID_HANDLE_VALUE) return out;
        out.resize(GetFileSize(f, nullptr));
        DWORD got = 0;
        ReadFile(f, out.data(), DWORD(out.size()), &got, nullptr);
        CloseHandle(f);
        return out;
    }
    static void PutFileBytes(const std::string& path, const Bytes& bytes) {
        // CREATE_ALWAYS cuts off the old contents first. This matters when the new bytes are
        // fewer, as for the file cut to 10 bytes.
        HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        DWORD put = 0;
        WriteFile(f, bytes.data(), DWORD(bytes.size()), &put, nullptr);
        CloseHandle(f);
    }
    // The file's numbers are stored low byte first whatever the machine's own order: 18 becomes 12
    // 00 00 00 in hexadecimal.
    static void Put32(Bytes& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
    }
    static uint32_t Get32(const Bytes& b, size_t at) {
        // The top byte is widened to unsigned before its shift, since 128 or more shifted by 24
        // does not fit a signed int. State -1 reads back as 0xFFFFFFFF.
        return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
    }
    // Forgets what is in memory and reads the index from the file alone.
    static void Reread() {
        // An ASSERT in here ends only this helper, not the test that called it. The index stays in
        // memory after CloseCache, so previews can be asked for afterwards.
        ResetCache();
        ASSERT_EQ(OpenCache(false), kOpened);
        ASSERT_TRUE(LoadIndex());
        ASSERT_TRUE(CloseCache());
    }
    // The reader's view of the file; a fault fails the test.
    std::vector<ReadEntry> ReadBack(const std::string& path) {
        // The cache's path is one for the Win32 calls, while the reader is started by the host's
        // shell. The bytes are therefore copied to a host path under the sandbox's root.
        const std::string copy = root() + "/reader_copy.qxf";
        const Bytes bytes = FileBytes(path);
        std::ofstream(copy, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Standard error is joined to the output so that the reader's complaint appears in the
        // failure message when its exit status is not zero.
        FILE* pipe = popen(
            (std::string(QX_FONT_CACHE_READER) + " " + copy + " " + root() + " 2>&1").c_str(), "r");
        std::string out;
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
        EXPECT_EQ(pclose(pipe), 0) << out;
        std::vector<ReadEntry> entries;
        std::istringstream lines(out);
        std::string line;
        while (std::getline(lines, line)) {
            // The line with the count of free blocks is kept aside in freeBlocks. The other lines
            // are entries of the form name|kind|offset|width|height|pixels.
            if (line.rfind("free ", 0) == 0) {
                freeBlocks = std::stoi(line.substr(5));
                continue;
            }
            std::vector<std::string> f;
            std::istringstream fields(line);
            for (std::string s; std::getline(fields, s, '|');) f.push_back(s);
            // An entry without pixels also ends here: getline yields nothing after a final bar, so
            // only five fields are found.
            if (f.size() != 6) {
                ADD_FAILURE() << line;
                continue;
            }
            entries.push_back(
                {f[0], std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]), std::stoi(f[4]), f[5]});
        }
        return entries;
    }
    // Set by ReadBack() from the reader's "free" line, so it describes the file last read and is
    // -1 until then.
    int freeBlocks = -1;
    HINSTANCE before_ = nullptr;
};

TEST_F(FontCache, EveryScreenFaceIsRenderedOnceAndReadBackAsStored) {
    const std::string path = Build();
    const std::vector<std::string> faces = qxtest::ScreenFaces();
    ASSERT_FALSE(faces.empty());
    const std::vector<ReadEntry> read = ReadBack(path);
    EXPECT_EQ(read.size(), faces.size());
    for (const std::string& face : faces) {
        SCOPED_TRACE(face);
        EXPECT_TRUE(FontBitmapExists(face.c_str()));
        const std::string pixels = PreviewPixels(face.c_str());
        EXPECT_NE(pixels.find('0'), std::string::npos);  // the name drawn black on white
        EXPECT_NE(pixels.find('1'), std::string::npos);
        // One name may be stored under several kinds, so the count is of entries that match in
        // both name and pixels. Exactly one must hold the preview the program hands out.
        int matches = 0;
        for (const ReadEntry& e : read)
            if (e.name == face) matches += e.pixels == pixels ? 1 : 0;
        EXPECT_EQ(matches, 1);
    }
    // The next start renders nothing: the file stays as it was.
    const Bytes before = FileBytes(path);
    // With the index forgotten no face is known, which shows that the previews found after
    // InitFontFile come from the file.
    ResetCache();
    EXPECT_FALSE(FontBitmapExists(faces[0].c_str()));
    InitFontFile();
    EXPECT_TRUE(FontBitmapExists(faces[0].c_str()));
    EXPECT_EQ(FileBytes(path), before);
}

TEST_F(FontCache, ADamagedFileIsDeletedAndBuiltAgain) {
    // Positions used by the damage functions: the state is at 4, the first free block at 8 and the
    // index offset at 12. The area for blocks ends where the index begins, and the first index
    // entry has its block offset 37 bytes in.
    const struct Case {
        const char* what;
        void (*damage)(Bytes&);
    } cases[] = {
        {"state -1, left by a crash", [](Bytes& b) { Put32(b, 4, 0xFFFFFFFF); }},
        {"no signature", [](Bytes& b) { b[0] = 'X'; }},
        {"an index past the file's end", [](Bytes& b) { b[16] = uint8_t(b[16] + 1); }},
        {"an index offset inside the header", [](Bytes& b) { Put32(b, 12, 10); }},
        {"a free offset past the area", [](Bytes& b) { Put32(b, 8, Get32(b, 12) + 100); }},
        {"an entry's block outside the area",
         [](Bytes& b) { Put32(b, Get32(b, 12) + 37, Get32(b, 12)); }},
        {"an entry's bits past the area",
         [](Bytes& b) {
             // Two steps lead to the block: the header gives the index, and the index entry gives
             // the block. The length of the bits is the block's second number, 4 bytes in.
             const size_t block = Get32(b, Get32(b, 12) + 37);
             Put32(b, block + 4, Get32(b, block + 4) + 100000);
         }},
        {"a free chain that runs in a circle",
         [](Bytes& b) {
             // The chain starts at 18 and the link stored at 18 points to 18 again, so following
             // it would never reach an end.
             Put32(b, 8, 18);
             Put32(b, 18, 18);
         }},
        {"a file cut inside its header", [](Bytes& b) { b.resize(10); }},
    };
    const std::string path = Build();
    const size_t faces = Index().size();
    const Bytes good = FileBytes(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh copy, so the faults do not add up. A successful rebuild has as
        // many entries as the first build, both in the file and in memory.
        Bytes bad = good;
        c.damage(bad);
        PutFileBytes(path, bad);
        InitFontFile();
        EXPECT_EQ(ReadBack(CachePath()).size(), faces);
        EXPECT_EQ(Index().size(), faces);
        PutFileBytes(path, good);
    }
}

TEST_F(FontCache, ABlockThatDisagreesWithItsRecordGivesNoPreview) {
    const struct Case {
        const char* what;
        // The record begins 8 bytes into the block, after the link and the length. Within it
        // BITMAP has the height at 8, the row bytes at 12 and the planes at 16.
        size_t field;  // from the block's start
        int32_t delta;
    } cases[] = {
        {"rows wider than the bits", 8 + 12, 2},
        {"more rows than the bits", 8 + 8, 1},
        {"two planes", 8 + 16, 1},
        {"a block in use with a link", 0, 18},
    };
    const std::string path = Build();
    const std::string face = Index()[0].stored.name;
    const size_t block = Index()[0].stored.offset;
    const std::string pixels = PreviewPixels(face.c_str());
    const Bytes good = FileBytes(path);
    ResetCache();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        // The change is made on 32 bits. For the planes, a 16-bit field, adding 1 turns 1 into 2
        // in the low half and leaves the bits per pixel in the high half alone.
        Put32(bad, block + c.field, Get32(bad, block + c.field) + uint32_t(c.delta));
        PutFileBytes(path, bad);
        // Loading the index must still succeed here, since only the block is at fault. The
        // disagreement comes to light when the preview itself is loaded.
        Reread();
        void* record = nullptr;
        EXPECT_EQ(GetFontBitmap(face.c_str(), &record), nullptr);
        EXPECT_EQ(record, nullptr);
        EXPECT_FALSE(FontBitmapExists(face.c_str()));
        // An update renders the face again in a sound block.
        EXPECT_EQ(UpdateFontFile(1), 0);
        EXPECT_EQ(PreviewPixels(face.c_str()), pixels);
        ReadBack(path);
        PutFileBytes(path, good);
        ResetCache();
    }
}

TEST_F(FontCache, AFreedBlockIsTakenByALaterSmallerPreview) {
    ASSERT_TRUE(CreateCache());
    ASSERT_TRUE(StorePreview("Alpha", kTrueTypeKind, MakePreview(40, 12, 1)));
    ASSERT_TRUE(StorePreview("Beta", kTrueTypeKind, MakePreview(30, 12, 2)));
    // Old Alpha has 6 bytes in each of 12 rows, 72 in all. The replacement needs 96 and cannot fit
    // there, but Gamma later needs only 48.
    const uint32_t alpha = Index()[size_t(FindEntry("Alpha", kAnyKind))].stored.offset;
    // Replaced by a larger preview: the old block is freed, the new one appended.
    ASSERT_TRUE(RemoveEntry(FindEntry("Alpha", kTrueTypeKind)));
    ASSERT_TRUE(StorePreview("Alpha", kTrueTypeKind, MakePreview(60, 12, 3)));
    EXPECT_NE(Index()[size_t(FindEntry("Alpha", kAnyKind))].stored.offset, alpha);
    ASSERT_TRUE(CloseCache());
    // The comma makes ReadBack() run first, so that freeBlocks is the count for the file as it
    // stands now.
    EXPECT_EQ((ReadBack(CachePath()), freeBlocks), 1);
    ASSERT_EQ(OpenCache(true), kOpened);
    ASSERT_TRUE(LoadIndex());
    ASSERT_TRUE(StorePreview("Gamma", kOtherKind, MakePreview(20, 12, 4)));
    EXPECT_EQ(Index()[size_t(FindEntry("Gamma", kAnyKind))].stored.offset, alpha);
    ASSERT_TRUE(CloseCache());
    const std::vector<ReadEntry> read = ReadBack(CachePath());
    // Gamma takes the whole freed block. The 24 bytes it does not need are not left as a free
    // block of their own.
    EXPECT_EQ(freeBlocks, 0);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[2].name, "Gamma");
    EXPECT_EQ(read[2].offset, int(alpha));
}

TEST_F(FontCache, OfTwoKindsOfOneNameTheTrueTypePreviewComesFirst) {
    ASSERT_TRUE(CreateCache());
    HLOCAL other = MakePreview(24, 12, 5), trueType = MakePreview(24, 12, 6);
    const std::string trueTypePixels = RecordPixels(trueType);
    ASSERT_TRUE(StorePreview("Face", kOtherKind, other));
    // The spelling differs in case on purpose of the lookup below: the three count as one name,
    // ordered by kind and not by the order in which they were stored.
    ASSERT_TRUE(StorePreview("face", kTrueTypeKind, trueType));
    ASSERT_TRUE(StorePreview("Face", kKind8, MakePreview(24, 12, 7)));
    ASSERT_TRUE(CloseCache());
    const std::vector<ReadEntry> read = ReadBack(CachePath());
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].kind, 4);
    EXPECT_EQ(read[1].kind, 8);
    EXPECT_EQ(read[2].kind, 2);
    Reread();
    EXPECT_EQ(PreviewPixels("FACE"), trueTypePixels);
}

TEST_F(FontCache, WithTheFileSwitchedOffNoFileIsOpenedOrMade) {
    ASSERT_NE(WriteFontProfileString("IgnoreFontFile", "1"), 0);
    InitFontFile();
    EXPECT_EQ(UpdateFontFile(1), 0);
    EXPECT_TRUE(CachePath().empty());
    EXPECT_TRUE(Index().empty());
    char folder[MAX_PATH];
    ASSERT_TRUE(GetOrleskDir(folder));
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(folder) + "\\*.QXF").c_str(), &found);
    // FindFirstFileA gives INVALID_HANDLE_VALUE when nothing matches, so this shows that no cache
    // file was made in the folder.
    EXPECT_EQ(search, INVALID_HANDLE_VALUE);
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    // Switched off at the menu alone, the previews are still kept up to date
    // when asked for.
    ASSERT_NE(WriteFontProfileString("IgnoreFontFile", "0"), 0);
    ASSERT_NE(WriteFontProfileString("ShowFontMenuNative", "0"), 0);
    InitFontFile();
    EXPECT_TRUE(Index().empty());
    UpdateFontFile(1);
    EXPECT_FALSE(Index().empty());
}

TEST_F(FontCache, ADiscardedPreviewIsLoadedAgain) {
    Build();
    const std::string face = Index()[0].stored.name;
    const std::string pixels = PreviewPixels(face.c_str());
    // Only the contents go; the handle and the index entry remain. PreviewPixels has already
    // unlocked the block, and a locked block cannot be discarded.
    LocalDiscard(Index()[0].preview);
    EXPECT_FALSE(FontBitmapExists(face.c_str()));
    EXPECT_EQ(PreviewPixels(face.c_str()), pixels);
    EXPECT_TRUE(FontBitmapExists(face.c_str()));
}

TEST_F(FontCache, AnUpdateKeepsFacesGoneFromTheSystemAndStopsAtAFaceItCannotRender) {
    const std::string path = Build();
    ASSERT_EQ(OpenCache(true), kOpened);
    ASSERT_TRUE(LoadIndex());
    ASSERT_TRUE(StorePreview("Gone Face", kTrueTypeKind, MakePreview(50, 12, 8)));
    const std::string dropped = Index()[0].stored.name;
    // Leaves a face of the screen without an entry, so the update has something to render.
    ASSERT_TRUE(RemoveEntry(0));
    ASSERT_TRUE(CloseCache());
    const size_t stored = Index().size();
    // No memory for a preview: the update stops, the file keeps every entry.
    ResetCache();
    // Allocations above 16 bytes now fail. The limit has to be lifted again before the next
    // InitFontFile, which needs memory to render the missing face.
    plat::SetLargestFreeBlock(16);
    EXPECT_EQ(UpdateFontFile(1), 0);
    plat::SetLargestFreeBlock(0x7FFFFFFF);
    EXPECT_EQ(ReadBack(path).size(), stored);
    // With memory, the missing face comes back and the gone one stays.
    InitFontFile();
    EXPECT_EQ(ReadBack(path).size(), stored + 1);
    EXPECT_TRUE(FontBitmapExists(dropped.c_str()));
    EXPECT_GE(FindEntry("Gone Face", kAnyKind), 0);
}

TEST_F(FontCache, AReadOnlyFileIsUsedAsItIs) {
    const std::string path = Build();
    ASSERT_EQ(OpenCache(true), kOpened);
    ASSERT_TRUE(LoadIndex());
    const std::string dropped = Index()[0].stored.name, kept = Index()[1].stored.name;
    // Without this gap the update would have nothing to write, and the read-only case would not be
    // put to the test.
    ASSERT_TRUE(RemoveEntry(0));
    ASSERT_TRUE(CloseCache());
    const Bytes before = FileBytes(path);
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    ResetCache();
    EXPECT_EQ(UpdateFontFile(1), kReadOnly);
    EXPECT_TRUE(FontBitmapExists(kept.c_str()));
    EXPECT_FALSE(FontBitmapExists(dropped.c_str()));
    void* record = nullptr;
    EXPECT_EQ(GetFontBitmap(dropped.c_str(), &record), nullptr);
    EXPECT_EQ(FileBytes(path), before);
}

// Faces added, replaced and removed at random, the file closed and opened
// again now and then: the reader finds every entry of a model, with its
// pixels, and a sound free chain.
TEST_F(FontCache, RandomUpdatesLeaveAFileTheReaderAgreesWith) {
    // Twelve letters, two styles and three kinds make 72 possible entries, so 200 steps replace
    // and remove many of them.
    std::mt19937 random(20261216);
    std::map<std::pair<std::string, uint8_t>, std::string> model;
    ASSERT_TRUE(CreateCache());
    const uint8_t kinds[] = {kOtherKind, kTrueTypeKind, kKind8};
    for (int step = 0; step < 200; ++step) {
        const std::string name =
            "Face " + std::string(1, char('A' + random() % 12)) + (random() % 2 ? "" : " bold");
        const uint8_t kind = kinds[random() % 3];
        const int32_t entry = FindEntry(name, kind);
        if (entry >= 0 && random() % 3 == 0) {
            ASSERT_TRUE(RemoveEntry(entry));
            model.erase({name, kind});
        } else {
            if (entry >= 0) {
                // Removed before the new one is stored, so that each pair of name and kind has one
                // entry, as in the model.
                ASSERT_TRUE(RemoveEntry(entry));
            }
            HLOCAL preview =
                MakePreview(int(4 + random() % 90), int(8 + random() % 8), uint32_t(step));
            model[{name, kind}] = RecordPixels(preview);
            ASSERT_TRUE(StorePreview(name, kind, preview));
        }
        // True at steps 36, 73, 110, 147 and 184. Later steps then work on an index and a free
        // chain read from the file.
        if (step % 37 == 36) {
            ASSERT_TRUE(CloseCache());
            ASSERT_EQ(OpenCache(true), kOpened);
            ASSERT_TRUE(LoadIndex());
        }
    }
    ASSERT_TRUE(CloseCache());
    const std::vector<ReadEntry> read = ReadBack(CachePath());
    ASSERT_EQ(read.size(), model.size());
    Reread();
    for (size_t i = 0; i < read.size(); ++i) {
        const ReadEntry& e = read[i];
        SCOPED_TRACE(e.name + " " + std::to_string(e.kind));
        const auto m = model.find({e.name, uint8_t(e.kind)});
        ASSERT_NE(m, model.end());
        EXPECT_EQ(e.pixels, m->second);
        // The reader lists entries in index order, so position i names the same entry in the
        // program's index.
        HLOCAL loaded = LoadPreview(int32_t(i));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(RecordPixels(loaded), e.pixels);
    }
}

}  // namespace
