// WinHelpA: the requests kept for the host and named on the debug output.
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/resets.h"
#include "plat/ui_input.h"
#include "win/debug.h"
#include "win/errors.h"
#include "win/help.h"

namespace {

// Answers a WinHelpA call by recording it rather than by opening a help viewer. An accepted
// request is written as one line to the debug output and appended to this list. TakeHelpRequests
// hands the collected requests to its caller and leaves the list empty; the reset registered for
// the Windows stage drops them instead.
std::vector<plat::HelpRequest> g_requests;

const plat::ResetRegistration kHelpReset{plat::ResetStage::Windows, [] { g_requests.clear(); }};

const char* CommandName(UINT command) {
    switch (command) {
        case HELP_CONTEXT:
            return "HELP_CONTEXT";
        case HELP_QUIT:
            return "HELP_QUIT";
        case HELP_CONTENTS:
            return "HELP_CONTENTS";
        case HELP_PARTIALKEY:
            return "HELP_PARTIALKEY";
        case HELP_FINDER:
            return "HELP_FINDER";
        default:
            return nullptr;
    }
}

}  // namespace

namespace plat {

std::vector<HelpRequest> TakeHelpRequests() {
    std::vector<HelpRequest> taken;
    taken.swap(g_requests);
    return taken;
}

}  // namespace plat

extern "C" BOOL WINAPI WinHelpA(HWND hWndMain, LPCSTR lpszHelp, UINT uCommand, ULONG_PTR dwData) {
    const char* name = CommandName(uCommand);
    // HELP_QUIT is the one command accepted without a help file.
    if (!name || (!lpszHelp && uCommand != HELP_QUIT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    plat::HelpRequest request{hWndMain, lpszHelp ? lpszHelp : "", uCommand, dwData, {}};
    if (uCommand == HELP_PARTIALKEY) {
        // Here dwData points to the keyword. It is copied and the number zeroed, so the kept
        // request holds no pointer into the caller's memory.
        request.text = dwData ? reinterpret_cast<const char*>(dwData) : "";
        request.data = 0;
    }
    char line[64];
    std::snprintf(line, sizeof line, "WinHelpA: %s 0x%04lX ", name,
                  static_cast<unsigned long>(request.data));
    OutputDebugStringA(
        (line + request.file + (request.text.empty() ? "" : " \"" + request.text + "\"") + "\r\n")
            .c_str());
    g_requests.push_back(std::move(request));
    return TRUE;
}
