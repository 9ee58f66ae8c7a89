// The cursor stack, the table of cursor kinds and their animation.
#include "app/support/cursors.h"

#include <vector>

#include "toolbox/datetime.h"
#include "win/icons.h"
#include "win/user.h"

namespace {

// A full animation cycle, in ticks.
constexpr uint32_t kCycleTicks = 30;
constexpr int16_t kFirstResourceCursor = 1000, kCursorsPerKind = 100;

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
    int16_t kind = kArrowKind;
    int16_t frame = 1;
    uint32_t showTime = 0;  // 0: shown already
    uint32_t lastChange = 0;
};

struct CursorState {
    CursorKindTable table = DefaultTable();
    std::vector<Entry> stack{Entry{}};
    HINSTANCE library = nullptr;

    static CursorKindTable DefaultTable() {
        CursorKindTable t{};
        for (int16_t k = 0; k < kCursorKinds; ++k)
            t[size_t(k)] = {1, int16_t(kFirstResourceCursor + kCursorsPerKind * k)};
        for (const SystemKind& s : kSystemKinds) t[size_t(s.kind)] = {1, s.id};
        return t;
    }
};

CursorState& State() {
    static CursorState state;
    return state;
}

const CursorKind& KindOf(int16_t kind) {
    static const CursorKind none{0, 0};
    return kind >= 0 && kind < kCursorKinds ? State().table[size_t(kind)] : none;
}

void ShowCursorFrame(const Entry& e) {
    const CursorKind& k = KindOf(e.kind);
    if (k.frames <= 0) return;
    const int16_t id = int16_t(k.firstId + e.frame - 1);
    HCURSOR cursor = IsSystemKind(e.kind) ? LoadCursorA(nullptr, MAKEINTRESOURCEA(k.firstId))
                                          : LoadCursorA(State().library, MAKEINTRESOURCEA(id));
    if (cursor) SetCursor(cursor);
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
    State().stack.assign(1, Entry{});
}

void SetCursorKind(int16_t kind) {
    Entry& top = State().stack.back();
    top = Entry{kind, 1, 0, TickCount()};
    ShowCursorFrame(top);
}

void PushCursor(int16_t kind) {
    State().stack.push_back(Entry{kind, 1, 0, TickCount()});
    ShowCursorFrame(State().stack.back());
}

void PopCursor() {
    std::vector<Entry>& stack = State().stack;
    if (stack.size() > 1) stack.pop_back();
    ShowCursorFrame(stack.back());
}

void AnimateCursor() {
    Entry& top = State().stack.back();
    const uint32_t now = TickCount();
    if (top.showTime) {
        if (now > top.showTime) {
            ShowCursorFrame(top);
            top.showTime = 0;
        }
        return;
    }
    const int16_t frames = KindOf(top.kind).frames;
    if (frames <= 1 || now <= top.lastChange + kCycleTicks / uint32_t(frames)) return;
    top.frame = int16_t(top.frame % frames + 1);
    ShowCursorFrame(top);
    top.lastChange = now;
}

int16_t CurrentCursorKind() {
    return State().stack.back().kind;
}

int16_t CursorFrame() {
    return State().stack.back().frame;
}

void ResetCursorsForTest() {
    State() = CursorState{};
}
