// DrawIconEx and DrawIcon: .ico and .cur data decoded as they are drawn.
#include "user/icon_images.h"
#include "win/icons.h"
#include "win/metrics.h"

namespace plat::user {
namespace {
COLORREF Ref(uint32_t pixel) {
    return RGB(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF);
}
}  // namespace
}  // namespace plat::user

using namespace plat::user;

extern "C" {

BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT,
                       HBRUSH, UINT diFlags) {
    if (!hIcon) return FALSE;
    if (IsSystemImage(hIcon)) return TRUE;  // a system cursor: it holds no image
    IconImage m;
    if (!DecodeIcon(hIcon, cxWidth ? cxWidth : GetSystemMetrics(SM_CXICON),
                    cyWidth ? cyWidth : GetSystemMetrics(SM_CYICON), m))
        return FALSE;
    const int cx = cxWidth ? cxWidth : m.width, cy = cyWidth ? cyWidth : m.height;
    if (!(diFlags & DI_NORMAL)) diFlags |= DI_NORMAL;
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x) {
            const int sx = x * m.width / cx, sy = y * m.height / cy;
            const bool keep = (diFlags & DI_MASK) ? AndAt(m, sx, sy) : false;
            const uint32_t image = (diFlags & DI_IMAGE) ? XorAt(m, sx, sy) : 0;
            if (!keep) {
                SetPixel(hdc, xLeft + x, yTop + y, Ref(image));
            } else if (image) {
                const COLORREF under = GetPixel(hdc, xLeft + x, yTop + y);
                if (under != CLR_INVALID)
                    SetPixel(hdc, xLeft + x, yTop + y, (under ^ Ref(image)) & 0xFFFFFF);
            }
        }
    return TRUE;
}

BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon) {
    return DrawIconEx(hDC, X, Y, hIcon, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0,
                      nullptr, DI_NORMAL);
}

}  // extern "C"
