#include "app/support/cursors.h"

#include <vector>

#include "toolbox/datetime.h"

namespace {

// Ticks between two frames of an animated cursor.
constexpr uint32_t kFrameTicks = 8;

std::vector<int16_t> g_stack;
uint32_t g_frame = 0;
uint32_t g_lastFrameTick = 0;

bool Animates(int16_t kind) {
    return kind >= 3 && kind <= 5;
}

}  // namespace

void PushCursor(int16_t kind) {
    g_stack.push_back(kind);
    g_frame = 0;
    g_lastFrameTick = TickCount();
}

void PopCursor() {
    if (!g_stack.empty()) g_stack.pop_back();
}

void AnimateCursor() {
    if (g_stack.empty() || !Animates(g_stack.back())) return;
    const uint32_t now = TickCount();
    if (now - g_lastFrameTick < kFrameTicks) return;
    ++g_frame;
    g_lastFrameTick = now;
}

int16_t CurrentCursorKind() {
    return g_stack.empty() ? 0 : g_stack.back();
}
uint32_t CursorFrame() {
    return g_frame;
}

void ResetCursorsForTest() {
    g_stack.clear();
    g_frame = 0;
}
