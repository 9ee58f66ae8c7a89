#include "app/support/progress.h"

#include <array>
#include <cstring>

#include "app/support/cursors.h"
#include "app/support/responder.h"
#include "toolbox/datetime.h"

namespace {

// Ticks between two redraws of a display.
constexpr uint32_t kRedrawTicks = 6;
// The busy cursors of the two busy kinds (watch, animated).
constexpr int16_t kBusyCursors[2] = {4, 3};

struct ProgressRecord {
    int16_t dialogId = 0;
    int32_t current = 0;
    int32_t maximum = 0;
    uint32_t lastRedraw = 0;
    int32_t redraws = 0;
    bool stopped = false;
    std::array<std::array<uint8_t, 256>, 4> params{};
    int16_t textList = 0, textIndex = 0;
};

ProgressRecord g_shared;
ProgressTextObserver g_textObserver = nullptr;

ProgressRecord* Record(ProgressRef ref) {
    return static_cast<ProgressRecord*>(ref);
}

constexpr AssistsCallbacks kCallbacks = {
    BeginBusy,        StartProgress,   EndProgress,           UpdateProgress,
    SetProgressRange, SetProgressText, SetProgressParamTexts, GetProgressWindow};

}  // namespace

const AssistsCallbacks* ProgressCallbacks() {
    return &kCallbacks;
}

void* WINAPI BeginBusy(uint8_t busyKind) {
    PushCursor(kBusyCursors[busyKind ? 1 : 0]);
    // Each busy phase may be stopped anew; the redraw clock runs on.
    g_shared.stopped = false;
    return &g_shared;
}

void WINAPI StartProgress(ProgressRef* out, uint8_t busyKind, int16_t dialogId, int32_t current,
                          int32_t maximum) {
    PushCursor(kBusyCursors[busyKind ? 1 : 0]);
    auto* p = new ProgressRecord;
    p->dialogId = dialogId;
    p->current = current;
    p->maximum = maximum;
    p->lastRedraw = TickCount();
    *out = p;
    if (g_textObserver) g_textObserver(dialogId, 0, 0);
}

void WINAPI EndProgress(ProgressRef* ref) {
    if (!ref || !*ref) return;
    if (Record(*ref) != &g_shared) delete Record(*ref);
    *ref = nullptr;
    PopCursor();
}

uint8_t WINAPI UpdateProgress(ProgressRef ref, int32_t current) {
    ProgressRecord* p = Record(ref);
    if (!p) return 1;
    p->current = current;
    const uint32_t now = TickCount();
    if (!p->stopped && now - p->lastRedraw >= kRedrawTicks) {
        p->lastRedraw = now;
        ++p->redraws;
        p->stopped = shell::CurrentResponder().Stop({p->dialogId, p->current, p->maximum});
    }
    return p->stopped ? 0 : 1;
}

void WINAPI SetProgressRange(ProgressRef ref, int32_t current, int32_t maximum) {
    if (ProgressRecord* p = Record(ref)) p->current = current, p->maximum = maximum;
}

void WINAPI SetProgressText(ProgressRef ref, int16_t, int16_t listId, int16_t index) {
    ProgressRecord* p = Record(ref);
    if (!p) return;
    p->textList = listId, p->textIndex = index;
    if (g_textObserver) g_textObserver(p->dialogId, listId, index);
}

void WINAPI SetProgressParamTexts(ProgressRef ref, const uint8_t* t0, const uint8_t* t1,
                                  const uint8_t* t2, const uint8_t* t3) {
    ProgressRecord* p = Record(ref);
    if (!p) return;
    const uint8_t* texts[4] = {t0, t1, t2, t3};
    for (size_t i = 0; i < 4; ++i) {
        p->params[i][0] = 0;
        if (texts[i]) std::memcpy(p->params[i].data(), texts[i], 1u + texts[i][0]);
    }
}

HWND WINAPI GetProgressWindow(ProgressRef) {
    return nullptr;
}

void SetProgressTextObserverForTest(ProgressTextObserver observer) {
    g_textObserver = observer;
}

int32_t ProgressRedraws(ProgressRef ref) {
    return Record(ref) ? Record(ref)->redraws : 0;
}
