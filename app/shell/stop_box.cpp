/*
 * Shows a system-modal stop box whose text and caption come from string resources; both buffers
 * start empty, so a string that fails to load shows blank.
 */
#include "app/shell/stop_box.h"

#include "app/support/toolbox_context.h"
#include "win/windows.h"

namespace {
constexpr UINT kProductNameString = 10000;
}

void ShowStopBox(int textId) {
    char text[512] = "", caption[256] = "";
    LoadStringA(ResourceInstance, UINT(textId), text, sizeof text);
    LoadStringA(ResourceInstance, kProductNameString, caption, sizeof caption);
    MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
}
