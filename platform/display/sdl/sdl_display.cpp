// The SDL2 display back end: one window showing the virtual screen at an
// integer scale, the desktop's mouse, keys, text, focus and close button
// handed to the platform's input, the clipboard's text, and SDL's audio
// devices as the wave devices.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "plat/display.h"
#include "plat/ui.h"
#include "plat/ui_input.h"
#include "sdl_cursors.h"
#include "sdl_frame.h"
#include "sdl_keys.h"
#include "sdl_sound.h"
#include "win/metrics.h"
#include "x11_clipboard.h"

namespace qxsdl {
namespace {

// Shown through a renderer (a texture of the screen, stretched by the GPU)
// or, where rendering is in software anyway, through the window's own
// surface, which sends only the damaged rectangles to the desktop.
struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool throughSurface = false;
    Frame frame;
    int scale = 1;
    Uint32 wakeEvent = 0;
};

Window& Shown() {
    static Window w;
    return w;
}

// Whether the machine has a GPU's render node (/dev/dri/renderD128 and on).
bool HasRenderNode() {
    for (int minor = 128; minor < 136; ++minor)
        if (access(("/dev/dri/renderD" + std::to_string(minor)).c_str(), R_OK | W_OK) == 0)
            return true;
    return false;
}

bool Open(const char* title, int width, int height, int scale, std::string* error) {
    Window& w = Shown();
    // The program ends itself on a signal; SDL must not turn one into a quit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The renderer: $QX_RENDERER names one of SDL's ("software", "opengl",
    // ...); else the software one where no GPU's render node is found, as a
    // GPU-less OpenGL costs far more memory and threads for the same frames.
    const char* renderer = std::getenv("QX_RENDERER");
    if (!renderer || !*renderer) renderer = HasRenderNode() ? nullptr : "software";
    if (renderer) SDL_SetHint(SDL_HINT_RENDER_DRIVER, renderer);
    // The software renderer draws into the window's own surface; SDL would
    // otherwise back that surface with an OpenGL texture, which loads the
    // GPU-less OpenGL (and its threads) all the same.
    const bool software = renderer && std::string_view(renderer) == "software";
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Only a desktop shows the window: SDL would otherwise settle for its
    // off-screen driver and the program would run invisibly.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) {
        *error = "no X server or Wayland socket ($DISPLAY and $WAYLAND_DISPLAY are not set)";
        return false;
    }
    // A busy X server refuses connections for a moment (EAGAIN while its
    // queue of waiting connections is full): a few tries, further apart.
    std::string driver;
    for (Uint32 pause = 20; driver != "x11" && driver != "wayland"; pause *= 2) {
        if (!driver.empty()) {
            SDL_Quit();
            if (pause > 320) {
                *error =
                    "no X server or Wayland socket could be opened (SDL chose \"" + driver + "\")";
                return false;
            }
            SDL_Delay(pause);
        }
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            *error = SDL_GetError();
            return false;
        }
        driver = SDL_GetCurrentVideoDriver();
    }
    // A screen larger than the desktop would be a window partly off it,
    // whose corners the user could never reach.
    SDL_Rect desktop{};
    if (SDL_GetDisplayUsableBounds(0, &desktop) == 0 &&
        (width * scale > desktop.w || height * scale > desktop.h)) {
        *error = "the screen of " + std::to_string(width) + "x" + std::to_string(height) +
                 " at scale " + std::to_string(scale) + " does not fit the desktop's " +
                 std::to_string(desktop.w) + "x" + std::to_string(desktop.h) +
                 " (set QX_SCREEN or QX_DISPLAY_SCALE smaller)";
        SDL_Quit();
        return false;
    }
    w.scale = scale;
    w.window =
        SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width * scale,
                         height * scale, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    w.throughSurface = software;
    if (w.window && software) {
        w.frame.Resize(width, height);
    } else if (w.window) {
        w.renderer = SDL_CreateRenderer(w.window, -1, 0);
        if (w.renderer)
            w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB888,
                                          SDL_TEXTUREACCESS_STREAMING, width, height);
    }
    if (!w.window || !(w.throughSurface || w.texture)) {
        *error = SDL_GetError();
        if (w.renderer) SDL_DestroyRenderer(w.renderer);
        if (w.window) SDL_DestroyWindow(w.window);
        w = Window{};
        SDL_Quit();
        return false;
    }
    w.wakeEvent = SDL_RegisterEvents(1);
    SDL_StartTextInput();
    StartSound();
    return true;
}

void Close() {
    Window& w = Shown();
    if (!w.window) return;
    StopSound();
    CloseX11Clipboard();
    FreeCursors();
    if (w.texture) SDL_DestroyTexture(w.texture);
    if (w.renderer) SDL_DestroyRenderer(w.renderer);
    SDL_DestroyWindow(w.window);
    w = Window{};
    SDL_Quit();
}

void Show() {
    Window& w = Shown();
    if (w.throughSurface) {
        PresentFrame(w.window, w.scale, w.frame);
        return;
    }
    SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
    SDL_RenderPresent(w.renderer);
}

void Present(const uint32_t* pixels, int stride, const RECT* rects, int count) {
    Window& w = Shown();
    if (w.throughSurface) {
        PresentRects(w.window, w.scale, w.frame, pixels, stride, rects, count);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const RECT& r = rects[i];
        const SDL_Rect area{static_cast<int>(r.left), static_cast<int>(r.top),
                            static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top)};
        SDL_UpdateTexture(w.texture, &area,
                          pixels + static_cast<ptrdiff_t>(r.top) * stride + r.left, stride * 4);
    }
    Show();
}

// The window took a new size: the screen follows it (in screen pixels, the
// scale kept) and the texture or frame takes the screen's size. A window's
// new surface holds nothing yet, so the whole frame is shown again.
void Resized(int windowWidth, int windowHeight) {
    Window& w = Shown();
    const int width = std::max(1, windowWidth / w.scale);
    const int height = std::max(1, windowHeight / w.scale);
    plat::DesktopResized(width, height);
    const plat::ScreenSettings screen = plat::GetScreenSettings();
    if (w.throughSurface) {
        if (screen.width != w.frame.width || screen.height != w.frame.height)
            w.frame.Resize(screen.width, screen.height);
        PresentFrame(w.window, w.scale, w.frame);
        return;
    }
    int textureWidth = 0, textureHeight = 0;
    SDL_QueryTexture(w.texture, nullptr, nullptr, &textureWidth, &textureHeight);
    if (screen.width == textureWidth && screen.height == textureHeight) return;
    SDL_Texture* texture =
        SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                          screen.width, screen.height);
    if (!texture) return;  // the old one stays, stretched
    SDL_DestroyTexture(w.texture);
    w.texture = texture;
}

POINT ScreenPoint(int x, int y) {
    const int scale = Shown().scale;
    return POINT{x / scale, y / scale};
}

plat::MouseButton LogicalButton(Uint8 sdlButton) {
    // SDL reports the device's buttons; the platform takes them after any swap.
    const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    if (sdlButton == SDL_BUTTON_MIDDLE) return plat::MouseButton::Middle;
    const bool left = sdlButton == SDL_BUTTON_LEFT;
    return left != swapped ? plat::MouseButton::Left : plat::MouseButton::Right;
}

// The text a key-down made: SDL queues it as the event right after the key.
std::string PairedText() {
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1 ||
        next.type != SDL_TEXTINPUT)
        return "";
    SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
    return next.text.text;
}

// The paths of the drop under way.
std::vector<std::string>& DroppedPaths() {
    static std::vector<std::string> paths;
    return paths;
}

void Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEMOTION:
            plat::MouseMove(ScreenPoint(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.button > SDL_BUTTON_RIGHT) break;
            const POINT at = ScreenPoint(e.button.x, e.button.y);
            if (e.type == SDL_MOUSEBUTTONDOWN)
                plat::MouseDown(LogicalButton(e.button.button), at);
            else
                plat::MouseUp(LogicalButton(e.button.button), at);
            break;
        }
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            const int notches =
                e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            if (notches) plat::Wheel(ScreenPoint(x, y), notches);
            break;
        }
        case SDL_KEYDOWN: {
            const VirtualKey key = VirtualKeyOf(e.key.keysym.scancode);
            const std::string text = PairedText();
            if (key.vk)
                plat::DesktopKeyDown(key.vk, key.extended, text);
            else
                plat::DesktopText(text);
            break;
        }
        case SDL_KEYUP: {
            const VirtualKey key = VirtualKeyOf(e.key.keysym.scancode);
            if (key.vk) plat::KeyUp(key.vk, key.extended);
            break;
        }
        case SDL_TEXTINPUT:  // text no key-down came with (an input method)
            plat::DesktopText(e.text.text);
            break;
        case SDL_DROPBEGIN:
            DroppedPaths().clear();
            break;
        case SDL_DROPFILE:
            // One event per file; the drop is handed on whole at its end.
            if (e.drop.file) DroppedPaths().emplace_back(e.drop.file);
            SDL_free(e.drop.file);
            break;
        case SDL_DROPCOMPLETE: {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            if (!DroppedPaths().empty()) (void)plat::DropFiles(DroppedPaths(), ScreenPoint(x, y));
            DroppedPaths().clear();
            break;
        }
        case SDL_CLIPBOARDUPDATE:
            plat::DesktopClipboardChanged();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    plat::DesktopFocusLost();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    plat::DesktopFocusGained();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    Show();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    Resized(e.window.data1, e.window.data2);
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    plat::DesktopCloseRequested();
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

void Wait(DWORD millis) {
    SDL_Event e;
    const int timeout = millis > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(millis);
    if (!SDL_WaitEventTimeout(&e, timeout)) return;
    do {
        if (e.type != Shown().wakeEvent) Handle(e);
    } while (SDL_PollEvent(&e));
}

void Wake() {
    SDL_Event e{};
    e.type = Shown().wakeEvent;
    SDL_PushEvent(&e);
}

bool GetClipboardText(std::string* utf8) {
    if (std::string(SDL_GetCurrentVideoDriver()) == "x11") {
        // A few bytes past the most the platform takes show it where a
        // character ends.
        auto text = ReadX11Clipboard(plat::kMaxDesktopClipboard + 4, [] { SDL_PumpEvents(); });
        if (!text) return false;
        *utf8 = std::move(*text);
        return true;
    }
    if (!SDL_HasClipboardText()) return false;
    char* text = SDL_GetClipboardText();
    if (!text) return false;
    *utf8 = text;
    SDL_free(text);
    return true;
}

void SetClipboardText(const std::string& utf8) {
    SDL_SetClipboardText(utf8.c_str());
}

constexpr plat::DisplayBackend kBackend{&Open,
                                        &Close,
                                        &Present,
                                        &Wait,
                                        &Wake,
                                        &ShowDisplayCursor,
                                        &GetClipboardText,
                                        &SetClipboardText};

}  // namespace
}  // namespace qxsdl

QX_EXPORT const plat::DisplayBackend* QxDisplayBackend() {
    return &qxsdl::kBackend;
}
