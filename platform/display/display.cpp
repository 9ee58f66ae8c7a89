// The display back end: loading it, showing the screen through it, and the
// desktop's events, cursor and clipboard text it brings.
#include "plat/display.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

#include "display/display_host.h"
#include "kernel/paths.h"
#include "plat/assert.h"
#include "plat/control.h"
#include "plat/ui.h"
#include "plat/ui_input.h"
#include "text/cp1252.h"
#include "user/display_view.h"
#include "user/icon_images.h"
#include "user/input_state.h"
#include "user/queue.h"
#include "win/clipboard.h"
#include "win/icons.h"
#include "win/input.h"
#include "win/memory.h"
#include "win/paint.h"
#include "win/systime.h"

namespace plat {
namespace {

// A frame at most every 16 ms: 60 a second, at most.
constexpr DWORD kFrameMillis = 16;

struct DisplayState {
    const DisplayBackend* backend = nullptr;
    void* module = nullptr;
    std::atomic<unsigned> thread{0};  // 0 while headless
    DWORD lastPresent = 0;
    bool presented = false;
    bool busy = false;  // taking events: input may run window procedures that look again
    DisplayCursor cursor;
    bool cursorSent = false;
    std::string exported;  // the desktop text the program gave last
    std::string imported;  // the desktop text taken last
    bool importPending = false;
    bool exporting = false;  // reading the program's text: the desktop's waits
    // Key-downs whose characters the desktop's keyboard made, by key and time.
    struct Typed {
        int vk;
        DWORD time;
        std::string characters;
    };
    std::deque<Typed> typed;
};

DisplayState& State() {
    static auto* s = new DisplayState;
    return *s;
}

int ScaleFromEnvironment() {
    const char* text = std::getenv("QX_DISPLAY_SCALE");
    if (!text || !*text) return 1;
    const int scale = std::atoi(text);
    return std::clamp(scale, 1, 8);
}

// The cursor now, as the back end shows it.
DisplayCursor CursorNow() {
    using namespace user;
    const CursorView now = CurrentCursor();
    DisplayCursor c;
    c.shown = now.shown;
    const HCURSOR shape = now.shape;
    if (!shape) {
        c.shown = false;
        return c;
    }
    if (IsSystemImage(shape)) {
        c.systemId = SystemImageId(shape);
        return c;
    }
    IconImage m;
    if (!DecodeIcon(shape, 32, 32, m)) return c;
    c.systemId = 0;
    c.width = m.width;
    c.height = m.height;
    c.hotspot = m.hotspot;
    c.argb.resize(static_cast<size_t>(m.width) * static_cast<size_t>(m.height));
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            // Transparent where the mask keeps the screen and adds nothing;
            // an inverting pixel shows black (the desktop cannot invert).
            const bool keep = AndAt(m, x, y);
            const uint32_t image = XorAt(m, x, y);
            c.argb[static_cast<size_t>(y) * static_cast<size_t>(m.width) + static_cast<size_t>(x)] =
                keep ? (image ? 0xFF000000u : 0u) : (0xFF000000u | image);
        }
    return c;
}

void Present(DisplayState& s, bool force) {
    const DWORD now = GetTickCount();
    if (!force && s.presented && now - s.lastPresent < kFrameMillis) return;
    const bool shown =
        user::ComposeChanged([&](const gdi::Surface& screen, const std::vector<gdi::Box>& boxes) {
            std::vector<RECT> rects;
            rects.reserve(boxes.size());
            for (const gdi::Box& b : boxes) rects.push_back(RECT{b.left, b.top, b.right, b.bottom});
            s.backend->present(screen.pixels, static_cast<int>(screen.stride), rects.data(),
                               static_cast<int>(rects.size()));
        });
    if (shown) {
        s.lastPresent = now;
        s.presented = true;
    }
    DisplayCursor c = CursorNow();
    if (!s.cursorSent || !(c == s.cursor)) {
        s.backend->setCursor(c);
        s.cursor = std::move(c);
        s.cursorSent = true;
    }
}

// The back end waits for the desktop and for posts from other threads,
// which take the window table's lock to reach this thread: it is never held
// while waiting.
void TakeEvents(DisplayState& s, DWORD millis) {
    QX_ASSERT(!user::HoldsTableLock());
    if (s.busy) return;
    s.busy = true;
    s.backend->wait(millis);
    s.busy = false;
    if (s.importPending) DesktopClipboardChanged();
}

}  // namespace

std::string TryStartDisplay(const std::string& programName) {
    DisplayState& s = State();
    if (s.backend) return "";
    if (const char* screen = std::getenv("QX_SCREEN"); screen && !ParseScreenSettings(screen))
        return std::string("QX_SCREEN=\"") + screen +
               "\" is no screen: WIDTHxHEIGHT[,DPI 96 or 120[,COLOURS 16, 256 or 24]], each side "
               "1 to 32767";
    const char* name = std::getenv("QX_DISPLAY");
    if (!name || !*name || std::strcmp(name, "headless") == 0) return "";
    for (const char* p = name; *p; ++p)
        if (!((*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9')))
            return std::string("no display back end is named \"") + name + "\"";
    const std::string path = ProgramFolderHost() + "/qxdisplay_" + name + ".so";
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        return "cannot load the display back end " + path + ": " + (why ? why : "unknown");
    }
    using Entry = const DisplayBackend* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(module, "QxDisplayBackend"));
    const DisplayBackend* backend = entry ? entry() : nullptr;
    if (!backend) {
        dlclose(module);
        return path + " is no display back end";
    }
    const ScreenSettings screen = GetScreenSettings();
    std::string error;
    if (!backend->open(programName.c_str(), screen.width, screen.height, ScaleFromEnvironment(),
                       &error)) {
        dlclose(module);
        return "cannot open the display: " + error;
    }
    UseMachineClock();
    s.module = module;
    s.backend = backend;
    s.presented = false;
    s.cursorSent = false;
    s.thread = user::ThisThread();
    ComposeScreen(true);
    user::DamageScreen();
    Present(s, true);
    return "";
}

void StartDisplay(const std::string& programName) {
    const std::string error = TryStartDisplay(programName);
    if (error.empty()) return;
    std::fprintf(stderr, "%s\n", error.c_str());
    std::fflush(stderr);
    std::_Exit(255);
}

bool DisplayLoaded() {
    return State().backend != nullptr;
}

void StopDisplay() {
    DisplayState& s = State();
    if (!s.backend) return;
    s.thread = 0;
    s.backend->close();
    s.backend = nullptr;
    // The module stays mapped: its libraries keep threads and handlers that
    // must not lose their code.
}

void PresentScreen() {
    if (State().backend) Present(State(), true);
}

void DesktopClipboardChanged() {
    DisplayState& s = State();
    if (!s.backend) return;
    std::string text;
    if (!s.backend->getClipboardText(&text)) return;
    if (text == s.exported || text == s.imported) {
        s.importPending = false;
        return;
    }
    const std::string bytes = DesktopTextToClipboard(text);
    if (!OtherProgramEmptiesClipboard()) {
        s.importPending = true;  // the program has it open: tried again later
        return;
    }
    OtherProgramPutsClipboardData(CF_TEXT, std::vector<BYTE>(bytes.begin(), bytes.end()));
    s.imported = text;
    s.importPending = false;
}

void DesktopFocusLost() {
    const bool swapped = MouseButtonsSwapped();
    const POINT at = CursorPosition();
    static constexpr struct {
        int vk;
        MouseButton logical, swappedTo;
    } kButtons[] = {{VK_LBUTTON, MouseButton::Left, MouseButton::Right},
                    {VK_RBUTTON, MouseButton::Right, MouseButton::Left},
                    {VK_MBUTTON, MouseButton::Middle, MouseButton::Middle}};
    for (const auto& b : kButtons)
        if (DeviceKeyDown(b.vk)) MouseUp(swapped ? b.swappedTo : b.logical, at);
    for (int vk = 1; vk < 255; ++vk) {
        if (vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON) continue;
        if (DeviceKeyDown(vk)) KeyUp(vk);
    }
    user::LeaveForDesktop();
}

void DesktopFocusGained() {
    user::ReturnFromDesktop();
    DesktopClipboardChanged();
}

void DesktopCloseRequested() {
    if (HWND main = user::MainWindow()) PostMessageA(main, WM_CLOSE, 0, 0);
}

bool DesktopResized(int width, int height) {
    ScreenSettings screen = GetScreenSettings();
    if (screen.width == width && screen.height == height) return true;
    screen.width = width;
    screen.height = height;
    if (!SetScreenSettings(screen)) return false;
    user::FitWindowsToScreen();
    HDC dc = GetDC(nullptr);
    const int bits = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    ReleaseDC(nullptr, dc);
    std::vector<HWND> tops;
    EnumWindows(
        [](HWND w, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&tops));
    for (HWND w : tops)
        if (IsWindow(w))
            SendMessageA(w, WM_DISPLAYCHANGE, static_cast<WPARAM>(bits),
                         static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(width, height))));
    user::DamageScreen();
    return true;
}

void DesktopKeyDown(int virtualKey, bool extended, const std::string& text) {
    KeyDown(virtualKey, extended);
    if (text.empty()) return;  // TranslateMessage makes the key's own character
    const std::string typed = Utf8ToCp1252(text, '\0');
    const char own = user::DeviceCharacterOf(virtualKey);
    if (typed.size() == 1 && typed[0] == own) return;
    DisplayState& s = State();
    s.typed.push_back({virtualKey, GetTickCount(), typed});
    while (s.typed.size() > 32) s.typed.pop_front();
}

void DesktopText(const std::string& utf8) {
    for (char c : Utf8ToCp1252(utf8, '\0')) {
        const auto carried = static_cast<BYTE>(c);
        keybd_event(VK_PACKET, carried, 0, 0);
        keybd_event(VK_PACKET, carried, KEYEVENTF_KEYUP, 0);
    }
}

std::string DesktopTextToClipboard(const std::string& utf8) {
    size_t length = std::min(utf8.size(), kMaxDesktopClipboard);
    // Cut at a character's start, never inside one.
    if (length < utf8.size())
        while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80) --length;
    const std::string text = Utf8ToCp1252(std::string_view(utf8).substr(0, length));
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0') break;
        if (c == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += c;
    }
    out += '\0';
    return out;
}

std::string ClipboardTextToDesktop(const std::string& cp1252) {
    const std::string_view text(cp1252.data(), strnlen(cp1252.data(), cp1252.size()));
    std::string lf;
    lf.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lf += text[i];
    return Cp1252ToUtf8(lf);
}

}  // namespace plat

namespace plat::display {

bool Serves() {
    const unsigned t = State().thread.load(std::memory_order_acquire);
    return t != 0 && t == user::ThisThread();
}

bool RepeatsKeys() {
    return State().thread.load(std::memory_order_acquire) != 0;
}

void Wait(std::optional<DWORD> ticks) {
    DisplayState& s = State();
    Present(s, false);
    DWORD millis = ticks ? *ticks : 1000;
    // A blinking caret wakes the loop when it next shows or goes.
    if (const std::optional<DWORD> blink = user::CaretBlinkDue()) millis = std::min(millis, *blink);
    if (user::ScreenDamaged()) {
        const DWORD since = GetTickCount() - s.lastPresent;
        millis = std::min(millis, since >= kFrameMillis ? 0 : kFrameMillis - since);
    }
    TakeEvents(s, millis);
    Present(s, false);
}

bool Poll() {
    DisplayState& s = State();
    if (!Serves()) return false;
    Present(s, false);
    TakeEvents(s, 0);
    return true;
}

void WakeFor(unsigned thread) {
    DisplayState& s = State();
    const unsigned t = s.thread.load(std::memory_order_acquire);
    if (t != 0 && t == thread && thread != user::ThisThread()) s.backend->wake();
}

void ProgramChangedClipboard() {
    DisplayState& s = State();
    if (!s.backend || OtherProgramOwnsClipboard() || !IsClipboardFormatAvailable(CF_TEXT)) return;
    s.exporting = true;
    const BOOL opened = OpenClipboard(nullptr);
    s.exporting = false;
    if (!opened) return;
    std::string bytes;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(data))) {
            bytes.assign(p, GlobalSize(data));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    const std::string text = ClipboardTextToDesktop(bytes);
    s.exported = text;
    s.imported.clear();
    s.backend->setClipboardText(text);
}

void BeforeProgramOpensClipboard() {
    if (Serves() && !State().exporting) DesktopClipboardChanged();
}

std::optional<std::string> TakeTypedCharacters(int virtualKey, DWORD time) {
    DisplayState& s = State();
    if (!s.backend) return std::nullopt;
    for (auto it = s.typed.begin(); it != s.typed.end(); ++it)
        if (it->vk == virtualKey && it->time == time) {
            std::string out = std::move(it->characters);
            s.typed.erase(it);
            return out;
        }
    return std::nullopt;
}

}  // namespace plat::display
