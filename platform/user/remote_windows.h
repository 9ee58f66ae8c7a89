// Windows of other processes of the machine (internal to the platform
// layer; win/other_processes.h tells the calls' contract).
//
// Each process with a top-level window serves the machine on a local socket
// of the abstract namespace (gone with its process) and publishes where in an
// entry file of the machine's folder, WINDOWS.<pid>, on which it holds a
// flock for its life: an entry nobody holds is a dead process's and is
// removed by the next process that lists the machine. The windows themselves
// are asked of their process when a search runs, so their classes and
// titles are always current.
//
// The public calls that accept another process's window ask
// IsRemoteHandle first (a range of values local windows never reach) and
// hand such a handle to the calls below, which set the last error.
#pragma once

#include "win/types.h"

namespace plat::user {

bool IsRemoteHandle(HWND h);

// The longest SendMessageA waits for another process's answer.
constexpr DWORD kOtherProcessSendMs = 5000;

// Serves this process's windows on the machine of the current C: root (once
// per machine). Called when a top-level window is made.
void PublishWindows();

// The first top-level window of another process whose class (without regard
// to case; NULL any) and title (NULL any) match, after `after` (a remote
// handle; NULL from the first). Processes are searched in the order of their
// ids.
HWND FindRemoteWindow(HWND after, LPCSTR className, LPCSTR title);

BOOL RemoteIsWindow(HWND h);
int RemoteGetClassName(HWND h, LPSTR buffer, int size);
int RemoteGetWindowText(HWND h, LPSTR buffer, int size);
BOOL RemoteIsIconic(HWND h);
BOOL RemoteIsZoomed(HWND h);
BOOL RemoteShowWindow(HWND h, int cmd);
BOOL RemoteSetForegroundWindow(HWND h);
BOOL RemoteBringWindowToTop(HWND h);
BOOL RemotePostMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp);
// FALSE on a failure (the last error set); the answer in *result.
BOOL RemoteSendMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp, DWORD timeoutMs, LRESULT* result);

}  // namespace plat::user
