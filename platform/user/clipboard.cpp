// The clipboard's Win32 calls and its life with the windows.
#include "user/clipboard.h"

#include <algorithm>
#include <cstring>

#include "display/display_host.h"
#include "user/registered_names.h"
#include "win/errors.h"
#include "win/messages.h"

namespace plat::user {
namespace {

template <class T>
T Fail(DWORD error, T value = T{}) {
    SetLastError(error);
    return value;
}

bool ProgramHasItOpen() {
    return TheClipboard().opener == Opener::Program;
}

// A render under way: the owner answers without opening the clipboard.
class Rendering {
  public:
    Rendering() { ++TheClipboard().rendering; }
    ~Rendering() { --TheClipboard().rendering; }
    Rendering(const Rendering&) = delete;
    Rendering& operator=(const Rendering&) = delete;
};

}  // namespace

Clipboard& TheClipboard() {
    static auto* c = new Clipboard;
    return *c;
}

ClipEntry* FindEntry(Clipboard& c, UINT format) {
    for (ClipEntry& e : c.entries)
        if (e.format == format) return &e;
    return nullptr;
}

HANDLE ClipboardData(UINT format) {
    Clipboard& c = TheClipboard();
    ClipEntry* e = FindEntry(c, format);
    if (!e) return nullptr;
    if (e->data) return e->data;
    if (e->made) {
        HANDLE made = MakeFormat(format, c);
        e = FindEntry(c, format);  // rendering a source may have changed the list
        if (!e || e->data) {       // the owner set it meanwhile
            FreeClipboardData(format, made);
            return e ? e->data : nullptr;
        }
        e->data = made;
        return made;
    }
    // Delayed: the owner renders it now or never. A send to an owner of
    // another thread is refused at once, so nothing waits here.
    if (!c.owner || !IsWindow(c.owner)) return nullptr;
    {
        Rendering r;
        SendMessageA(c.owner, WM_RENDERFORMAT, format, 0);
    }
    e = FindEntry(c, format);
    return e ? e->data : nullptr;
}

void EmptyFor(HWND newOwner, bool otherProgram) {
    Clipboard& c = TheClipboard();
    if (c.owner && IsWindow(c.owner)) SendMessageA(c.owner, WM_DESTROYCLIPBOARD, 0, 0);
    std::vector<ClipEntry> gone;
    gone.swap(c.entries);
    for (const ClipEntry& e : gone) FreeClipboardData(e.format, e.data);
    c.owner = newOwner;
    c.otherOwns = otherProgram;
    c.changed = true;
}

void FinishChange() {
    Clipboard& c = TheClipboard();
    if (!c.changed) return;
    c.changed = false;
    OfferMadeFormats(c);
    if (c.viewer && IsWindow(c.viewer)) SendMessageA(c.viewer, WM_DRAWCLIPBOARD, 0, 0);
}

void RenderBeforeDestroy(HWND window) {
    Clipboard& c = TheClipboard();
    if (c.owner != window) return;
    const auto waiting = [](const ClipEntry& e) { return !e.data && !e.made; };
    if (std::any_of(c.entries.begin(), c.entries.end(), waiting)) {
        {
            Rendering r;
            SendMessageA(window, WM_RENDERALLFORMATS, 0, 0);
        }
        // What the owner left unrendered goes, and what was to be made of it.
        std::erase_if(c.entries, waiting);
        OfferMadeFormats(c);
    }
    c.owner = nullptr;
}

void ForgetClipboardWindow(HWND window) {
    Clipboard& c = TheClipboard();
    if (c.owner == window) c.owner = nullptr;
    if (c.viewer == window) c.viewer = nullptr;
    if (c.openWindow == window) c.openWindow = nullptr;  // stays open for the task
}

void ResetClipboard() {
    Clipboard& c = TheClipboard();
    for (const ClipEntry& e : c.entries) FreeClipboardData(e.format, e.data);
    c = Clipboard{};
}

}  // namespace plat::user

using namespace plat::user;

extern "C" {

BOOL WINAPI OpenClipboard(HWND hWndNewOwner) {
    if (hWndNewOwner && !IsWindow(hWndNewOwner)) return Fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    Clipboard& c = TheClipboard();
    if (c.opener == Opener::Program && c.openWindow == hWndNewOwner) return TRUE;
    if (c.opener != Opener::None) return Fail(ERROR_ACCESS_DENIED, FALSE);
    plat::display::BeforeProgramOpensClipboard();
    if (c.opener != Opener::None) return Fail(ERROR_ACCESS_DENIED, FALSE);
    c.opener = Opener::Program;
    c.openWindow = hWndNewOwner;
    c.changed = false;
    return TRUE;
}

BOOL WINAPI CloseClipboard(void) {
    Clipboard& c = TheClipboard();
    if (!ProgramHasItOpen()) return Fail(ERROR_CLIPBOARD_NOT_OPEN, FALSE);
    const bool changed = c.changed;
    c.opener = Opener::None;
    c.openWindow = nullptr;
    FinishChange();
    if (changed) plat::display::ProgramChangedClipboard();
    return TRUE;
}

BOOL WINAPI EmptyClipboard(void) {
    if (!ProgramHasItOpen()) return Fail(ERROR_CLIPBOARD_NOT_OPEN, FALSE);
    EmptyFor(TheClipboard().openWindow, false);
    return TRUE;
}

HANDLE WINAPI SetClipboardData(UINT uFormat, HANDLE hMem) {
    Clipboard& c = TheClipboard();
    if (!ProgramHasItOpen() && !c.rendering) return Fail<HANDLE>(ERROR_CLIPBOARD_NOT_OPEN);
    if (uFormat == 0 || (!hMem && !c.owner)) return Fail<HANDLE>(ERROR_INVALID_PARAMETER);
    SetLastError(NO_ERROR);
    if (ClipEntry* e = FindEntry(c, uFormat)) {
        if (e->data != hMem) FreeClipboardData(uFormat, e->data);
        e->data = hMem;
        e->made = false;
    } else {
        c.entries.push_back(ClipEntry{uFormat, hMem, false});
    }
    if (!c.rendering) c.changed = true;
    return hMem;
}

HANDLE WINAPI GetClipboardData(UINT uFormat) {
    if (!ProgramHasItOpen()) return Fail<HANDLE>(ERROR_CLIPBOARD_NOT_OPEN);
    return ClipboardData(uFormat);
}

BOOL WINAPI IsClipboardFormatAvailable(UINT format) {
    return FindEntry(TheClipboard(), format) ? TRUE : FALSE;
}

UINT WINAPI EnumClipboardFormats(UINT format) {
    if (!ProgramHasItOpen()) return Fail(ERROR_CLIPBOARD_NOT_OPEN, 0u);
    SetLastError(NO_ERROR);
    const std::vector<ClipEntry>& entries = TheClipboard().entries;
    if (format == 0) return entries.empty() ? 0 : entries.front().format;
    for (size_t i = 0; i + 1 < entries.size(); ++i)
        if (entries[i].format == format) return entries[i + 1].format;
    return 0;
}

int WINAPI CountClipboardFormats(void) {
    return static_cast<int>(TheClipboard().entries.size());
}

UINT WINAPI RegisterClipboardFormatA(LPCSTR lpszFormat) {
    return RegisterName(lpszFormat);
}

int WINAPI GetClipboardFormatNameA(UINT format, LPSTR lpszFormatName, int cchMaxCount) {
    if (!lpszFormatName || cchMaxCount <= 0) return Fail(ERROR_INVALID_PARAMETER, 0);
    const auto name = RegisteredName(format);
    if (!name) return Fail(ERROR_INVALID_PARAMETER, 0);
    const size_t n = std::min(name->size(), static_cast<size_t>(cchMaxCount) - 1);
    std::memcpy(lpszFormatName, name->data(), n);
    lpszFormatName[n] = '\0';
    return static_cast<int>(n);
}

HWND WINAPI GetClipboardOwner(void) {
    const HWND owner = TheClipboard().owner;
    return owner && IsWindow(owner) ? owner : nullptr;
}

HWND WINAPI GetOpenClipboardWindow(void) {
    return ProgramHasItOpen() ? TheClipboard().openWindow : nullptr;
}

HWND WINAPI SetClipboardViewer(HWND hWndNewViewer) {
    if (!IsWindow(hWndNewViewer)) return Fail<HWND>(ERROR_INVALID_WINDOW_HANDLE);
    Clipboard& c = TheClipboard();
    const HWND next = c.viewer;
    c.viewer = hWndNewViewer;
    SendMessageA(hWndNewViewer, WM_DRAWCLIPBOARD, 0, 0);
    return next;
}

BOOL WINAPI ChangeClipboardChain(HWND hWndRemove, HWND hWndNewNext) {
    Clipboard& c = TheClipboard();
    const HWND first = c.viewer;
    if (first == hWndRemove) c.viewer = hWndNewNext;
    if (!first || !IsWindow(first)) return FALSE;
    return SendMessageA(first, WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(hWndRemove),
                        reinterpret_cast<LPARAM>(hWndNewNext))
               ? TRUE
               : FALSE;
}

HWND WINAPI GetClipboardViewer(void) {
    return TheClipboard().viewer;
}

}  // extern "C"
