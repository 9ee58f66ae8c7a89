// Message hooks: the message-filter chain that the system's own modal loops
// (menus, dialogs, scroll-bar tracking, moving and sizing) pass every message
// through before acting on it.
//
// A hook procedure gets (code, 0, MSG*); a TRUE answer swallows the message
// (the loop skips it). Hooks installed later are called first; each passes
// on with CallNextHookEx. The chain is walked from a copy taken when the
// message arrives, so a procedure may unhook itself or any other hook.
//
// Thread: the program's main thread only.
#pragma once

#include "win/messages.h"

QX_DECLARE_HANDLE(HHOOK);

typedef LRESULT(CALLBACK* HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);

#define WH_MSGFILTER (-1)

// The codes the loops pass (the hook's first argument).
#define MSGF_DIALOGBOX 0
#define MSGF_MESSAGEBOX 1
#define MSGF_MENU 2
#define MSGF_SCROLLBAR 5
#define MSGF_NEXTWINDOW 6
#define MSGF_SIZE 4  // the moving and sizing loop
#define MSGF_USER 4096

extern "C" {

// WH_MSGFILTER only (for the calling thread whatever dwThreadId says); NULL
// with ERROR_INVALID_HOOK_FILTER for any other kind and
// ERROR_INVALID_FILTER_PROC for no procedure.
WINBASEAPI HHOOK WINAPI SetWindowsHookExA(int idHook, HOOKPROC lpfn, HINSTANCE hmod,
                                          DWORD dwThreadId);
// FALSE with ERROR_INVALID_HOOK_HANDLE for a hook not installed.
WINBASEAPI BOOL WINAPI UnhookWindowsHookEx(HHOOK hhk);
// Calls the next hook in the chain after hhk (as it was when the message
// arrived, less those unhooked since); 0 when there is none.
WINBASEAPI LRESULT WINAPI CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam);
// Passes a message through the WH_MSGFILTER chain with a MSGF_ code: TRUE
// when a hook swallowed it.
WINBASEAPI BOOL WINAPI CallMsgFilterA(LPMSG lpMsg, int nCode);

}  // extern "C"
