// Window messages and the thread's message queue.
//
// Every thread that creates a window or calls a queue function has its own
// queue. PostMessageA and PostThreadMessageA may be called from any thread and
// wake a thread waiting in GetMessageA or WaitMessage; SendMessageA calls the
// procedure directly and works only within the window's thread. The queue
// hands messages out in this order: posted messages, input (keyboard and
// mouse, in the order they came), WM_QUIT, WM_TIMER (made when a timer is due,
// at most one pending per timer). Retrieving a key or mouse message updates
// the thread's key state (GetKeyState).
//
// Thread: PostMessageA, PostThreadMessageA and GetCurrentThreadId from any
// thread; the rest from the thread whose queue or windows they concern (the
// program's main thread).
#pragma once

#include "win/types.h"
#include "win/user.h"

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;  // GetTickCount when queued
    POINT pt;    // cursor position (screen) when queued
};
typedef MSG* LPMSG;

typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
// The user asked for a shortcut menu (the right button released, wParam the
// window clicked, lParam the screen point; -1 from the keyboard).
#define WM_CONTEXTMENU 0x007B
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCACTIVATE 0x0086
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1

#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_KEYLAST 0x0108
#define WM_COMMAND 0x0111  // wParam: MAKELONG(id, 0 menu / 1 accelerator / notification)
#define WM_TIMER 0x0113

#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSELAST 0x020A
#define WM_PARENTNOTIFY 0x0210
#define WM_CAPTURECHANGED 0x0215
// Palette displays: a window about to be activated may realise its palette
// (WM_QUERYNEWPALETTE, TRUE when it did); every top-level window hears that
// a realisation changed the system palette (WM_PALETTECHANGED, wParam the
// window that realised).
#define WM_QUERYNEWPALETTE 0x030F
#define WM_PALETTECHANGED 0x0311
#define WM_USER 0x0400

#define WHEEL_DELTA 120

// WM_ACTIVATE
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_MOUSEACTIVATE answers
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4

// WM_SIZE kinds
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// WM_NCHITTEST answers
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2

// Mouse message wParam flags
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// GetQueueStatus kinds
#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY)
#define QS_ALLINPUT (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_SENDMESSAGE)

extern "C" {

// The first message, in queue order, whose window is hWnd (any when NULL;
// (HWND)-1 only thread messages) and whose number lies in
// wMsgFilterMin..wMsgFilterMax (both 0: any). PM_REMOVE takes it out.
// FALSE when none waits; never waits itself.
WINBASEAPI BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                                    UINT wRemoveMsg);
// As PeekMessageA with PM_REMOVE, waiting until a message matches: for a
// post, input or the next due timer; but under the test clock the thread of
// the windows asks the host's idle hook instead (plat/ui_input.h). 0 for
// WM_QUIT, -1 for a window handle that is no window.
WINBASEAPI BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
// Waits as GetMessageA does until a message is waiting.
WINBASEAPI BOOL WINAPI WaitMessage(void);
// Waits until a message of the wake mask's kinds (QS_) arrives that the
// thread has not looked at (since its last GetMessageA, PeekMessageA,
// GetQueueStatus or this wait's return), a timer falls due (QS_TIMER), or
// dwMilliseconds pass (INFINITE: no limit): WAIT_OBJECT_0 + nCount for a
// message, WAIT_TIMEOUT for the time. Sent messages of other processes run
// meanwhile. Only the message wait is kept: nCount must be 0 (WAIT_FAILED
// with ERROR_INVALID_PARAMETER else). Under the test clock the time waited
// is the machine's and the clock does not move; posts from other threads
// and the sockets' due events end the wait.
WINBASEAPI DWORD WINAPI MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles,
                                                  BOOL fWaitAll, DWORD dwMilliseconds,
                                                  DWORD dwWakeMask);

// Thread-safe. FALSE with ERROR_INVALID_WINDOW_HANDLE for no window; a NULL
// window posts to the calling thread. PostThreadMessageA: FALSE with
// ERROR_INVALID_PARAMETER for a thread without a queue.
WINBASEAPI BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
WINBASEAPI BOOL WINAPI PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
WINBASEAPI void WINAPI PostQuitMessage(int nExitCode);

// Calls the window's procedure directly (nested to any depth). 0 for a
// window destroyed meanwhile; 0 with ERROR_ACCESS_DENIED (and a debug report)
// from another thread than the window's: such a send could wait on a thread
// that waits for the sender; PostMessageA is the way across threads.
WINBASEAPI LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
WINBASEAPI LRESULT WINAPI CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam,
                                          LPARAM lParam);
// Calls the procedure of the message's window; a WM_TIMER whose lParam is a
// timer procedure calls that procedure instead.
WINBASEAPI LRESULT WINAPI DispatchMessageA(const MSG* lpMsg);
// Posts WM_CHAR / WM_SYSCHAR for a key-down that makes a character (a US
// keyboard, the key state of the messages retrieved so far). TRUE for a key
// message, whether or not it made a character.
WINBASEAPI BOOL WINAPI TranslateMessage(const MSG* lpMsg);

WINBASEAPI LONG WINAPI GetMessageTime(void);
WINBASEAPI DWORD WINAPI GetMessagePos(void);  // MAKELONG(x, y), screen
// High word: the kinds waiting; low word: kinds that arrived since the last
// GetQueueStatus, GetMessageA or PeekMessageA. Both masked by flags.
WINBASEAPI DWORD WINAPI GetQueueStatus(UINT flags);
// Whether the procedure handles a message sent from another thread: never
// here (such sends fail).
WINBASEAPI BOOL WINAPI InSendMessage(void);
// 0xC000..0xFFFF, the same for the same name whatever its case.
WINBASEAPI UINT WINAPI RegisterWindowMessageA(LPCSTR lpString);

// Window timers (hWnd, nIDEvent) restart when set again; a timer without a
// window gets a new id. Elapse in milliseconds of GetTickCount.
WINBASEAPI UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse,
                                    TIMERPROC lpTimerFunc);
WINBASEAPI BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent);

}  // extern "C"
