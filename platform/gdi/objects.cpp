// The object table, stock objects, and the calls common to every object.
#include <array>
#include <cstring>
#include <unordered_map>

#include "fonts/realised_font.h"
#include "gdi/display.h"
#include "gdi/gdi_objects.h"
#include "gdi/metafile.h"
#include "gdi/printer.h"
#include "plat/assert.h"
#include "win/errors.h"

namespace plat::gdi {
namespace {

constexpr int kStockCount = DEFAULT_GUI_FONT + 1;

// A handle found lately and its object.
struct Found {
    uintptr_t handle = 0;
    Object* object = nullptr;
};
constexpr size_t kFoundSlots = 64;

struct Table {
    std::recursive_mutex mu;
    std::unordered_map<uintptr_t, std::unique_ptr<Object>> live;
    // Drawing looks up the same few handles (a DC, its brush and pen) call
    // after call: the last found in each slot, by handle / 4 modulo the
    // slots. Handles are never given out again, so an entry holds until
    // its object is removed, which clears it.
    std::array<Found, kFoundSlots> found{};
    uintptr_t next = 0x10000;  // handles step by 4 and are never given out again
    HGDIOBJ stock[kStockCount] = {};
    HGDIOBJ defaultBitmap = nullptr;
};

HGDIOBJ Insert(Table& t, std::unique_ptr<Object> o) {
    const uintptr_t h = t.next;
    t.next += 4;
    t.live.emplace(h, std::move(o));
    return reinterpret_cast<HGDIOBJ>(h);
}

template <class T>
HGDIOBJ AddStock(Table& t, std::unique_ptr<T> o) {
    o->stock = true;
    return Insert(t, std::move(o));
}

std::unique_ptr<Brush> SolidBrush(UINT style, COLORREF c) {
    auto b = std::make_unique<Brush>();
    b->log.lbStyle = style;
    b->log.lbColor = c;
    return b;
}

std::unique_ptr<Pen> MakePen(UINT style, COLORREF c) {
    auto p = std::make_unique<Pen>();
    p->log.lopnStyle = style;
    p->log.lopnWidth.x = style == PS_NULL ? 0 : 1;
    p->log.lopnColor = c;
    return p;
}

// The default palette: the 20 static colours.
std::unique_ptr<Palette> DefaultPalette() {
    auto p = std::make_unique<Palette>();
    const std::vector<uint32_t>& t = DefaultTable(8);
    for (size_t i :
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255})
        p->entries.push_back(PALETTEENTRY{BYTE(t[i] >> 16), BYTE(t[i] >> 8), BYTE(t[i]), 0});
    return p;
}

Table& Build() {
    auto* t = new Table;
    t->stock[WHITE_BRUSH] = AddStock(*t, SolidBrush(BS_SOLID, RGB(255, 255, 255)));
    t->stock[LTGRAY_BRUSH] = AddStock(*t, SolidBrush(BS_SOLID, RGB(192, 192, 192)));
    t->stock[GRAY_BRUSH] = AddStock(*t, SolidBrush(BS_SOLID, RGB(128, 128, 128)));
    t->stock[DKGRAY_BRUSH] = AddStock(*t, SolidBrush(BS_SOLID, RGB(64, 64, 64)));
    t->stock[BLACK_BRUSH] = AddStock(*t, SolidBrush(BS_SOLID, RGB(0, 0, 0)));
    t->stock[NULL_BRUSH] = AddStock(*t, SolidBrush(BS_NULL, 0));
    t->stock[WHITE_PEN] = AddStock(*t, MakePen(PS_SOLID, RGB(255, 255, 255)));
    t->stock[BLACK_PEN] = AddStock(*t, MakePen(PS_SOLID, RGB(0, 0, 0)));
    t->stock[NULL_PEN] = AddStock(*t, MakePen(PS_NULL, 0));
    t->stock[DEFAULT_PALETTE] = AddStock(*t, DefaultPalette());
    for (int i : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT,
                  SYSTEM_FIXED_FONT, DEFAULT_GUI_FONT}) {
        auto font = std::make_unique<Font>();
        font->log = plat::fonts::StockFont(i);
        t->stock[i] = AddStock(*t, std::move(font));
    }
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->width = bitmap->height = 1;
    bitmap->bitsPixel = 1;
    bitmap->pixels.assign(1, 0);
    t->defaultBitmap = AddStock(*t, std::move(bitmap));
    return *t;
}

// Built on first use and never destroyed: modules may delete their objects
// while the process ends.
Table& TheTable() {
    static Table& t = Build();
    return t;
}

bool Holds(const DcState& s, HGDIOBJ h) {
    return s.bitmap == h || s.brush == h || s.pen == h || s.font == h || s.palette == h;
}

}  // namespace

std::unique_lock<std::recursive_mutex> Lock() {
    return std::unique_lock(TheTable().mu);
}

HGDIOBJ AddObject(std::unique_ptr<Object> object) {
    Table& t = TheTable();
    std::lock_guard lock(t.mu);
    return Insert(t, std::move(object));
}

namespace {
Found& FoundSlot(Table& t, uintptr_t handle) {
    return t.found[(handle >> 2) % kFoundSlots];
}
}  // namespace

Object* FindObject(HGDIOBJ h) {
    Table& t = TheTable();
    const auto handle = reinterpret_cast<uintptr_t>(h);
    Found& slot = FoundSlot(t, handle);
    if (slot.object && slot.handle == handle) return slot.object;
    auto it = t.live.find(handle);
    if (it == t.live.end()) return nullptr;
    slot = Found{handle, it->second.get()};
    return slot.object;
}

Object* FindObject(HGDIOBJ h, DWORD type) {
    Object* o = FindObject(h);
    if (o && (o->type == type || (type == OBJ_DC && o->type == OBJ_MEMDC))) return o;
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

bool InUse(HGDIOBJ h, const Dc* except) {
    for (const auto& [handle, o] : TheTable().live) {
        if (o.get() == except || (o->type != OBJ_DC && o->type != OBJ_MEMDC)) continue;
        const Dc& dc = static_cast<const Dc&>(*o);
        if (Holds(dc.state, h)) return true;
        for (const DcState& s : dc.saved)
            if (Holds(s, h)) return true;
    }
    return false;
}

void RemoveObject(HGDIOBJ h) {
    QX_ASSERT(!InUse(h));  // nothing selected, now or in a saved state, goes
    Table& t = TheTable();
    const auto handle = reinterpret_cast<uintptr_t>(h);
    if (Found& slot = FoundSlot(t, handle); slot.handle == handle) slot = Found{};
    t.live.erase(handle);
}

void DropObjects() {
    Table& t = TheTable();
    std::lock_guard lock(t.mu);
    std::erase_if(t.live, [](const auto& entry) { return !entry.second->stock; });
    t.found.fill(Found{});
    // Memory DCs share the default bitmap: what one drew there goes.
    static_cast<Bitmap&>(*t.live.at(reinterpret_cast<uintptr_t>(t.defaultBitmap)))
        .pixels.assign(1, 0);
    ResetDisplay();
    plat::fonts::ResetFonts();
    ResetPrinters();
    meta::ForgetRecorders();
}

HGDIOBJ Stock(int index) {
    return index >= 0 && index < kStockCount ? TheTable().stock[index] : nullptr;
}

HGDIOBJ DefaultBitmap() {
    return TheTable().defaultBitmap;
}

}  // namespace plat::gdi

using namespace plat::gdi;

namespace {

int CopyOut(const void* from, size_t size, int c, LPVOID pv) {
    if (!pv) return static_cast<int>(size);
    if (c <= 0) return 0;
    const size_t n = std::min(size, static_cast<size_t>(c));
    std::memcpy(pv, from, n);
    return static_cast<int>(n);
}

BITMAP BitmapDescription(const Bitmap& b) {
    BITMAP bm{};
    bm.bmWidth = b.width;
    bm.bmHeight = b.height;
    bm.bmPlanes = 1;
    bm.bmBitsPixel = static_cast<WORD>(b.bitsPixel);
    bm.bmWidthBytes =
        b.section ? static_cast<LONG>(b.layout.stride) : (b.width * b.bitsPixel + 15) / 16 * 2;
    bm.bmBits = b.section ? b.bits : nullptr;
    return bm;
}

}  // namespace

extern "C" {

DWORD WINAPI GetObjectType(HGDIOBJ h) {
    auto lock = Lock();
    const Object* o = FindObject(h);
    if (!o) SetLastError(ERROR_INVALID_HANDLE);
    return o ? o->type : 0;
}

int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv) {
    auto lock = Lock();
    const Object* o = FindObject(h);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (o->type) {
        case OBJ_BITMAP: {
            const Bitmap& b = static_cast<const Bitmap&>(*o);
            DIBSECTION ds{};
            ds.dsBm = BitmapDescription(b);
            if (!b.section || (pv && c < static_cast<int>(sizeof ds)))
                return CopyOut(&ds.dsBm, sizeof ds.dsBm, c, pv);
            BITMAPINFOHEADER& ih = ds.dsBmih;
            ih.biSize = sizeof ih;
            ih.biWidth = b.width;
            ih.biHeight = b.layout.topDown ? -b.height : b.height;
            ih.biPlanes = 1;
            ih.biBitCount = static_cast<WORD>(b.bitsPixel);
            const DibLayout usual = DibLayout::Make(1, 1, false, b.bitsPixel);
            ih.biCompression = std::memcmp(usual.masks, b.layout.masks, sizeof usual.masks)
                                   ? BI_BITFIELDS
                                   : BI_RGB;
            ih.biSizeImage = static_cast<DWORD>(b.layout.imageBytes);
            ih.biClrUsed = static_cast<DWORD>(b.table.size());
            std::memcpy(ds.dsBitfields, b.layout.masks, sizeof ds.dsBitfields);
            return CopyOut(&ds, sizeof ds, c, pv);
        }
        case OBJ_BRUSH: {
            const Brush& b = static_cast<const Brush&>(*o);
            return CopyOut(&b.log, sizeof b.log, c, pv);
        }
        case OBJ_PEN: {
            const Pen& p = static_cast<const Pen&>(*o);
            return CopyOut(&p.log, sizeof p.log, c, pv);
        }
        case OBJ_FONT: {
            const Font& f = static_cast<const Font&>(*o);
            return CopyOut(&f.log, sizeof f.log, c, pv);
        }
        case OBJ_PAL: {
            const WORD n = static_cast<WORD>(static_cast<const Palette&>(*o).entries.size());
            return CopyOut(&n, sizeof n, c, pv);
        }
        default:
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
    }
}

BOOL WINAPI DeleteObject(HGDIOBJ ho) {
    auto lock = Lock();
    Object* o = FindObject(ho);
    if (!o || o->type == OBJ_DC || o->type == OBJ_MEMDC || o->type == OBJ_METADC ||
        o->type == OBJ_METAFILE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    meta::ForgetObject(ho);
    if (o->stock) return TRUE;
    if (InUse(ho)) return FALSE;
    RemoveObject(ho);
    return TRUE;
}

HGDIOBJ WINAPI GetStockObject(int i) {
    // No lock: the stock handles are set once, when the table is built.
    return Stock(i);
}

}  // extern "C"
