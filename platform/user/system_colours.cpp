// System colours and their brushes.
#include "win/system_colours.h"

#include "gdi/gdi_objects.h"
#include "user/painting.h"
#include "user/ui_state.h"
#include "win/paint.h"

namespace plat::user {

std::array<COLORREF, kSysColours> StandardColours() {
    return {
        RGB(192, 192, 192),  // COLOR_SCROLLBAR
        RGB(0, 128, 128),    // COLOR_BACKGROUND
        RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
        RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
        RGB(192, 192, 192),  // COLOR_MENU
        RGB(255, 255, 255),  // COLOR_WINDOW
        RGB(0, 0, 0),        // COLOR_WINDOWFRAME
        RGB(0, 0, 0),        // COLOR_MENUTEXT
        RGB(0, 0, 0),        // COLOR_WINDOWTEXT
        RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
        RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
        RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
        RGB(128, 128, 128),  // COLOR_APPWORKSPACE
        RGB(0, 0, 128),      // COLOR_HIGHLIGHT
        RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
        RGB(192, 192, 192),  // COLOR_BTNFACE
        RGB(128, 128, 128),  // COLOR_BTNSHADOW
        RGB(128, 128, 128),  // COLOR_GRAYTEXT
        RGB(0, 0, 0),        // COLOR_BTNTEXT
        RGB(192, 192, 192),  // COLOR_INACTIVECAPTIONTEXT
        RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
        RGB(0, 0, 0),        // COLOR_3DDKSHADOW
        RGB(192, 192, 192),  // COLOR_3DLIGHT
        RGB(0, 0, 0),        // COLOR_INFOTEXT
        RGB(255, 255, 225),  // COLOR_INFOBK
    };
}

namespace {

bool InRange(int index) {
    return index >= 0 && static_cast<size_t>(index) < kSysColours;
}

// One brush per colour, made once and kept as the system's; its colour is
// set from the table whenever it is handed out or the table changes.
HBRUSH BrushFor(int index) {
    static HBRUSH brushes[kSysColours] = {};
    auto lock = gdi::Lock();
    HBRUSH& b = brushes[index];
    if (!b || !gdi::Get<gdi::Brush>(b)) {
        b = CreateSolidBrush(0);
        gdi::FindObject(b)->stock = true;
    }
    gdi::Get<gdi::Brush>(b)->log.lbColor = Ui().colours[static_cast<size_t>(index)];
    return b;
}

}  // namespace
}  // namespace plat::user

using namespace plat::user;

extern "C" {

DWORD WINAPI GetSysColor(int nIndex) {
    if (!InRange(nIndex)) return 0;
    Lock lock(TheTable().mu);
    return Ui().colours[static_cast<size_t>(nIndex)];
}

HBRUSH WINAPI GetSysColorBrush(int nIndex) {
    if (!InRange(nIndex)) return nullptr;
    Lock lock(TheTable().mu);
    return BrushFor(nIndex);
}

BOOL WINAPI SetSysColors(int cElements, const INT* lpaElements, const COLORREF* lpaRgbValues) {
    if (cElements < 0 || (cElements > 0 && (!lpaElements || !lpaRgbValues))) return FALSE;
    for (int i = 0; i < cElements; ++i)
        if (!InRange(lpaElements[i])) return FALSE;
    std::vector<HWND> tops;
    {
        Lock lock(TheTable().mu);
        for (int i = 0; i < cElements; ++i) {
            Ui().colours[static_cast<size_t>(lpaElements[i])] = lpaRgbValues[i] & 0xFFFFFF;
            BrushFor(lpaElements[i]);
        }
        for (Window* w : Desktop()->children) tops.push_back(w->handle);
        DamageAll();
    }
    for (HWND h : tops) SendMessageA(h, WM_SYSCOLORCHANGE, 0, 0);
    RedrawWindow(nullptr, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return TRUE;
}

}  // extern "C"
