// The process's window classes and windows (internal to the platform layer).
//
// One recursive lock guards the table (and the menus and the activation
// beside it). Window procedures are always called without it; a record a
// caller is using is kept alive by its call count (`calls`), so a window
// destroyed inside its own procedure is freed only when the outermost call
// returns. Functions that need the lock held say "Caller holds the lock"
// and assert it (HoldsTableLock); those that must be called without it say
// so and assert that too.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "gdi/region.h"
#include "user/queue.h"
#include "user/scroll_geometry.h"
#include "win/gdi.h"
#include "win/messages.h"
#include "win/user.h"

namespace plat {
class WindowState;
}  // namespace plat

namespace plat::user {

struct WindowClass {
    std::string name;  // as registered
    HINSTANCE instance;
    UINT style;
    WNDPROC proc;
    ATOM atom;
    int windowExtra;
    std::vector<BYTE> extra;  // the class's extra bytes
    HICON icon;
    HICON iconSmall;
    HCURSOR cursor;
    HBRUSH background;
    LPCSTR menuName;        // as given (a resource name or id)
    HDC classDc = nullptr;  // CS_CLASSDC: the one DC its windows share
    unsigned windows = 0;   // live windows of the class
};

struct Property {
    ATOM atom;
    bool byName;  // set by a name (enumerated by its text)
    HANDLE data;
};

struct Window {
    HWND handle;
    WindowClass* cls;               // a class with windows is never unregistered
    Window* parent;                 // the desktop for a top-level window
    Window* owner;                  // top-level windows only
    std::vector<Window*> children;  // z-order, top first
    DWORD style = 0;
    DWORD exStyle = 0;
    WNDPROC proc;
    HINSTANCE instance;
    LONG_PTR id = 0;          // GWL_ID (a child) or the menu handle
    HMENU sysMenu = nullptr;  // its own copy of the system menu, once asked for
    LONG_PTR userData = 0;
    std::string text;
    std::vector<BYTE> extra;
    std::vector<Property> props;
    RECT rect{};             // window, in the parent's client coordinates (screen for top-level)
    RECT client{};           // client area, in the same coordinates
    RECT normal{};           // the rectangle to restore from maximized
    unsigned thread;         // the creating thread's id
    std::string idleDetail;  // what the host's idle hook is told about it
    WindowBars bars;         // WS_HSCROLL, WS_VSCROLL and a scroll-bar control's
    // Its class's own state (a control's, a dialog's), let go after
    // WM_NCDESTROY and always outside the lock (plat/window_services.h).
    std::shared_ptr<WindowState> state;
    int calls = 0;            // procedure calls under way, and users holding it
    bool destroying = false;  // DestroyWindow has begun
    bool dead = false;        // WM_NCDESTROY sent: the handle no longer names it

    // Painting: the update region (client coordinates) and what else is due.
    gdi::Region update;
    bool erase = false;          // WM_ERASEBKGND before the next paint
    bool frame = false;          // WM_NCPAINT before the next paint
    bool internalPaint = false;  // RDW_INTERNALPAINT: WM_PAINT even when nothing is invalid
    bool captionActive = false;  // WM_NCACTIVATE's last word (FlashWindow turns it)
    HDC ownDc = nullptr;         // CS_OWNDC: made on first use, kept for the window's life
    // A top-level window's pixels (its children draw into them): 0x00RRGGBB,
    // surfaceWidth per row, the window's size limited to kMaxSurface.
    std::vector<uint32_t> pixels;
    int surfaceWidth = 0, surfaceHeight = 0;
};

// The largest top-level surface either way: a window beyond it is clipped
// there as off-screen parts are.
constexpr int kMaxSurface = 8192;

// The table's lock: recursive, and knowing which thread holds it and how
// deeply, so that the rules about it are asserted, not only stated.
//
// Every outermost hold is taken to change the table (windows, their places,
// styles and order, surfaces, damage) unless its holder says otherwise:
// what was read from the table before the last change count may be stale.
class TableMutex {
  public:
    void lock();
    void unlock();
    bool HeldByThisThread() const;
    // Outermost holds given back so far that may have changed the table.
    // Readable without the lock: a count read while another thread's hold
    // is open tells what the table was before that hold.
    uint64_t Changes() const;
    // Marks the calling thread's hold as one that changes nothing others
    // read, when it is the outermost hold: true then, false when an outer
    // hold (which may have changed the table) is still open. Caller holds
    // the lock.
    bool HoldWithoutChanges();

  private:
    std::recursive_mutex mu_;
    std::atomic<std::thread::id> owner_{};  // the holding thread; none while free
    int depth_ = 0;                         // guarded by mu_
    std::atomic<uint64_t> changes_{0};      // written under mu_
    bool unchanged_ = false;                // guarded by mu_: the open hold changes nothing
};

struct Table {
    TableMutex mu;
    std::vector<std::unique_ptr<WindowClass>> classes;
    std::map<HWND, std::unique_ptr<Window>> windows;  // dead ones until released
    Window desktop{};
    uintptr_t nextHandle = 0x10014;  // handles step by 4 and are never reused
};

using Lock = std::lock_guard<TableMutex>;

// Built on first use and never destroyed: modules may unregister their
// classes while the process ends.
Table& TheTable();
// Whether the calling thread holds the table's lock (for asserts).
bool HoldsTableLock();
// Registers the system's classes (plat/window_services.h) once, before the
// first window is made or a class is first described.
void RegisterSystemClasses();

// The class of that name (an atom: MAKEINTATOM) registered by the instance,
// or, when `global` is set, any CS_GLOBALCLASS class of that name. Caller
// holds the lock.
WindowClass* FindClass(Table& t, LPCSTR name, HINSTANCE instance, bool global);

// The desktop window's handle.
inline constexpr uintptr_t kDesktopHandle = 0x10010;

// The live window behind a handle (the desktop included), or nullptr.
// Caller holds the lock.
Window* FindWindowRecord(Table& t, HWND hWnd);
// The same, taking the lock; nullptr with ERROR_INVALID_WINDOW_HANDLE.
Window* Live(HWND hWnd);
// The desktop window: the parent of every top-level window, the screen's size.
Window* Desktop();

// Keeps a record alive while the caller uses it without the lock.
class Hold {
  public:
    explicit Hold(Window* w);
    // The caller has already counted the record under the lock (one hold
    // instead of two); the count is given back here as above.
    struct Counted {};
    Hold(Window* w, Counted) : w_(w) {}
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

  private:
    Window* w_;
};

bool IsChildWindow(const Window& w);                       // WS_CHILD under a real parent
Window* TopLevelOf(Window* w);                             // itself for a top-level window
bool IsAncestor(const Window* ancestor, const Window* w);  // strictly above
// Visible: it and every ancestor up to the desktop carry WS_VISIBLE.
bool Visible(const Window& w);
// The client area's origin on the screen.
POINT ClientOrigin(const Window& w);

// Calls the window's procedure (nothing for a dead window). The lock must
// not be held.
LRESULT Send(Window* w, UINT msg, WPARAM wp = 0, LPARAM lp = 0);
LRESULT Send(HWND w, UINT msg, WPARAM wp = 0, LPARAM lp = 0);
// SendMessageA's and DispatchMessageA's call: the live window behind the
// handle, when the calling thread made it, has its procedure called (the
// result in *result); found, checked and counted under one hold of the
// lock. kNoWindow sets ERROR_INVALID_WINDOW_HANDLE. The lock must not be
// held.
enum class OwnCall { kCalled, kNoWindow, kOtherThread };
OwnCall SendIfOwn(HWND hWnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);

// Top-level windows of the thread in z-order (a copy).
std::vector<Window*> TopLevels(unsigned thread);

// The order of top-level windows after a change: topmost first, owned
// windows just above their owner. Caller holds the lock.
void NormalizeTopLevelOrder(Table& t);

// Activation state of the (one) application.
struct Activation {
    Window* active = nullptr;
    Window* focus = nullptr;
    Window* capture = nullptr;
};
Activation& Current();
// Makes w (a top-level window or NULL) the active window; how: WA_ACTIVE or
// WA_CLICKACTIVE.
void Activate(Window* w, WPARAM how);
void ChangeFocus(Window* w);
// Before w is destroyed: the capture is released, activation goes to a
// successor, a focus inside w goes to w's parent (a child) or nowhere.
// Minimised (keepWithout), w stays active where there is no successor, so
// that keys still reach it.
void HandOnActivation(Window* w, bool keepWithout = false);
// Forgets a window about to be destroyed in the per-thread state (timers,
// queued messages, caret, mouse history).
void ForgetWindow(HWND hwnd);

// The window mouse input at a screen point reaches: the deepest visible
// window there, stopping above a disabled child; a disabled top-level window
// itself (it takes nothing). Windows in `skip` and what they hold are passed
// over (they answered WM_NCHITTEST with HTTRANSPARENT).
Window* HitWindow(POINT screen, const std::vector<Window*>& skip);

// z-order and position changes (SetWindowPos without argument checks).
BOOL PlaceWindow(Window* w, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL Show(Window* w, int cmd);

}  // namespace plat::user
