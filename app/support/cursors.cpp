// The cursor stack, the table of cursor kinds and their animation.
#include "app/support/cursors.h"

#include <algorithm>

#include "app/support/script_services.h"
#include "support/dialog_records.h"
#include "toolbox/datetime.h"
#include "toolbox/resource_loaders.h"
#include "win/icons.h"
#include "win/metrics.h"
#include "win/user.h"

namespace {

// A full animation cycle, in ticks.
constexpr uint32_t kCycleTicks = 30;
// How long a busy kind waits before it shows, in ticks.
constexpr int16_t kBusyDelay = 45;
constexpr int16_t kFirstResourceCursor = 1000, kCursorsPerKind = 100;
// Ids from here up are the system's cursors.
constexpr int32_t kFirstSystemCursor = 0x7F00;
constexpr int16_t kBusyKind = 3, kProgressKind = 5, kWaitKind = 7;

// The system kinds: their cursor ids (IDC_ARROW, IDC_IBEAM, IDC_CROSS,
// IDC_WAIT); every other kind comes from the resource library.
struct SystemKind {
    int16_t kind;
    int16_t id;
};
constexpr SystemKind kSystemKinds[] = {{0, 0x7F00}, {1, 0x7F01}, {2, 0x7F03}, {4, 0x7F02}};

bool IsSystemKind(int16_t kind) {
    for (const SystemKind& s : kSystemKinds)
        if (s.kind == kind) return true;
    return false;
}

struct Entry {
    uint32_t showTime = 0;  // tick time the kind appears; 0: showing already
    int16_t kind = kArrowKind;
};

struct CursorState {
    CursorKindTable table = DefaultTable();
    HINSTANCE library = nullptr;
    std::array<Entry, kCursorStackDepth + 1> entries{};  // 1 to 20
    int16_t depth = 1;
    // Pushes beyond the deepest entry, each waiting for its pop.
    int32_t overflow = 0;
    int16_t frame = 1;
    uint32_t lastFrameChange = 0;
    // The cursor was made visible for a busy kind on a system without a mouse.
    bool forcedVisible = false;

    static CursorKindTable DefaultTable() {
        CursorKindTable t{};
        for (int16_t k = 0; k < kCursorKinds; ++k)
            t[size_t(k)] = {1, int16_t(kFirstResourceCursor + kCursorsPerKind * k)};
        for (const SystemKind& s : kSystemKinds) t[size_t(s.kind)] = {1, s.id};
        return t;
    }
    Entry& Top() { return entries[size_t(depth)]; }
};

CursorState& State() {
    static CursorState state;
    return state;
}

const CursorKind& KindOf(int16_t kind) {
    static const CursorKind none{0, 0};
    return kind >= 0 && kind < kCursorKinds ? State().table[size_t(kind)] : none;
}

bool ProgramActive() {
    return (dialogs::State().activation & dialogs::kAppActive) != 0;
}

// While a script runs every kind but the progress and waiting kinds shows
// whether the user may cancel it.
int16_t ScriptKind(int16_t kind) {
    if (kind == kProgressKind || kind == kWaitKind) return kind;
    if (!InstalledServices<ScriptServices>::Installed() || !Scripts().ScriptRunning()) return kind;
    return Scripts().UserMayAbort() ? kBusyKind : kWatchKind;
}

// On a system without a mouse the cursor is hidden; a busy kind shows it
// so that the user sees the program work.
void ForceVisibility(int16_t kind) {
    if (GetSystemMetrics(SM_MOUSEPRESENT)) return;
    CursorState& s = State();
    if (kind >= kBusyKind && kind <= kWaitKind) {
        if (ProgramActive())
            while (ShowCursor(TRUE) < 0) {
            }
        s.forcedVisible = true;
    } else if (s.forcedVisible) {
        s.forcedVisible = false;
        if (!ProgramActive()) return;
        int count = ShowCursor(FALSE);
        while (count > -1) count = ShowCursor(FALSE);
        while (count < -1) count = ShowCursor(TRUE);
    }
}

}  // namespace

void BuildCursorKindTable(HINSTANCE library) {
    CursorState& s = State();
    s.library = library;
    for (int16_t kind = 0; kind < kCursorKinds; ++kind) {
        if (IsSystemKind(kind)) continue;
        CursorKind& k = s.table[size_t(kind)];
        k.firstId = int16_t(kFirstResourceCursor + kCursorsPerKind * kind);
        k.frames = 0;
        while (k.frames < kCursorsPerKind && library &&
               LoadCursorA(library, MAKEINTRESOURCEA(k.firstId + k.frames)))
            ++k.frames;
    }
}

const CursorKindTable& CursorKinds() {
    return State().table;
}

void ResetCursorStack() {
    CursorState& s = State();
    s.depth = 1;
    s.overflow = 0;
    s.entries[1] = Entry{};
    s.frame = 1;
}

void ShowCursorFrame(int16_t frame) {
    const int16_t kind = State().Top().kind;
    const CursorKind& k = KindOf(kind);
    if (k.frames <= 0) return;
    const HCURSOR cursor =
        k.firstId >= kFirstSystemCursor
            ? LoadCursorA(nullptr, MAKEINTRESOURCEA(k.firstId))
            : LoadCursorA(State().library, MAKEINTRESOURCEA(k.firstId + frame - 1));
    if (cursor) SetCursor(cursor);
    ForceVisibility(kind);
}

void SetTopCursor(int16_t kind, int32_t delay) {
    CursorState& s = State();
    Entry& top = s.Top();
    if (kind == top.kind) {
        if (!top.showTime) ShowCursorFrame(s.frame);
        return;
    }
    const uint32_t now = TickCount();
    s.frame = 1;
    s.lastFrameChange = now;
    top.kind = kind;
    if (delay > 0) {
        top.showTime = now + uint32_t(delay);
        if (!top.showTime) top.showTime = 1;  // 0 means "showing"
    } else {
        top.showTime = 0;
        ShowCursorFrame(1);
    }
}

void PushCursorKind(int16_t kind, int16_t delay) {
    CursorState& s = State();
    if (s.depth >= kCursorStackDepth) {
        ++s.overflow;
        return;
    }
    s.entries[size_t(s.depth + 1)] = s.Top();
    ++s.depth;
    SetTopCursor(kind, delay);
}

void PushCursor(int16_t kind) {
    if (kind != kProgressKind && kind != kWaitKind) {
        const int16_t mapped = ScriptKind(kind);
        if (mapped != kind)
            kind = mapped;
        else if (kind == kWatchKind && State().Top().kind == kBusyKind)
            kind = kBusyKind;
    }
    const bool busy = kind == kBusyKind || kind == kWatchKind || kind == kProgressKind;
    PushCursorKind(kind, busy ? kBusyDelay : int16_t(0));
}

void PopCursor() {
    CursorState& s = State();
    if (s.overflow > 0) {
        --s.overflow;
        return;
    }
    if (s.depth <= 1) return;
    const Entry below = s.entries[size_t(s.depth - 1)];
    s.entries[size_t(s.depth - 1)] = s.Top();
    --s.depth;
    int32_t remaining = 0;
    if (below.showTime) remaining = std::max<int32_t>(0, int32_t(below.showTime - TickCount()));
    SetTopCursor(below.kind, remaining);
}

void SetCursorKind(int16_t kind) {
    SetTopCursor(ScriptKind(kind), 0);
}

void RefreshCursor() {
    ShowCursorFrame(State().frame);
}

HCURSOR GetKindCursor(int16_t kind) {
    return ML_GetCursor(State().library, kFirstResourceCursor + kCursorsPerKind * kind);
}

void AnimateCursor() {
    CursorState& s = State();
    Entry& top = s.Top();
    const uint32_t now = TickCount();
    if (top.showTime) {
        if (int32_t(now - top.showTime) > 0) {
            top.showTime = 0;
            ShowCursorFrame(s.frame);
        }
        return;
    }
    const int16_t frames = KindOf(top.kind).frames;
    if (frames <= 1 || now - s.lastFrameChange <= kCycleTicks / uint32_t(frames)) return;
    s.frame = int16_t(s.frame % frames + 1);
    s.lastFrameChange = now;
    ShowCursorFrame(s.frame);
}

int16_t CurrentCursorKind() {
    return State().Top().kind;
}

int16_t CursorFrame() {
    return State().frame;
}

int16_t CursorDepth() {
    return State().depth;
}

bool CursorWaiting() {
    return State().Top().showTime != 0;
}

void ResetCursorsForTest() {
    State() = CursorState{};
}
