// Top-level surfaces, visible regions, the composed screen and captures.
#include <algorithm>
#include <array>
#include <cstring>

#include "gdi/compose.h"
#include "gdi/dc.h"
#include "gdi/display.h"
#include "plat/assert.h"
#include "plat/display.h"
#include "plat/ui_input.h"
#include "user/display_view.h"
#include "user/icon_images.h"
#include "user/input_state.h"
#include "user/painting.h"
#include "user/ui_state.h"
#include "win/icons.h"
#include "win/input.h"
#include "win/paint.h"
#include "win/system_colours.h"
#include "win/systime.h"

namespace plat::user {
namespace {

using gdi::Box;
using gdi::Region;
using gdi::RegionOp;

Box Shifted(const RECT& r, POINT by) {
    return Box{r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y};
}

// The origin of the coordinates w's rectangles are in: its parent's client
// area on the screen (the screen itself for a top-level window).
POINT ParentOrigin(const Window& w) {
    return IsChildWindow(w) ? ClientOrigin(*w.parent) : POINT{0, 0};
}

void Subtract(Region& r, const Box& b) {
    Region::Combine(r, Region(b), RegionOp::Diff, r);
}

void Intersect(Region& r, const Box& b) {
    Region::Combine(r, Region(b), RegionOp::And, r);
}

// Siblings above w (earlier in its parent's list) cut out of r.
void CutSiblingsAbove(const Window& w, Region& r) {
    const POINT o = ParentOrigin(w);
    for (const Window* s : w.parent->children) {
        if (s == &w) break;
        if (s->style & WS_VISIBLE) Subtract(r, Shifted(s->rect, o));
    }
}

}  // namespace

void Damage(const Box& screen) {
    QX_ASSERT(HoldsTableLock());
    UiState& u = Ui();
    if (u.fullDamage || screen.Empty()) return;
    // A window that draws again and again damages the same box: one of the
    // damage's rectangles often holds it already.
    for (const Box& r : u.damage.Rects())
        if (r.left <= screen.left && r.top <= screen.top && r.right >= screen.right &&
            r.bottom >= screen.bottom)
            return;
    Region::Combine(u.damage, Region(screen), RegionOp::Or, u.damage);
}

void DamageAll() {
    QX_ASSERT(HoldsTableLock());
    Ui().fullDamage = true;
}

Box ScreenBox(const Window& w, bool windowArea) {
    QX_ASSERT(HoldsTableLock());
    return Shifted(windowArea ? w.rect : w.client, ParentOrigin(w));
}

Region VisibleRegion(const Window& w, bool windowArea, bool clipChildren, bool clipSiblings) {
    QX_ASSERT(HoldsTableLock());
    if (!Visible(w)) return Region();
    Region r(ScreenBox(w, windowArea));
    for (const Window* c = &w; IsChildWindow(*c); c = c->parent) {
        Intersect(r, ScreenBox(*c->parent, false));
        if (c == &w ? clipSiblings : (c->style & WS_CLIPSIBLINGS) != 0) CutSiblingsAbove(*c, r);
    }
    if (clipChildren) {
        // A child shows only within the client area: a larger one (a
        // maximised MDI child's frame) leaves the frame around it alone.
        const POINT o = ClientOrigin(w);
        const Box client = ScreenBox(w, false);
        for (const Window* c : w.children)
            if (c->style & WS_VISIBLE) {
                Region shown(Shifted(c->rect, o));
                Intersect(shown, client);
                Region::Combine(r, shown, RegionOp::Diff, r);
            }
    }
    return r;
}

gdi::Surface SurfaceOf(Window& top) {
    QX_ASSERT(HoldsTableLock());
    QX_ASSERT(!IsChildWindow(top));  // children draw into their top-level window's
    const int width = std::clamp(static_cast<int>(top.rect.right - top.rect.left), 0, kMaxSurface);
    const int height = std::clamp(static_cast<int>(top.rect.bottom - top.rect.top), 0, kMaxSurface);
    if (width != top.surfaceWidth || height != top.surfaceHeight) {
        // New pixels start white, as an unpainted window's background would.
        std::vector<uint32_t> next(static_cast<size_t>(width) * static_cast<size_t>(height),
                                   0x00FFFFFF);
        const int keepW = std::min(width, top.surfaceWidth);
        const int keepH = std::min(height, top.surfaceHeight);
        for (int y = 0; y < keepH; ++y)
            std::memcpy(&next[static_cast<size_t>(y) * static_cast<size_t>(width)],
                        &top.pixels[static_cast<size_t>(y) * static_cast<size_t>(top.surfaceWidth)],
                        static_cast<size_t>(keepW) * sizeof(uint32_t));
        top.pixels.swap(next);
        top.surfaceWidth = width;
        top.surfaceHeight = height;
    }
    return gdi::Surface{top.pixels.data(), width, width, height};
}

namespace {

// Views handed out lately, with the table's change count they were made
// at: a window that draws again and again while nothing changes gets its
// view without building its visible region again, and without the table's
// lock. Guarded by the drawing lock, which every caller holds (the DC that
// asks was found under it).
struct KeptView {
    HWND hwnd = nullptr;
    DWORD flags = 0;
    uint64_t changes = 0;
    gdi::WindowView view;
};
std::array<KeptView, 4> keptViews;
size_t nextKept = 0;
// A view made inside an outer hold of the table's lock, which may have
// changed the table: handed out, never kept. Guarded by the drawing lock.
gdi::WindowView unkeptView;

bool MakeView(Table& t, HWND hwnd, DWORD flags, gdi::WindowView& out);

const gdi::WindowView* KeptViewOf(HWND hwnd, DWORD flags, uint64_t changes) {
    for (const KeptView& k : keptViews)
        if (k.hwnd == hwnd && k.flags == flags && k.changes == changes) return &k.view;
    return nullptr;
}

// The window layer's answer to a window DC that draws: a view of its
// top-level surface from the DC's origin, and its visible region there.
const gdi::WindowView* ViewOfWindow(HWND hwnd, DWORD flags) {
    // The desktop has no surface (and its record is not looked up: that
    // reads the screen's size).
    if (reinterpret_cast<uintptr_t>(hwnd) == kDesktopHandle) return nullptr;
    Table& t = TheTable();
    // A count read while another thread's hold is open is the count before
    // that hold, and the view kept for it the one a view made just before
    // the hold would be: the same as any view, which its caller uses after
    // the table's lock is let go.
    if (!t.mu.HeldByThisThread())
        if (const gdi::WindowView* kept = KeptViewOf(hwnd, flags, t.mu.Changes())) return kept;
    Lock lock(t.mu);
    // Making a view changes nothing another view depends on: the damage
    // only grows (a kept view's damage stays recorded until the screen is
    // composed, which counts as a change), and a surface is resized only
    // after its window was. Inside an outer hold, which may have changed
    // the table, nothing is kept.
    if (!t.mu.HoldWithoutChanges())
        return MakeView(t, hwnd, flags, unkeptView) ? &unkeptView : nullptr;
    const uint64_t changes = t.mu.Changes();
    if (const gdi::WindowView* kept = KeptViewOf(hwnd, flags, changes)) return kept;
    KeptView& k = keptViews[nextKept];
    if (!MakeView(t, hwnd, flags, k.view)) {
        k.hwnd = nullptr;
        return nullptr;
    }
    k.hwnd = hwnd;
    k.flags = flags;
    k.changes = changes;
    nextKept = (nextKept + 1) % keptViews.size();
    return &k.view;
}

bool MakeView(Table& t, HWND hwnd, DWORD flags, gdi::WindowView& out) {
    QX_ASSERT(HoldsTableLock());
    Window* w = FindWindowRecord(t, hwnd);
    if (!w) return false;
    Window& top = *TopLevelOf(w);
    const gdi::Surface s = SurfaceOf(top);
    const bool windowArea = (flags & DCX_WINDOW) != 0;
    const Box area = ScreenBox(*w, windowArea);
    const POINT org{area.left - top.rect.left, area.top - top.rect.top};  // in the surface
    const bool clipChildren = (flags & DCX_CLIPCHILDREN) || (w->style & WS_CLIPCHILDREN);
    const bool clipSiblings = (flags & DCX_CLIPSIBLINGS) || (w->style & WS_CLIPSIBLINGS);
    // CS_PARENTDC (or DCX_PARENTCLIP): a child's client DC clips to its
    // parent's visible client area, the parent's WS_CLIPCHILDREN ignored.
    const bool parentClip = !windowArea && IsChildWindow(*w) &&
                            ((flags & DCX_PARENTCLIP) || (w->cls->style & CS_PARENTDC));
    out.visible = !parentClip   ? VisibleRegion(*w, windowArea, clipChildren, clipSiblings)
                  : Visible(*w) ? VisibleRegion(*w->parent, false, false,
                                                (w->parent->style & WS_CLIPSIBLINGS) != 0)
                                : Region();
    out.visible.Offset(-area.left, -area.top);
    Intersect(out.visible, Box{-org.x, -org.y, s.width - org.x, s.height - org.y});
    // Only pixels inside the visible region (which lies inside the surface)
    // are ever reached through the view.
    out.pixels = gdi::Surface{s.pixels + (static_cast<ptrdiff_t>(org.y) * s.stride + org.x),
                              s.stride, area.right - area.left, area.bottom - area.top};
    out.width = out.pixels.width;
    out.height = out.pixels.height;
    // Whatever the DC draws may change what the screen shows.
    if (!out.visible.Empty()) {
        const Box b = out.visible.Bounds();
        Damage(Box{b.left + area.left, b.top + area.top, b.right + area.left, b.bottom + area.top});
    }
    return true;
}

[[maybe_unused]] const bool kViewsRegistered = (gdi::SetWindowViewSource(&ViewOfWindow), true);

}  // namespace

namespace {

// The caret's box on the screen while it shows (its window visible and
// not minimised, not hidden, in the visible half of its blink), else empty.
Box CaretBox(bool blinkPhase) {
    const CaretRecord& caret = Ui().caret;
    Window* w = caret.window ? FindWindowRecord(TheTable(), caret.window) : nullptr;
    if (!w || caret.hideCount != 0 || !Visible(*w) || (TopLevelOf(w)->style & WS_MINIMIZE))
        return Box{};
    if (blinkPhase &&
        ((GetTickCount() - caret.phaseStart) / std::max<UINT>(GetCaretBlinkTime(), 1)) % 2 != 0)
        return Box{};
    const POINT o = ClientOrigin(*w);
    const int width = caret.width ? caret.width : 1;
    Box b{o.x + caret.pos.x, o.y + caret.pos.y, o.x + caret.pos.x + width,
          o.y + caret.pos.y + caret.height};
    // Only within its window's client area, as its drawing would be.
    const Box client = ScreenBox(*w, false);
    b = Box{std::max(b.left, client.left), std::max(b.top, client.top),
            std::min(b.right, client.right), std::min(b.bottom, client.bottom)};
    return b.Empty() ? Box{} : b;
}

void InvertBox(const gdi::Surface& s, const Box& b) {
    for (int y = std::max(0, b.top); y < std::min(s.height, b.bottom); ++y)
        for (int x = std::max(0, b.left); x < std::min(s.width, b.right); ++x)
            s.At(x, y) = (s.At(x, y) ^ gdi::kPixelMask) & gdi::kPixelMask;
}

// The caret the display showed is composed away, so that the screen holds
// only what the windows drew.
void ClearShownCaret() {
    UiState& u = Ui();
    if (u.caretShown.Empty()) return;
    Damage(u.caretShown);
    u.caretShown = Box{};
}

}  // namespace

// The damaged part of the screen (all of it after a full damage or a
// change of the screen's size): the desktop colour, then the visible
// top-level surfaces bottom to top. With a display, what was composed waits
// there to be shown.
void Compose(const gdi::Surface& screen, bool everything) {
    UiState& u = Ui();
    static int lastWidth = 0, lastHeight = 0;
    if (everything || u.fullDamage || screen.width != lastWidth || screen.height != lastHeight)
        u.damage = Region(Box{0, 0, screen.width, screen.height});
    lastWidth = screen.width;
    lastHeight = screen.height;
    u.fullDamage = false;
    Region::Combine(u.damage, Region(Box{0, 0, screen.width, screen.height}), RegionOp::And,
                    u.damage);
    if (!u.damage.Empty()) {
        std::vector<gdi::Layer> layers;  // in z-order, topmost first
        for (Window* w : Desktop()->children)
            if (w->style & WS_VISIBLE)  // a minimised one as its title
                layers.push_back(gdi::Layer{SurfaceOf(*w), w->rect.left, w->rect.top});
        gdi::ComposeLayers(screen, u.damage, layers,
                           gdi::SnapToDisplay(gdi::PixelOf(u.colours[COLOR_DESKTOP])));
    }
    if (DisplayLoaded()) Region::Combine(u.unshown, u.damage, RegionOp::Or, u.unshown);
    u.damage.Clear();
}

bool ComposeChanged(const std::function<void(const gdi::Surface&, const std::vector<Box>&)>& show) {
    auto gdiLock = gdi::Lock();
    Lock lock(TheTable().mu);
    const gdi::Surface screen = gdi::ScreenSurface();
    // The caret in its blink phase over what was composed: drawn again
    // where it moved, blinked or had its pixels composed anew.
    UiState& u = Ui();
    const Box caret = CaretBox(true);
    Region under;
    if (!u.caretShown.Empty())
        Region::Combine(u.damage, Region(u.caretShown), RegionOp::And, under);
    const bool changed = u.fullDamage || !under.Empty() || caret.left != u.caretShown.left ||
                         caret.top != u.caretShown.top || caret.right != u.caretShown.right ||
                         caret.bottom != u.caretShown.bottom;
    const Box gone = changed ? u.caretShown : Box{};
    if (changed) ClearShownCaret();
    Compose(screen, false);
    if (!gone.Empty()) Region::Combine(u.unshown, Region(gone), RegionOp::Or, u.unshown);
    if (changed && !caret.Empty()) {
        InvertBox(screen, caret);
        u.caretShown = caret;
        Region::Combine(u.unshown, Region(caret), RegionOp::Or, u.unshown);
    }
    // Composed here or by a capture since the last time.
    if (u.unshown.Empty()) return false;
    show(screen, u.unshown.Rects());
    u.unshown.Clear();
    return true;
}

bool ScreenDamaged() {
    Lock lock(TheTable().mu);
    return Ui().fullDamage || !Ui().damage.Empty();
}

std::optional<DWORD> CaretBlinkDue() {
    Lock lock(TheTable().mu);
    const CaretRecord& caret = Ui().caret;
    if (CaretBox(false).Empty()) return std::nullopt;
    const DWORD blink = std::max<DWORD>(GetCaretBlinkTime(), 1);
    return blink - (GetTickCount() - caret.phaseStart) % blink;
}

void DamageScreen() {
    Lock lock(TheTable().mu);
    DamageAll();
}

namespace {

// The system's cursors have no image of their own: they show this arrow
// (X black, o white, hot spot at the top-left corner).
constexpr const char* kArrow[] = {"X",           "XX",      "XoX",      "XooX",      "XoooX",
                                  "XooooX",      "XoooooX", "XooooooX", "XoooooooX", "XooooooooX",
                                  "XoooooXXXXX", "XooXooX", "XoX XooX", "XX  XooX",  "X    XooX",
                                  "     XooX",   "      XX"};

void Put(const gdi::Surface& s, int x, int y, uint32_t pixel, bool invert) {
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return;
    uint32_t& p = s.At(x, y);
    p = (invert ? p ^ pixel : pixel) & gdi::kPixelMask;
}

// The caret (inverted, when shown) and the cursor (when shown) over the
// composed screen.
void Overlay(const gdi::Surface& screen) {
    InvertBox(screen, CaretBox(false));
    if (Ui().cursorCount < 0) return;
    const POINT at = plat::CursorPosition();
    const HCURSOR shape = Ui().cursor.value_or(LoadCursorA(nullptr, IDC_ARROW));
    IconImage m;
    const bool system = !shape || IsSystemImage(shape);
    if (!system && DecodeIcon(shape, 32, 32, m)) {
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x) {
                const bool keep = AndAt(m, x, y);
                const uint32_t image = XorAt(m, x, y);
                if (!keep || image)
                    Put(screen, at.x - m.hotspot.x + x, at.y - m.hotspot.y + y, image, keep);
            }
        return;
    }
    if (!shape) return;
    for (int y = 0; y < static_cast<int>(std::size(kArrow)); ++y)
        for (int x = 0; kArrow[y][x]; ++x)
            if (kArrow[y][x] != ' ')
                Put(screen, at.x + x, at.y + y, kArrow[y][x] == 'X' ? 0 : gdi::kPixelMask, false);
}

Image ImageOf(const gdi::Surface& s, const Box& b) {
    Image img;
    img.width = std::max(0, b.right - b.left);
    img.height = std::max(0, b.bottom - b.top);
    img.pixels.assign(static_cast<size_t>(img.width) * static_cast<size_t>(img.height), 0);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const int sx = b.left + x, sy = b.top + y;
            if (sx >= 0 && sy >= 0 && sx < s.width && sy < s.height)
                img.pixels[static_cast<size_t>(y) * static_cast<size_t>(img.width) +
                           static_cast<size_t>(x)] = s.At(sx, sy) & gdi::kPixelMask;
        }
    return img;
}

}  // namespace
}  // namespace plat::user

namespace plat {

void ComposeScreen(bool everything) {
    auto gdiLock = gdi::Lock();
    user::Lock lock(user::TheTable().mu);
    user::ClearShownCaret();
    user::Compose(gdi::ScreenSurface(), everything);
}

std::optional<Image> CaptureScreen(bool withCursor) {
    auto gdiLock = gdi::Lock();
    user::Lock lock(user::TheTable().mu);
    const gdi::Surface s = gdi::ScreenSurface();
    user::ClearShownCaret();
    user::Compose(s, false);
    if (withCursor) {
        // The overlay goes again with the next composing.
        user::Overlay(s);
        user::DamageAll();
    }
    return user::ImageOf(s, gdi::Box{0, 0, s.width, s.height});
}

std::optional<Image> CaptureWindow(HWND window, bool clientOnly) {
    auto gdiLock = gdi::Lock();
    user::Table& t = user::TheTable();
    user::Lock lock(t.mu);
    user::Window* w = user::FindWindowRecord(t, window);
    if (!w || w == user::Desktop()) return std::nullopt;
    user::Window& top = *user::TopLevelOf(w);
    const gdi::Surface s = user::SurfaceOf(top);
    gdi::Box b = user::ScreenBox(*w, !clientOnly);
    // Within the surface: a window beyond kMaxSurface is cut there.
    b = gdi::Box{std::max(0, b.left - top.rect.left), std::max(0, b.top - top.rect.top),
                 std::min(s.width, b.right - top.rect.left),
                 std::min(s.height, b.bottom - top.rect.top)};
    return user::ImageOf(s, b);
}

}  // namespace plat
