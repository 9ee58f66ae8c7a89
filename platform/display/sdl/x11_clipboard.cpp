#include "x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <climits>
#include <thread>

namespace qxsdl {
namespace {

// How long the owner may take to answer one step of a transfer.
constexpr auto kStepTimeout = std::chrono::seconds(2);

struct Connection {
    Display* display = nullptr;
    Window window = 0;
    Atom clipboard = 0, utf8 = 0, incr = 0, property = 0;
};

Connection& C() {
    static Connection c;
    return c;
}

bool Connect() {
    Connection& c = C();
    if (c.display) return true;
    c.display = XOpenDisplay(nullptr);
    if (!c.display) return false;
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    c.window = XCreateWindow(c.display, DefaultRootWindow(c.display), 0, 0, 1, 1, 0, 0, InputOnly,
                             CopyFromParent, CWEventMask, &attributes);
    c.clipboard = XInternAtom(c.display, "CLIPBOARD", False);
    c.utf8 = XInternAtom(c.display, "UTF8_STRING", False);
    c.incr = XInternAtom(c.display, "INCR", False);
    c.property = XInternAtom(c.display, "QX_CLIPBOARD", False);
    return true;
}

// Waits for the window's event of `type` (for PropertyNotify: a new value of
// the transfer's property); false when the owner took too long.
bool WaitFor(int type, XEvent* e, const std::function<void()>& whileWaiting) {
    Connection& c = C();
    const auto end = std::chrono::steady_clock::now() + kStepTimeout;
    for (;;) {
        while (XCheckTypedWindowEvent(c.display, c.window, type, e)) {
            if (type != PropertyNotify ||
                (e->xproperty.atom == c.property && e->xproperty.state == PropertyNewValue))
                return true;
        }
        if (std::chrono::steady_clock::now() > end) return false;
        whileWaiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Takes the property's value (deleting it, which also asks an incremental
// transfer's owner for the next part): its type and bytes.
Atom TakeProperty(std::string* bytes) {
    Connection& c = C();
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(c.display, c.window, c.property, 0, LONG_MAX / 4, True, AnyPropertyType,
                           &type, &format, &count, &after, &data) != Success)
        return None;
    if (data) {
        bytes->assign(reinterpret_cast<const char*>(data),
                      count * static_cast<unsigned>(format / 8));
        XFree(data);
    }
    return type;
}

}  // namespace

std::optional<std::string> ReadX11Clipboard(size_t limit,
                                            const std::function<void()>& whileWaiting) {
    if (!Connect()) return std::nullopt;
    Connection& c = C();
    if (XGetSelectionOwner(c.display, c.clipboard) == None) return std::nullopt;
    // Events left from a transfer that timed out mean nothing now.
    XSync(c.display, True);
    XConvertSelection(c.display, c.clipboard, c.utf8, c.property, c.window, CurrentTime);
    XFlush(c.display);
    XEvent e;
    if (!WaitFor(SelectionNotify, &e, whileWaiting) || e.xselection.property == None)
        return std::nullopt;
    std::string part;
    const Atom type = TakeProperty(&part);
    if (type == c.utf8) return part.substr(0, limit);
    if (type != c.incr) return std::nullopt;
    // Incremental: each new value is a part, the empty one ends it.
    XFlush(c.display);
    std::string text;
    for (;;) {
        if (!WaitFor(PropertyNotify, &e, whileWaiting)) return std::nullopt;
        part.clear();
        // None: the event told of the first value, taken already.
        if (TakeProperty(&part) == None) continue;
        XFlush(c.display);
        if (part.empty()) return text;
        if (text.size() < limit) text.append(part, 0, limit - text.size());
    }
}

void CloseX11Clipboard() {
    Connection& c = C();
    if (!c.display) return;
    XDestroyWindow(c.display, c.window);
    XCloseDisplay(c.display);
    c = Connection{};
}

}  // namespace qxsdl
