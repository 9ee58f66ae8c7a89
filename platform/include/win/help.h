// The help viewer's call. No viewer is started here: every request is
// recorded for the host (plat/ui_input.h, TakeHelpRequests) and named on the
// debug output, so that tests and users see what the program asked for. A
// help file that does not exist is not an error: the viewer would report it
// to the user itself.
//
// Thread: the program's main thread only.
#pragma once

#include "win/types.h"

#define HELP_CONTEXT 0x0001L     // dwData: the topic's context number
#define HELP_QUIT 0x0002L        // the viewer closes (dwData 0)
#define HELP_CONTENTS 0x0003L    // the contents topic (dwData 0)
#define HELP_PARTIALKEY 0x0105L  // dwData: the keyword to look up (LPCSTR), "" the index
#define HELP_FINDER 0x000BL      // the topics dialog (dwData 0)

extern "C" {

// TRUE once recorded; FALSE with ERROR_INVALID_PARAMETER for a command other
// than the five above or a null file name (except for HELP_QUIT, which
// closes every file's viewer).
WINBASEAPI BOOL WINAPI WinHelpA(HWND hWndMain, LPCSTR lpszHelp, UINT uCommand, ULONG_PTR dwData);

}  // extern "C"
