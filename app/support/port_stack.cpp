// The port stack and the current document window.
#include "app/support/port_stack.h"

#include "app/support/drawing_calls.h"
#include "app/support/toolbox_context.h"
#include "plat/assert.h"
#include "toolbox/window_records.h"
#include "win/user.h"

namespace {

constexpr uint8_t kLastMode = 3;
constexpr const char* kDocWindowProperty = "QXDocWindow";

bool InUse(const DocumentWindowRecord* window) {
    return window && window->inUse != kWindowRecordFree;
}

// Leaves the window's own port current; callers switch to overridePort afterwards if there is one.
void MakeCurrentWindow(DocumentWindowRecord* window) {
    SetPort(window->port);
    PortState& p = Ports();
    p.currentDocWindow = window;
    p.currentWindowPort = p.currentDrawingWindowPort = window->port;
}

}  // namespace

// A push that finds the stack full is only counted, and so is each push after it until the count
// is back to zero. This keeps pushes and pops paired: after two dropped pushes, two pops return
// false and the third returns the top stored entry.
bool PortStack::Push(const PortStackEntry& entry) {
    if (dropped_ || depth_ == kPortStackDepth) {
        ++dropped_;
        return false;
    }
    entries_[depth_++] = entry;
    return true;
}

bool PortStack::Pop(PortStackEntry* entry) {
    // Dropped pushes are the latest ones, so they are undone first.
    if (dropped_) {
        --dropped_;
        return false;
    }
    if (depth_ == 0) return false;
    *entry = entries_[--depth_];
    return true;
}

PortState& Ports() {
    static PortState state;
    return state;
}

void ResetPortsForTest() {
    Ports() = PortState{};
}

void PushPort() {
    PortState& p = Ports();
    QX_ASSERT(p.stack.depth() < kPortStackDepth);
    PortStackEntry entry{CurrentPort, nullptr, kNoPart};
    DocumentWindowRecord* w = p.currentDocWindow;
    // The window is remembered only when the current port is its own or its override; otherwise
    // PopPort restores just the port.
    if (InUse(w) && CurrentPort && (w->port == CurrentPort || w->overridePort == CurrentPort)) {
        entry.window = w;
        entry.part = w->currentPart;
    }
    p.stack.Push(entry);
}

void PopPort() {
    PortState& p = Ports();
    QX_ASSERT(p.stack.depth() > 0 || p.stack.dropped() > 0);
    PortStackEntry entry;
    // The pop of a dropped push leaves the current port as it is.
    if (!p.stack.Pop(&entry)) return;
    if (entry.window)
        SetWindowPort(entry.window, entry.part);
    else
        SetPort(entry.port);
}

void SetWindowPort(DocumentWindowRecord* window, uint8_t part) {
    if (!InUse(window)) return;
    MakeCurrentWindow(window);
    // Origin, clip and partRect are worked out again only when the part changes.
    if (part != window->currentPart) {
        window->currentPart = part;
        if (part == kWholeWindowPart) {
            // The origin is reset before portRect is read, because SetOrigin shifts portRect.
            SetOrigin(0, 0);
            window->partRect = window->port->portRect;
            ClipRect(&window->port->portRect);
        } else if (part > kWholeWindowPart) {
            // Zeroed because InvalWindowArea may leave both untouched.
            Rect rect{};
            Point offset = 0;
            InvalWindowArea(window, &rect, &offset, part);
            // The rectangle moves by the same amount as the origin, so it still covers the same
            // pixels. With scrollH 100, an offset of 20 and a left edge of 20, h is 80 and the
            // edge becomes 100.
            const int16_t h = int16_t(window->scrollH - PointH(offset));
            const int16_t v = int16_t(window->scrollV - PointV(offset));
            SetOrigin(h, v);
            OffsetRect(&rect, h, v);
            window->partRect = rect;
            ClipRect(&rect);
        }
    }
    // Comes last, since the origin and clip calls above must act on the window's own port.
    if (window->overridePort) SetPort(window->overridePort);
}

// Unlike SetWindowPort, this leaves the part, origin and clip alone.
void SetDocumentPort(DocumentWindowRecord* window) {
    if (!InUse(window)) return;
    MakeCurrentWindow(window);
    if (window->overridePort) SetPort(window->overridePort);
}

void SetPortForWindow(GrafPtr port, uint8_t part) {
    if (!port) return;
    // Every window's record begins with its port.
    auto* w = reinterpret_cast<WindowRecord*>(port);
    // windowKind lies beyond the port itself, so it is read only once port->window is known to be
    // set.
    if (port->window && w->windowKind == kDocumentWindowKind)
        SetWindowPort(DocWindowOf(port->window), part);
    else
        SetPort(port);
}

void BindDocWindow(HWND window, DocumentWindowRecord* record) {
    if (record)
        SetPropA(window, kDocWindowProperty, record);
    else
        RemovePropA(window, kDocWindowProperty);
}

DocumentWindowRecord* DocWindowOf(HWND window) {
    return window ? static_cast<DocumentWindowRecord*>(GetPropA(window, kDocWindowProperty))
                  : nullptr;
}

// Without a window the rectangle is empty, and ClientAreaSize then gives 0 by 0.
void ClientAreaOf(const DocumentWindowRecord* window, Rect* rect) {
    RECT client{0, 0, 0, 0};
    if (window && window->port && window->port->window)
        GetClientRect(window->port->window, &client);
    *rect = Rect{int16_t(client.left), int16_t(client.top), int16_t(client.right),
                 int16_t(client.bottom)};
}

void ClientAreaSize(const DocumentWindowRecord* window, int32_t* width, int32_t* height) {
    Rect r;
    ClientAreaOf(window, &r);
    *width = r.right - r.left;
    *height = r.bottom - r.top;
}

void InvalWindowArea(DocumentWindowRecord* window, Rect* rect, Point* offset, uint8_t part) {
    if (window->mode <= kLastMode) WindowAreas().PartArea(window, rect, offset, part);
}

// For a mode above kLastMode width and height are not written, so the caller sets them beforehand.
void GetDocumentExtent(DocumentWindowRecord* window, int32_t* width, int32_t* height) {
    if (window->mode <= kLastMode) WindowAreas().DocumentExtent(window, width, height);
}
