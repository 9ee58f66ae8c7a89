// The cursor: its shape, display count and clipping rectangle.
#include <algorithm>

#include "plat/ui_input.h"
#include "user/input_state.h"
#include "user/ui_state.h"
#include "user/window_table.h"
#include "win/icons.h"

namespace plat {

POINT ClippedCursor(POINT to) {
    user::Lock lock(user::TheTable().mu);
    const user::UiState& s = user::Ui();
    if (!s.clipped) return to;
    return POINT{std::clamp(to.x, s.clip.left, s.clip.right - 1),
                 std::clamp(to.y, s.clip.top, s.clip.bottom - 1)};
}

CursorView CurrentCursor() {
    user::Lock lock(user::TheTable().mu);
    const user::UiState& s = user::Ui();
    return CursorView{s.cursor.value_or(LoadCursorA(nullptr, IDC_ARROW)), s.cursorCount >= 0,
                      CursorPosition()};
}

}  // namespace plat

using namespace plat::user;

extern "C" {

HCURSOR WINAPI SetCursor(HCURSOR hCursor) {
    Lock lock(TheTable().mu);
    HCURSOR before = Ui().cursor.value_or(LoadCursorA(nullptr, IDC_ARROW));
    Ui().cursor = hCursor;
    return before;
}

HCURSOR WINAPI GetCursor(void) {
    return plat::CurrentCursor().shape;
}

int WINAPI ShowCursor(BOOL bShow) {
    Lock lock(TheTable().mu);
    return Ui().cursorCount += bShow ? 1 : -1;
}

BOOL WINAPI ClipCursor(const RECT* lpRect) {
    {
        Lock lock(TheTable().mu);
        UiState& s = Ui();
        s.clipped = lpRect && lpRect->right > lpRect->left && lpRect->bottom > lpRect->top;
        if (s.clipped) s.clip = *lpRect;
    }
    plat::MoveCursor(plat::ClippedCursor(plat::CursorPosition()));
    return TRUE;
}

BOOL WINAPI GetClipCursor(LPRECT lpRect) {
    if (!lpRect) return FALSE;
    Lock lock(TheTable().mu);
    const UiState& s = Ui();
    *lpRect = s.clipped ? s.clip : Desktop()->rect;
    return TRUE;
}

}  // extern "C"
