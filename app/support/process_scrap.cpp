// The process's scrap record and the clipboard messages of its owner.
#include "app/support/process_scrap.h"

#include "win/clipboard.h"

namespace {

ScrapRecord* g_scrap = nullptr;

}  // namespace

ScrapRecord* ProcessScrap() {
    return g_scrap;
}

void SetProcessScrap(ScrapRecord* scrap) {
    g_scrap = scrap;
}

bool ScrapOwnerMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    *result = 0;
    switch (message) {
        case WM_RENDERFORMAT:
            ML_RenderMsg(g_scrap, UINT(wParam), lParam);
            return true;
        case WM_RENDERALLFORMATS:
            ML_RenderAllMsg(g_scrap, wParam, lParam);
            return true;
        case WM_DESTROYCLIPBOARD:
            ML_DestroyClipMsg(g_scrap);
            return true;
        case WM_DRAWCLIPBOARD:
            if (g_scrap) ML_DrawClipMsg(g_scrap, wParam, lParam);
            return true;
        case WM_CHANGECBCHAIN:
            if (g_scrap)
                ML_ChangeChainMsg(g_scrap, reinterpret_cast<HWND>(wParam),
                                  reinterpret_cast<HWND>(lParam));
            return true;
        default:
            return false;
    }
}
