// Our metafiles read by what we did not write: a reader in Python written
// from the format's documentation (wmf_reader.py), and libwmf's wmf2gd and
// wmf2svg (given the placeable header outside tools expect).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "metafile_drawings.h"
#include "qxtest/images.h"
#include "qxtest/metafile_files.h"
#include "qxtest/sandbox.h"
#include "win/gdi.h"

namespace {

using MetafileReaders = qxtest::Sandbox;
using qxtest::Canvas;
using qxtest::Drawing;

std::string RunTool(const std::string& command, int& status) {
    std::string out;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        status = pclose(pipe);
    }
    return out;
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(qxtest::WriteBytes(path, bytes)) << path;
}

// The scene framed as outside tools want it: the window set to the canvas,
// and the canvas painted white first (libwmf scales what a metafile draws
// to the image, so the drawing must reach the canvas's corners).
void FramedScene(HDC dc) {
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, qxtest::kCanvas, qxtest::kCanvas, nullptr);
    PatBlt(dc, 0, 0, qxtest::kCanvas, qxtest::kCanvas, WHITENESS);
    qxtest::SceneWithoutText(dc);
}

void TextScene(HDC dc) {
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, qxtest::kCanvas, qxtest::kCanvas, nullptr);
    HFONT font =
        CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Times New Roman");
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, RGB(0, 0, 128));
    TextOutA(dc, 2, 2, "Metafile", 8);
    const INT dx[] = {7, 7, 7, 7};
    const RECT r{0, 30, 64, 50};
    ExtTextOutA(dc, 2, 32, ETO_OPAQUE, &r, "text", 4, dx);
    SelectObject(dc, old);
    DeleteObject(font);
}

void RegionsAndPalette(HDC dc) {
    HRGN a = CreateEllipticRgn(2, 2, 40, 40), b = CreateRectRgn(20, 20, 60, 60);
    HBRUSH brush = CreateSolidBrush(RGB(0, 160, 0));
    FillRgn(dc, a, brush);
    FrameRgn(dc, b, brush, 2, 2);
    SelectClipRgn(dc, a);
    InvertRgn(dc, b);
    for (HGDIOBJ o : {HGDIOBJ(a), HGDIOBJ(b), HGDIOBJ(brush)}) DeleteObject(o);
    struct {
        WORD version = 0x300, count = 2;
        PALETTEENTRY e[2] = {{1, 2, 3, 0}, {200, 100, 50, 0}};
    } lp;
    HPALETTE pal = CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp));
    SelectPalette(dc, pal, FALSE);
    RealizePalette(dc);
    DeleteObject(pal);
}

struct Named {
    const char* name;
    Drawing draw;
};
const Named kRecordings[] = {
    {"scene", FramedScene},
    {"text", TextScene},
    {"regions", RegionsAndPalette},
};

TEST_F(MetafileReaders, PythonReaderAgreesWithTheHeader) {
    std::string files;
    for (const Named& n : kRecordings) {
        HMETAFILE mf = qxtest::Record(n.draw);
        const std::string path = root() + "/" + n.name + ".wmf";
        Write(path, qxtest::MetafileBits(mf));
        files += " '" + path + "'";
        DeleteMetaFile(mf);
    }
    int status = -1;
    const std::string out = RunTool(std::string(QX_WMF_READER_SCRIPT) + files, status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("scene.wmf: words="), std::string::npos) << out;
}

// libwmf draws the scene (no text: its fonts are not ours) as our playback
// into a memory DC does.
TEST_F(MetafileReaders, Wmf2gdDrawsAsWePlay) {
    HMETAFILE mf = qxtest::Record(FramedScene);
    Canvas ours;
    ASSERT_TRUE(PlayMetaFile(ours.dc, mf));
    const plat::Image mine = ours.Image();
    const std::string wmf = root() + "/scene.wmf", png = root() + "/scene.png";
    // 72 units an inch: libwmf's 72-dpi output is one pixel a unit.
    Write(wmf, qxtest::Placeable(qxtest::MetafileBits(mf), qxtest::kCanvas, qxtest::kCanvas, 72));
    int status = -1;
    const std::string out = RunTool("wmf2gd -t png -o '" + png + "' '" + wmf + "'", status);
    ASSERT_EQ(status, 0) << out;
    const std::optional<plat::Image> theirs = plat::Image::ReadPng(png);
    ASSERT_TRUE(theirs);
    ASSERT_EQ(theirs->width, mine.width);
    ASSERT_EQ(theirs->height, mine.height);
    // Renderers place edges differently by a pixel: a pixel matches when
    // the other image has its colour at it or next to it (within the golden
    // tolerance's channel difference). libwmf also starts pattern tiles and
    // fills polygon corners its own way: about a dozen pixels of the 4,096
    // differ even so, hence a share of 0.5%, not the goldens' 0.1%.
    const qxtest::ImageTolerance tolerance{2, 0.005};
    const size_t differing = qxtest::PixelsWithoutNeighbour(mine, *theirs, tolerance.channel);
    const double share =
        static_cast<double>(differing) / static_cast<double>(mine.width * mine.height);
    EXPECT_LE(share, tolerance.differing) << differing << " pixels differ";
    DeleteMetaFile(mf);
}

TEST_F(MetafileReaders, Wmf2svgReadsEveryRecordingWithoutWarnings) {
    for (const Named& n : kRecordings) {
        SCOPED_TRACE(n.name);
        HMETAFILE mf = qxtest::Record(n.draw);
        const std::string wmf = root() + "/" + n.name + ".wmf",
                          svg = root() + "/" + n.name + ".svg";
        Write(wmf,
              qxtest::Placeable(qxtest::MetafileBits(mf), qxtest::kCanvas, qxtest::kCanvas, 72));
        int status = -1;
        const std::string out = RunTool("wmf2svg -o '" + svg + "' '" + wmf + "'", status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(out, "") << "no warnings";
        std::ifstream f(svg);
        const std::string text((std::istreambuf_iterator<char>(f)),
                               std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("<svg"), std::string::npos);
        DeleteMetaFile(mf);
    }
}

}  // namespace
