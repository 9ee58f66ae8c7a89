// The clipboard: data in numbered formats, owned by the window that last
// emptied it, with delayed rendering and the chain of clipboard viewers.
//
// The clipboard holds one handle per format, in the order the formats were
// set. It takes every handle it is given and frees it when it is emptied or
// the format is set again: global blocks with GlobalFree, CF_BITMAP,
// CF_PALETTE and the CF_GDIOBJFIRST..CF_GDIOBJLAST formats with DeleteObject;
// CF_PRIVATEFIRST..CF_PRIVATELAST handles are the owner's to free (on
// WM_DESTROYCLIPBOARD). A CF_METAFILEPICT block is freed as a global block;
// its metafile stays the owner's.
//
// A NULL handle announces delayed rendering: whoever asks for the format
// makes GetClipboardData send WM_RENDERFORMAT (wParam: the format) to the
// owner, which answers with SetClipboardData without opening the clipboard.
// An owner that does not answer, or cannot be sent to (another thread), gives
// NULL at once. An owner destroyed while formats wait for rendering gets
// WM_RENDERALLFORMATS first (it opens the clipboard and sets them); what it
// leaves unrendered is dropped.
//
// Formats made from others when asked for, as Windows NT makes them: CF_TEXT
// and CF_OEMTEXT from each other, CF_BITMAP from CF_DIB and CF_DIB from
// CF_BITMAP, CF_PALETTE from a CF_DIB holding a colour table; they are
// offered after the formats set, once the clipboard is closed, and read only
// as far as their source block reaches.
//
// Another program on the desktop uses the same clipboard through the host
// (plat/ui.h). Failures set the thread's last error (win/errors.h).
//
// Thread: the program's main thread only.
#pragma once

#include "win/gdi.h"
#include "win/types.h"

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_PENDATA 10
#define CF_RIFF 11
#define CF_WAVE 12
#define CF_UNICODETEXT 13
#define CF_ENHMETAFILE 14
#define CF_HDROP 15
#define CF_LOCALE 16
#define CF_OWNERDISPLAY 0x0080
#define CF_DSPTEXT 0x0081
#define CF_DSPBITMAP 0x0082
#define CF_DSPMETAFILEPICT 0x0083
#define CF_PRIVATEFIRST 0x0200
#define CF_PRIVATELAST 0x02FF
#define CF_GDIOBJFIRST 0x0300
#define CF_GDIOBJLAST 0x03FF

#define WM_RENDERFORMAT 0x0305
#define WM_RENDERALLFORMATS 0x0306
#define WM_DESTROYCLIPBOARD 0x0307
#define WM_DRAWCLIPBOARD 0x0308
#define WM_CHANGECBCHAIN 0x030D

#ifndef ERROR_CLIPBOARD_NOT_OPEN
#define ERROR_CLIPBOARD_NOT_OPEN 1418L
#endif

extern "C" {

// Opens the clipboard for the window (or NULL: for the calling task, with no
// window); FALSE with ERROR_ACCESS_DENIED while another window or program
// has it open. The same window opening it again succeeds.
WINBASEAPI BOOL WINAPI OpenClipboard(HWND hWndNewOwner);
// Closes it; when it was emptied or given data meanwhile, the first viewer
// gets WM_DRAWCLIPBOARD. FALSE with ERROR_CLIPBOARD_NOT_OPEN.
WINBASEAPI BOOL WINAPI CloseClipboard(void);
// Sends WM_DESTROYCLIPBOARD to the owner, frees every handle and makes the
// window that opened it the owner (NULL when opened without one). FALSE with
// ERROR_CLIPBOARD_NOT_OPEN.
WINBASEAPI BOOL WINAPI EmptyClipboard(void);
// Puts the handle (NULL: announces delayed rendering, which needs an owner)
// under the format, replacing and freeing what it held. Needs the clipboard
// open, or a WM_RENDERFORMAT or WM_RENDERALLFORMATS under way. The handle,
// or NULL with ERROR_CLIPBOARD_NOT_OPEN / ERROR_INVALID_PARAMETER.
WINBASEAPI HANDLE WINAPI SetClipboardData(UINT uFormat, HANDLE hMem);
// The clipboard's handle for the format (the caller must not free it),
// rendered first when delayed or made from another format. NULL with
// ERROR_CLIPBOARD_NOT_OPEN, or when the format is absent or not rendered.
WINBASEAPI HANDLE WINAPI GetClipboardData(UINT uFormat);
// Whether the format is offered (set, announced, or made from another).
WINBASEAPI BOOL WINAPI IsClipboardFormatAvailable(UINT format);
// The format after `format` (0: the first) in the order offered; 0 at the
// end, or with ERROR_CLIPBOARD_NOT_OPEN.
WINBASEAPI UINT WINAPI EnumClipboardFormats(UINT format);
WINBASEAPI int WINAPI CountClipboardFormats(void);
// 0xC000..0xFFFF: the same number as RegisterWindowMessageA gives the name.
WINBASEAPI UINT WINAPI RegisterClipboardFormatA(LPCSTR lpszFormat);
// The registered name of the format, cut to cchMaxCount - 1 characters; its
// length, or 0 for a format that has no registered name.
WINBASEAPI int WINAPI GetClipboardFormatNameA(UINT format, LPSTR lpszFormatName, int cchMaxCount);
// The owner window; NULL when none, or when another program owns it.
WINBASEAPI HWND WINAPI GetClipboardOwner(void);
// The window that has the clipboard open; NULL when none has.
WINBASEAPI HWND WINAPI GetOpenClipboardWindow(void);

// The viewer chain: each viewer passes WM_DRAWCLIPBOARD on to the window
// SetClipboardViewer returned to it. SetClipboardViewer makes the window the
// first viewer, sends it WM_DRAWCLIPBOARD and returns the previous first
// viewer. ChangeClipboardChain sends WM_CHANGECBCHAIN (wParam: the window
// removed, lParam: its next) to the first viewer, having made hWndNext the
// first when the removed window was; the first viewer's answer.
WINBASEAPI HWND WINAPI SetClipboardViewer(HWND hWndNewViewer);
WINBASEAPI BOOL WINAPI ChangeClipboardChain(HWND hWndRemove, HWND hWndNewNext);
WINBASEAPI HWND WINAPI GetClipboardViewer(void);

}  // extern "C"
