// Playing a metafile against making the same calls directly, side by side
// in one run (side_by_side.h); target: within 1.3x of the direct calls.
//
// The drawing is 10,000 records on a 640 x 480 32-bit memory DC: groups of
// a pen and a brush made and selected, then lines, rectangles, ellipses,
// ten-point polygons, pixels, pattern blocks and colour and mode changes,
// the objects put back and deleted. The same calls are recorded once into
// a memory metafile; each iteration plays it, or makes the calls again.
//
// QX_BENCH_QUICK set: 160 x 120 and a tenth of the records.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "side_by_side.h"
#include "win/gdi.h"

namespace {

using qxbench::SideBySide;

bool Quick() {
    return std::getenv("QX_BENCH_QUICK") != nullptr;
}

// One group of 40 records: pen and brush made (2) and selected (2), 30
// drawing and state calls, the old objects selected (2) and both deleted (2),
// and two colour changes.
struct Group {
    COLORREF pen, brush, text;
    POINT at[16];
    POINT polygon[10];
};

std::vector<Group> MakeGroups(size_t count, int w, int h) {
    std::mt19937 random(12345);
    auto x = [&] { return static_cast<int>(random() % static_cast<unsigned>(w)); };
    auto y = [&] { return static_cast<int>(random() % static_cast<unsigned>(h)); };
    std::vector<Group> groups(count);
    for (Group& g : groups) {
        g.pen = random() & 0xFFFFFF;
        g.brush = random() & 0xFFFFFF;
        g.text = random() & 0xFFFFFF;
        for (POINT& p : g.at) p = POINT{x(), y()};
        for (POINT& p : g.polygon) p = POINT{x() / 4 + g.at[0].x / 2, y() / 4 + g.at[0].y / 2};
    }
    return groups;
}

void Draw(HDC dc, const std::vector<Group>& groups) {
    for (const Group& g : groups) {
        HPEN pen = CreatePen(PS_SOLID, 1, g.pen);
        HBRUSH brush = CreateSolidBrush(g.brush);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        SetTextColor(dc, g.text);
        SetBkColor(dc, g.brush ^ 0xFFFFFF);
        for (int i = 0; i < 4; ++i) {
            const POINT a = g.at[4 * i], b = g.at[4 * i + 1], c = g.at[4 * i + 2];
            MoveToEx(dc, a.x, a.y, nullptr);
            LineTo(dc, b.x, b.y);
            Rectangle(dc, c.x, c.y, c.x + 24, c.y + 16);
            Ellipse(dc, b.x, b.y, b.x + 20, b.y + 20);
            SetPixel(dc, a.x, c.y, g.pen);
            PatBlt(dc, a.x, b.y, 12, 12, PATINVERT);
            SetROP2(dc, i % 2 ? R2_COPYPEN : R2_XORPEN);
        }
        Polygon(dc, g.polygon, 10);
        SetBkMode(dc, TRANSPARENT);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
}

void PlayAgainstDirect(benchmark::State& state) {
    const int w = Quick() ? 160 : 640, h = Quick() ? 120 : 480;
    const size_t records = Quick() ? 1000 : 10000;
    const std::vector<Group> groups = MakeGroups(records / 40, w, h);
    HDC meta = CreateMetaFileA(nullptr);
    Draw(meta, groups);
    HMETAFILE mf = CloseMetaFile(meta);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(w, h, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SideBySide(
        state, "direct", [&] { PlayMetaFile(dc, mf); },
        [&] {
            const int saved = SaveDC(dc);
            Draw(dc, groups);
            RestoreDC(dc, saved);
        });
    int count = 0;
    EnumMetaFile(nullptr, mf, [](HDC, HANDLETABLE*, METARECORD*, int, LPARAM p) -> int {
        ++*reinterpret_cast<int*>(p);
        return 1;
    }, reinterpret_cast<LPARAM>(&count));
    state.counters["records"] = count;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DeleteMetaFile(mf);
}

}  // namespace

BENCHMARK(PlayAgainstDirect);
BENCHMARK_MAIN();
