// The clipboard's state (internal to the platform layer): shared by the
// Win32 calls, the viewer chain, the host's other program, and window
// destruction. Used on the program's main thread only.
#pragma once

#include <vector>

#include "win/clipboard.h"
#include "win/user.h"

namespace plat::user {

struct ClipEntry {
    UINT format = 0;
    HANDLE data = nullptr;  // NULL: to be rendered (by the owner, or from another format)
    bool made = false;      // offered as made from another format
};

// Who has the clipboard open.
enum class Opener { None, Program, OtherProgram };

struct Clipboard {
    Opener opener = Opener::None;
    HWND openWindow = nullptr;       // the program's opener (NULL: the task itself)
    HWND owner = nullptr;            // NULL: none, or the other program
    bool otherOwns = false;          // the other program emptied it last
    std::vector<ClipEntry> entries;  // in the order set, made formats after them
    bool changed = false;            // emptied or set since it was opened
    HWND viewer = nullptr;           // first of the viewer chain
    int rendering = 0;               // WM_RENDERFORMAT or WM_RENDERALLFORMATS under way
};

Clipboard& TheClipboard();

// The entry of a format, or nullptr.
ClipEntry* FindEntry(Clipboard& c, UINT format);
// The handle of a format for whoever has the clipboard open: rendered by
// the owner or made from its source first when it has none yet.
HANDLE ClipboardData(UINT format);
// Empties it for a new owner (WM_DESTROYCLIPBOARD to the old one first).
void EmptyFor(HWND newOwner, bool otherProgram);
// After a change, once closed: the made formats brought up to date and the
// first viewer told.
void FinishChange();

// ---- clipboard_formats.cpp
// Frees a handle the clipboard held under the format.
void FreeClipboardData(UINT format, HANDLE data);
// Whether the format's handle is a global block of plain bytes (the other
// program reads and writes those).
bool IsByteFormat(UINT format);
// Drops made formats whose source went, adds those the present formats give.
void OfferMadeFormats(Clipboard& c);
// Makes a made format's handle from its source's; NULL when it cannot.
HANDLE MakeFormat(UINT format, Clipboard& c);

// Window destruction: an owner with formats waiting is sent
// WM_RENDERALLFORMATS (before WM_DESTROY); a destroyed window is forgotten.
void RenderBeforeDestroy(HWND window);
void ForgetClipboardWindow(HWND window);
// A fresh clipboard: every handle freed, no messages.
void ResetClipboard();

}  // namespace plat::user
