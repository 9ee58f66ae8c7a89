// The system's bitmaps (LoadBitmapA with no module): drawn on request by
// DrawFrameControl in the system colours of the moment.
#include "user/system_bitmaps.h"

#include <iterator>

#include "win/draw.h"
#include "win/errors.h"
#include "win/icons.h"
#include "win/metrics.h"
#include "win/system_colours.h"

namespace {

enum class Size { kScroll, kMenuCheck, kCheckBoxes };

struct SystemBitmap {
    WORD id;
    Size size;
    UINT type, state;  // DrawFrameControl's
};

constexpr SystemBitmap kBitmaps[] = {
    {OBM_UPARROW, Size::kScroll, DFC_SCROLL, DFCS_SCROLLUP},
    {OBM_DNARROW, Size::kScroll, DFC_SCROLL, DFCS_SCROLLDOWN},
    {OBM_LFARROW, Size::kScroll, DFC_SCROLL, DFCS_SCROLLLEFT},
    {OBM_RGARROW, Size::kScroll, DFC_SCROLL, DFCS_SCROLLRIGHT},
    {OBM_UPARROWD, Size::kScroll, DFC_SCROLL, DFCS_SCROLLUP | DFCS_PUSHED | DFCS_FLAT},
    {OBM_DNARROWD, Size::kScroll, DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_PUSHED | DFCS_FLAT},
    {OBM_LFARROWD, Size::kScroll, DFC_SCROLL, DFCS_SCROLLLEFT | DFCS_PUSHED | DFCS_FLAT},
    {OBM_RGARROWD, Size::kScroll, DFC_SCROLL, DFCS_SCROLLRIGHT | DFCS_PUSHED | DFCS_FLAT},
    {OBM_UPARROWI, Size::kScroll, DFC_SCROLL, DFCS_SCROLLUP | DFCS_INACTIVE},
    {OBM_DNARROWI, Size::kScroll, DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_INACTIVE},
    {OBM_LFARROWI, Size::kScroll, DFC_SCROLL, DFCS_SCROLLLEFT | DFCS_INACTIVE},
    {OBM_RGARROWI, Size::kScroll, DFC_SCROLL, DFCS_SCROLLRIGHT | DFCS_INACTIVE},
    {OBM_COMBO, Size::kScroll, DFC_SCROLL, DFCS_SCROLLCOMBOBOX},
    {OBM_CHECK, Size::kMenuCheck, DFC_MENU, DFCS_MENUCHECK},
    {OBM_MNARROW, Size::kMenuCheck, DFC_MENU, DFCS_MENUARROW},
    {OBM_CHECKBOXES, Size::kCheckBoxes, DFC_BUTTON, 0},
};

// The cells of OBM_CHECKBOXES: columns by state, rows by kind.
constexpr UINT kBoxColumns[] = {0, DFCS_CHECKED, DFCS_PUSHED, DFCS_PUSHED | DFCS_CHECKED};
constexpr UINT kBoxRows[] = {DFCS_BUTTONCHECK, DFCS_BUTTONRADIO, DFCS_BUTTON3STATE};

void Draw(HDC dc, const SystemBitmap& b, int cx, int cy) {
    const RECT all{0, 0, cx, cy};
    FillRect(dc, &all, GetSysColorBrush(b.type == DFC_MENU ? COLOR_MENU : COLOR_BTNFACE));
    if (b.size != Size::kCheckBoxes) {
        RECT r = all;
        DrawFrameControl(dc, &r, b.type, b.state);
        return;
    }
    const int cell = GetSystemMetrics(SM_CXMENUCHECK);
    for (size_t row = 0; row < std::size(kBoxRows); ++row)
        for (size_t col = 0; col < std::size(kBoxColumns); ++col) {
            const LONG x = static_cast<LONG>(col) * cell, y = static_cast<LONG>(row) * cell;
            RECT r{x, y, x + cell, y + cell};
            DrawFrameControl(dc, &r, DFC_BUTTON, kBoxRows[row] | kBoxColumns[col]);
        }
}

}  // namespace

namespace plat::user {

HBITMAP LoadSystemBitmap(LPCSTR name) {
    if (IS_INTRESOURCE(name)) {
        for (const SystemBitmap& b : kBitmaps) {
            if (b.id != LOWORD(name)) continue;
            int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYVSCROLL);
            if (b.size != Size::kScroll) {
                cx = GetSystemMetrics(SM_CXMENUCHECK);
                cy = GetSystemMetrics(SM_CYMENUCHECK);
            }
            if (b.size == Size::kCheckBoxes) {
                cx *= static_cast<int>(std::size(kBoxColumns));
                cy *= static_cast<int>(std::size(kBoxRows));
            }
            HDC screen = GetDC(nullptr);
            HBITMAP bitmap = CreateCompatibleBitmap(screen, cx, cy);
            HDC mem = CreateCompatibleDC(screen);
            ReleaseDC(nullptr, screen);
            HGDIOBJ old = SelectObject(mem, bitmap);
            Draw(mem, b, cx, cy);
            SelectObject(mem, old);
            DeleteDC(mem);
            return bitmap;
        }
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

}  // namespace plat::user
