// Recorded pictures: recording on a port, closing and killing, picture
// comments, playback into window and picture ports (nesting), the record
// filter on hand-made metafiles, and the bitmap path.
#include "toolbox/pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/tests/port_fixture.h"
#include "qxtest/metafile_files.h"
#include "toolbox/memory.h"
#include "toolbox/ui_painter.h"

namespace qxtest {
namespace {

PictureRecord* RecordOf(Handle picture) {
    return reinterpret_cast<PictureRecord*>(*picture);
}

// The function numbers of a metafile's records.
std::vector<WORD> Functions(HMETAFILE metafile) {
    std::vector<uint8_t> bits(GetMetaFileBitsEx(metafile, 0, nullptr));
    GetMetaFileBitsEx(metafile, static_cast<UINT>(bits.size()), bits.data());
    std::vector<WORD> out;
    for (size_t at = 18; at + 6 <= bits.size();) {
        DWORD words = 0;
        WORD function = 0;
        std::memcpy(&words, bits.data() + at, 4);
        std::memcpy(&function, bits.data() + at + 4, 2);
        out.push_back(function);
        if (words < 3) break;
        at += 2 * static_cast<size_t>(words);
    }
    return out;
}

bool Has(const std::vector<WORD>& functions, WORD function) {
    return std::find(functions.begin(), functions.end(), function) != functions.end();
}

// A record for a hand-made metafile whose frame is (0, 0, size, size).
PictureRecord HandRecord(HMETAFILE metafile, int16_t size) {
    PictureRecord r{};
    r.frame = Rect{0, 0, size, size};
    r.unitsPerInch = 72;
    r.metafile = METAFILEPICT{MM_ANISOTROPIC, 0, 0, metafile};
    return r;
}

// A metafile whose window is (0, 0)-(size, size), black over the top-left
// quarter; with viewport records (which the player must drop inside
// pictures) when asked.
HMETAFILE QuarterBlack(int size, bool viewport = true) {
    HDC mf = CreateMetaFileA(nullptr);
    SetWindowOrgEx(mf, 0, 0, nullptr);
    SetWindowExtEx(mf, size, size, nullptr);
    if (viewport) {
        SetViewportOrgEx(mf, 500, 500, nullptr);
        SetViewportExtEx(mf, 7, 7, nullptr);
    }
    PatBlt(mf, 0, 0, size / 2, size / 2, BLACKNESS);
    return CloseMetaFile(mf);
}

class PictureTest : public PortTest {
  protected:
    // Plays the record into a fresh window port at the destination.
    plat::Image Played(PictureRecord* record, Rect destination, int width = 200, int height = 200) {
        GrafPtr port = WindowPort(width, height);
        ML_DrawMetaFile(port, record, &destination);
        return Pixels(port);
    }
    static int Differing(const plat::Image& a, const plat::Image& b) {
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                n += (a.At(x, y) & 0xFFFFFF) != (b.At(x, y) & 0xFFFFFF);
        return n;
    }
    static int Level(HDC dc) {
        const int level = SaveDC(dc);
        RestoreDC(dc, -1);
        return level;
    }
};

TEST_F(PictureTest, RecordingEdgeCases) {
    const Rect frame{0, 0, 40, 40};
    const Rect square{0, 0, 20, 20};
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a second picture on a recording port is refused; the first goes on",
         [&] {
             GrafPtr port = WindowPort(100, 100);
             Handle first = ML_OpenPicture(port, &frame);
             ASSERT_NE(first, nullptr);
             EXPECT_EQ(ML_OpenPicture(port, &frame), nullptr);
             EXPECT_EQ(port->finishedMetafile, RecordingMetafile());
             ML_PaintRect(port, &square);
             ML_ClosePicture(port, first);
             EXPECT_EQ(port->portKind, kWindowOrDevicePort);
             const plat::Image image = Played(RecordOf(first), Rect{0, 0, 40, 40});
             EXPECT_TRUE(Black(image, 10, 10));
             EXPECT_FALSE(Black(image, 30, 30));
             ML_KillPicture(port, first);
         }},
        {"killing the picture being recorded closes it, then deletes its metafile",
         [&] {
             GrafPtr port = WindowPort(100, 100);
             Handle picture = ML_OpenPicture(port, &frame);
             ML_PaintRect(port, &square);
             ML_KillPicture(port, picture);
             EXPECT_EQ(port->portKind, kWindowOrDevicePort);
             ASSERT_NE(port->finishedMetafile, nullptr);
             EXPECT_EQ(GetMetaFileBitsEx(port->finishedMetafile, 0, nullptr), 0u) << "deleted";
         }},
        {"a picture drawn into a picture port lands at the outer destination",
         [&] {
             PictureRecord inner = HandRecord(QuarterBlack(20), 20);
             GrafPtr outer = WindowPort(100, 100);
             const Rect whole{0, 0, 100, 100};
             Handle picture = ML_OpenPicture(outer, &whole);
             const Rect destination{40, 40, 60, 60};
             ML_DrawMetaFile(outer, &inner, &destination);
             ML_ClosePicture(outer, picture);
             const std::vector<WORD> functions = Functions(RecordOf(picture)->metafile.hMF);
             EXPECT_TRUE(Has(functions, META_PATBLT));
             EXPECT_FALSE(Has(functions, META_SETVIEWPORTORG)) << "inner viewport dropped";
             EXPECT_FALSE(Has(functions, META_SETVIEWPORTEXT));
             const plat::Image image = Played(RecordOf(picture), whole);
             EXPECT_EQ(Marked(image).size(), 100u) << "10 x 10 black";
             EXPECT_TRUE(Black(image, 40, 40));
             EXPECT_TRUE(Black(image, 49, 49));
             EXPECT_FALSE(Black(image, 50, 50));
             ML_KillPicture(outer, picture);
             DeleteMetaFile(inner.metafile.hMF);
         }},
        {"restores beyond the saves are skipped; unmatched saves are undone",
         [&] {
             HDC mf = CreateMetaFileA(nullptr);
             SaveDC(mf);
             RestoreDC(mf, -1);
             RestoreDC(mf, -1);
             RestoreDC(mf, -1);
             SaveDC(mf);
             SaveDC(mf);
             PictureRecord record = HandRecord(CloseMetaFile(mf), 10);
             GrafPtr port = WindowPort(100, 100);
             const int before = Level(port->dc);
             const Rect destination{0, 0, 10, 10};
             ML_DrawMetaFile(port, &record, &destination);
             EXPECT_EQ(Level(port->dc), before);
             EXPECT_EQ(port->unmatchedSaves, 2);
             DeleteMetaFile(record.metafile.hMF);
         }},
        {"a window record too short for its parameters is played as it is",
         [&] {
             // Header (9 words), SETWINDOWEXT of 3 words, SETWINDOWORG of 4, EOF.
             const uint16_t words[] = {
                 1, 9, 0x0300, 19, 0, 0, 4, 0, 0, 3, 0, META_SETWINDOWEXT, 4, 0, META_SETWINDOWORG,
                 7, 3, 0,      0};
             PictureRecord record = HandRecord(
                 SetMetaFileBitsEx(sizeof words, reinterpret_cast<const BYTE*>(words)), 10);
             ASSERT_NE(record.metafile.hMF, nullptr);
             GrafPtr port = WindowPort(100, 100);
             Handle picture = ML_OpenPicture(port, &frame);
             ML_DrawMetaFile(port, &record, &square);
             ML_KillPicture(port, picture);
             DeleteMetaFile(record.metafile.hMF);
         }},
        {"a bitmap destination too large to be had draws nothing",
         [&] {
             PictureRecord inner = HandRecord(QuarterBlack(20), 20);
             inner.metafile.mm = -1;  // always through a bitmap
             GrafPtr port = WindowPort(100, 100);
             Handle picture = ML_OpenPicture(port, &frame);
             const Rect huge{-30000, -30000, 30000, 30000};
             ML_DrawMetaFile(port, &inner, &huge);
             ML_ClosePicture(port, picture);
             EXPECT_FALSE(Has(Functions(RecordOf(picture)->metafile.hMF), META_STRETCHDIB));
             ML_KillPicture(port, picture);
             DeleteMetaFile(inner.metafile.hMF);
         }},
        {"PicComment 182 sets and clears the hairline flag of printer ports only",
         [&] {
             Handle data = nullptr;
             ASSERT_EQ(MemNewHandle(&data, 4, 1), noErr);
             const int16_t clear[2] = {1, 1}, set[2] = {5, 1};
             GrafPtr window = WindowPort(100, 100);
             std::memcpy(*data, set, 4);
             ML_PicComment(window, 182, 4, data);
             EXPECT_EQ(window->hairline, 0) << "not a printer";
             HDC dc = CreateDCA(nullptr, plat::GetPrinters()[0].name.c_str(), nullptr, nullptr);
             GrafPtr printer = OpenOnDC(dc, kPrinterPort);
             ML_PicComment(printer, 182, 4, data);
             EXPECT_EQ(printer->hairline, 1);
             std::memcpy(*data, clear, 4);
             ML_PicComment(printer, 182, 4, data);
             EXPECT_EQ(printer->hairline, 0);
             ML_PicComment(printer, 182, 0, nullptr);
             EXPECT_EQ(printer->hairline, 0) << "no data: unchanged";
             ClosePort(printer);
             DeleteDC(dc);
             MemDisposeHandle(data);
         }},
    };
    for (const auto& [name, run] : cases) {
        SCOPED_TRACE(name);
        run();
    }
}

// On a 300-dpi page drawn in points, a 1 x 1 pen is a point (4 device
// pixels) wide; after the hairline comment, frames and lines are one device
// pixel wide, and the comment that clears the flag brings the point back.
TEST_F(PictureTest, HairlineCommentPrintsFramesOneDevicePixelWide) {
    plat::SetPrinters({Printer("Fine", 300, 0, false, 400)});
    // The dark pixels of row y between x0 and x1.
    auto dark = [](const plat::Image& page, int y, int x0, int x1) {
        int n = 0;
        for (int x = x0; x < x1; ++x) n += (page.At(x, y) & 0xFFFFFF) != 0xFFFFFF;
        return n;
    };
    struct Case {
        const char* name;
        std::vector<std::array<int16_t, 2>> comments;  // sent in order
        int low, high;                                 // device pixels wide
    };
    const Case cases[] = {
        {"without the comment a frame is a point wide", {}, 4, 5},
        {"(5, 1) makes frames and lines hairlines", {{5, 1}}, 1, 1},
        {"(1, 1) clears the flag again", {{5, 1}, {1, 1}}, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const plat::Image page = PrintPage("Fine", [&](GrafPtr port) {
            SetMapMode(port->dc, MM_ANISOTROPIC);
            SetWindowExtEx(port->dc, 72, 72, nullptr);
            SetViewportExtEx(port->dc, 300, 300, nullptr);
            Handle data = nullptr;
            ASSERT_EQ(MemNewHandle(&data, 4, 1), noErr);
            for (const auto& values : c.comments) {
                std::memcpy(*data, values.data(), 4);
                ML_PicComment(port, 182, 4, data);
            }
            MemDisposeHandle(data);
            const Rect frame{12, 12, 60, 60};
            ML_FrameRect(port, &frame);
            ML_MoveTo(port, 70, 12);
            ML_LineTo(port, 70, 60);
        });
        ASSERT_EQ(page.width, 400);
        // Row through the middle of the frame (y = 36 points = 150 pixels):
        // the frame's left and right sides, then the line.
        for (const int width :
             {dark(page, 150, 40, 100), dark(page, 150, 200, 260), dark(page, 150, 270, 310)}) {
            EXPECT_GE(width, c.low);
            EXPECT_LE(width, c.high);
        }
    }
}

TEST_F(PictureTest, PostScriptCommentsReachThePrintJob) {
    Handle data = nullptr;
    ASSERT_EQ(MemNewHandle(&data, 9, 0), noErr);
    std::memcpy(*data, "0 0 moveto", 9);
    HDC dc = CreateDCA(nullptr, plat::GetPrinters()[0].name.c_str(), nullptr, nullptr);
    DOCINFOA doc{sizeof(DOCINFOA), "page", nullptr, nullptr, 0};
    StartDocA(dc, &doc);
    StartPage(dc);
    GrafPtr port = OpenOnDC(dc, kPrinterPort);
    ML_PicComment(port, 192, 0, data);
    ML_PicComment(port, 192, 9, data);
    EndPage(dc);
    EndDoc(dc);
    ClosePort(port);
    DeleteDC(dc);
    const std::vector<plat::PrintJob> jobs = plat::TakePrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].postScript, "0 0 movet") << "once: size 0 sends nothing";
    MemDisposeHandle(data);
}

// Text, shapes and the 3-D painter (lines on picture ports are swept
// polygons by design, so they are left out).
TEST_F(PictureTest, RecordedDrawingPlaysBackLikeDirectDrawing) {
    ASSERT_TRUE(WinUiInit());
    auto draw = [](GrafPtr port) {
        const Rect box{5, 5, 90, 70}, oval{20, 15, 60, 45}, fill{70, 10, 88, 30};
        ML_PenSize(port, 2, 3);
        ML_FrameRect(port, &box);
        ML_PenSize(port, 1, 1);
        ML_PaintOval(port, &oval);
        const Pattern grey{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
        ML_FillRect(port, &fill, &grey);
        const Rect edge{8, 50, 60, 66};
        WinUiDrawEdge(port, &edge, EDGE_RAISED, BF_RECT);
        ML_TextSize(port, 14);
        ML_MoveTo(port, 12, 40);
        ML_DrawText(port, "Hi", 0, 2);
    };
    GrafPtr recorder = WindowPort(100, 80);
    const Rect frame{0, 0, 100, 80};
    Handle picture = ML_OpenPicture(recorder, &frame);
    draw(recorder);
    ML_ClosePicture(recorder, picture);
    const plat::Image played = Played(RecordOf(picture), frame, 100, 80);
    GrafPtr direct = WindowPort(100, 80);
    draw(direct);
    const plat::Image drawn = Pixels(direct);
    EXPECT_GT(Marked(drawn).size(), 500u);
    EXPECT_EQ(Differing(played, drawn), 0);
    ML_KillPicture(recorder, picture);
    WinUiClose();
}

// libwmf's wmf2gd draws a recorded picture, given a placeable header, as
// our playback does. Left out is what that tool draws its own way: text
// (its fonts are not ours), frames of thick pens (it centres inside-frame
// pens on the edge), frames made of regions (the objects made after a
// region record are taken for others), filled ovals and round corners
// (its image output leaves them out). It scales what a metafile draws to
// the image: the picture is erased first so that its drawing reaches the
// frame's corners.
TEST_F(PictureTest, OutsideReaderDrawsARecordedPictureAsWePlayIt) {
    const Rect frame{0, 0, 120, 90};
    GrafPtr recorder = WindowPort(120, 90);
    Handle picture = ML_OpenPicture(recorder, &frame);
    ML_EraseRect(recorder, &frame);
    const Rect box{4, 4, 116, 86}, oval{20, 12, 64, 46}, round{70, 12, 110, 40};
    ML_FrameRect(recorder, &box);
    ML_FrameOval(recorder, &oval);
    ML_FrameRect(recorder, &round);
    const Rect solid{84, 18, 100, 32};
    ML_PaintRect(recorder, &solid);
    const Pattern grey{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
    const Rect fill{20, 54, 64, 78};
    ML_FillRect(recorder, &fill, &grey);
    ML_PenSize(recorder, 3, 2);
    ML_MoveTo(recorder, 72, 50);
    ML_LineTo(recorder, 108, 76);
    ML_ClosePicture(recorder, picture);
    const plat::Image ours = Played(RecordOf(picture), frame, 120, 90);

    const std::string folder = root(), wmf = folder + "/recorded.wmf",
                      png = folder + "/recorded.png";
    // 72 units an inch: libwmf's 72-dpi image is one pixel a unit.
    ASSERT_TRUE(
        WriteBytes(wmf, Placeable(MetafileBits(RecordOf(picture)->metafile.hMF), 120, 90, 72)));
    const std::string command = "wmf2gd -t png -o '" + png + "' '" + wmf + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::optional<plat::Image> theirs = plat::Image::ReadPng(png);
    ASSERT_TRUE(theirs);
    ASSERT_EQ(theirs->width, ours.width);
    ASSERT_EQ(theirs->height, ours.height);
    EXPECT_GT(Marked(ours).size(), 1000u);
    // The tolerance of the platform's own check against the same tool: a
    // pixel matches where the other image has its colour at or next to it,
    // and at most 0.5% of them may not.
    const size_t differing = PixelsWithoutNeighbour(ours, *theirs, 2);
    EXPECT_LE(differing, ours.pixels.size() / 200) << differing << " pixels differ";
    ML_KillPicture(recorder, picture);
}

TEST_F(PictureTest, OversizedNestedExtentsGoThroughABitmap) {
    // Inner frame 20000 wide drawn 100 wide into a 200-wide picture port:
    // the rescaled window would be 40000 units wide.
    PictureRecord inner = HandRecord(QuarterBlack(20000, false), 20000);
    GrafPtr outer = WindowPort(200, 200);
    const Rect whole{0, 0, 200, 200}, destination{50, 50, 150, 150};
    Handle picture = ML_OpenPicture(outer, &whole);
    ML_DrawMetaFile(outer, &inner, &destination);
    ML_ClosePicture(outer, picture);
    EXPECT_TRUE(Has(Functions(RecordOf(picture)->metafile.hMF), META_STRETCHDIB));
    const plat::Image nested = Played(RecordOf(picture), whole);
    const plat::Image direct = Played(&inner, destination);
    EXPECT_EQ(Marked(direct).size(), 2500u);
    EXPECT_LE(Differing(nested, direct), 200) << "edges may round differently";
    ML_KillPicture(outer, picture);
    DeleteMetaFile(inner.metafile.hMF);
}

}  // namespace
}  // namespace qxtest
