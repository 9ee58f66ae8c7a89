// The brush, font and pen caches: least recently used reuse, objects when
// every entry is held, brushes shared between windows and colours, fonts
// kept apart by port kind, purging and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "graphics/tests/port_fixture.h"

namespace qxtest {
namespace {

using graphics::CacheKind;

class CacheTest : public PortTest {
  protected:
    // Ten distinct grey patterns.
    static Pattern Nth(int i) { return Rows(0x0102040810204080ull * static_cast<uint64_t>(i + 1)); }
    bool Alive(HGDIOBJ o) const { return GetObjectType(o) != 0; }
};

TEST_F(CacheTest, TheLeastRecentlyUsedIdleBrushMakesRoom) {
    GrafPtr port = WindowPort();
    const HBRUSH background = port->brush;  // held by the port
    std::vector<HBRUSH> idle;
    for (int i = 0; i < 9; ++i) {
        idle.push_back(graphics::AcquireBrush(port, Nth(i)));
        graphics::ReleaseCachedObject(CacheKind::Brushes, idle.back());
    }
    ASSERT_EQ(Entries(CacheKind::Brushes).size(), 10u);
    EXPECT_EQ(Entries(CacheKind::Brushes).back().first, background) << "the port's, oldest";
    // Using the oldest idle one again makes the second oldest the victim.
    EXPECT_EQ(graphics::AcquireBrush(port, Nth(0)), idle[0]);
    graphics::ReleaseCachedObject(CacheKind::Brushes, idle[0]);
    HBRUSH fresh = graphics::AcquireBrush(port, Nth(9));
    EXPECT_FALSE(Alive(idle[1])) << "deleted before its entry was reused";
    EXPECT_TRUE(Alive(background)) << "held entries are never reused";
    EXPECT_EQ(Entries(CacheKind::Brushes).front(), (std::pair<HGDIOBJ, int32_t>{fresh, 1}));
    EXPECT_EQ(Entries(CacheKind::Brushes)[1].first, idle[0]);
    graphics::ReleaseCachedObject(CacheKind::Brushes, fresh);
}

// Every entry held (ten windows with different backgrounds): drawing with
// yet another pattern still fills, with a brush outside the cache that is
// deleted when given back.
TEST_F(CacheTest, EveryEntryHeldStillDraws) {
    GrafPtr port = WindowPort();
    std::vector<HBRUSH> held{port->brush};
    for (int i = 0; i < 9; ++i) held.push_back(graphics::AcquireBrush(port, Nth(i)));
    const auto before = Entries(CacheKind::Brushes);
    plat::TakeDebugOutput();

    ML_PenSize(port, 6, 6);
    ML_LineTo(port, 20, 0);
    EXPECT_TRUE(Black(Pixels(port), 10, 3)) << "the paint got a brush";
    HBRUSH extra = graphics::AcquireBrush(port, Nth(20));
    ASSERT_NE(extra, nullptr);
    EXPECT_NE(plat::TakeDebugOutput().find("every brush entry is held"), std::string::npos);
    EXPECT_EQ(Entries(CacheKind::Brushes), before) << "the cache's order and counts stay";
    EXPECT_EQ(graphics::ReleaseCachedObject(CacheKind::Brushes, extra), 1);
    EXPECT_FALSE(Alive(extra));
    EXPECT_EQ(graphics::CacheOf(CacheKind::Brushes)->overflow, nullptr);
    for (size_t i = 1; i < held.size(); ++i)
        graphics::ReleaseCachedObject(CacheKind::Brushes, held[i]);
}

// One pattern in two windows shares one brush, whose origin follows the
// window that used it last: the screen position of the local origin, each
// way modulo 8, also in a context that never had it.
TEST_F(CacheTest, OneBrushFollowsTheWindowUsingIt) {
    GrafPtr a = WindowPort(160, 120, 43, 50);   // phase (3, 2)
    GrafPtr b = WindowPort(160, 120, 300, 61);  // phase (4, 5)
    GrafPtr c = WindowPort(160, 120, 500, 21);  // phase (4, 5) as well
    const Pattern grey = Rows(0xAA55AA55AA55AA55ull);
    auto origin = [](GrafPtr p) {
        POINT o{};
        GetBrushOrgEx(p->dc, &o);
        return std::pair<int, int>{o.x, o.y};
    };
    HBRUSH brush = graphics::AcquireBrush(a, grey);
    EXPECT_EQ(origin(a), (std::pair<int, int>{3, 2}));
    EXPECT_EQ(graphics::AcquireBrush(b, grey), brush);
    EXPECT_EQ(origin(b), (std::pair<int, int>{4, 5}));
    auto* entry =
        reinterpret_cast<graphics::BrushEntry*>(graphics::CacheOf(CacheKind::Brushes)->head);
    EXPECT_EQ(entry->originX, 4);
    EXPECT_EQ(graphics::AcquireBrush(c, grey), brush);
    EXPECT_EQ(origin(c), (std::pair<int, int>{4, 5})) << "same phase as the last user";
    for (int i = 0; i < 3; ++i) graphics::ReleaseCachedObject(CacheKind::Brushes, brush);
}

TEST_F(CacheTest, SharingFollowsHighBytesAndPortKinds) {
    GrafPtr port = WindowPort();
    const Pattern grey = Rows(0x8822882288228822ull);
    RGBColor ink{0x1200, 0x3400, 0x5600};
    ML_RGBForeColor(port, &ink);
    HBRUSH first = graphics::AcquireBrush(port, grey);
    ink = RGBColor{0x12FF, 0x3401, 0x56AB};
    ML_RGBForeColor(port, &ink);
    EXPECT_EQ(graphics::AcquireBrush(port, grey), first) << "low bytes differ only";
    ink.green = 0x3500;
    ML_RGBForeColor(port, &ink);
    HBRUSH other = graphics::AcquireBrush(port, grey);
    EXPECT_NE(other, first);
    for (HBRUSH b : {first, first, other}) graphics::ReleaseCachedObject(CacheKind::Brushes, b);

    plat::SetPrinters(plat::DefaultPrinters());
    HDC printer = CreateDCA(nullptr, "Raster Printer", nullptr, nullptr);
    GrafPtr page = OpenOnDC(printer, kPrinterPort);
    EXPECT_NE(page->font, port->font) << "the same logical font, a printer's";
    const auto fonts = Entries(CacheKind::Fonts);
    EXPECT_EQ(std::count_if(fonts.begin(), fonts.end(), [](auto& e) { return e.first; }), 2);
    LOGFONTA a{}, b{};
    GetObjectA(page->font, sizeof a, &a);
    GetObjectA(port->font, sizeof b, &b);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    ClosePort(page);
    DeleteDC(printer);
}

TEST_F(CacheTest, PurgeDeletesIdleObjectsAndCloseLeavesHeldOnes) {
    GrafPtr port = WindowPort();
    HBRUSH idle = graphics::AcquireBrush(port, Nth(1));
    graphics::ReleaseCachedObject(CacheKind::Brushes, idle);
    HBRUSH held = graphics::AcquireBrush(port, Nth(2));
    HBRUSH background = port->brush;
    graphics::PurgeCache(CacheKind::Brushes);
    EXPECT_FALSE(Alive(idle));
    const auto entries = Entries(CacheKind::Brushes);
    EXPECT_EQ(entries[0].first, background) << "held entries in front, the last met first";
    EXPECT_EQ(entries[1].first, held);
    EXPECT_EQ(entries[2].first, nullptr);
    EXPECT_EQ(graphics::AdjustCachedObject(CacheKind::Brushes, held, 2), 1);
    EXPECT_EQ(References(CacheKind::Brushes, held), 3);
    EXPECT_EQ(graphics::ReleaseCachedObject(CacheKind::Brushes, GetStockObject(BLACK_BRUSH)), 0);

    ClosePort(port);
    HBRUSH released = background;  // idle now
    QDrawCacheClose();
    EXPECT_TRUE(Alive(held)) << "still referenced: left to its holders";
    EXPECT_FALSE(Alive(released));
    EXPECT_EQ(graphics::CacheOf(CacheKind::Brushes), nullptr);
    EXPECT_EQ(graphics::AcquireBrush(port, Nth(3)), nullptr) << "no cache";
    DeleteObject(held);
    QDrawCacheInit();
}

}  // namespace
}  // namespace qxtest
