// AppMain: the memory reserve, the single-instance rule, the fixed start-up
// sequence, the loop and the shut-down.
#include <cstring>
#include <string>

#include "app/commands/line_width_menu.h"
#include "app/exchange/speller_binding.h"
#include "app/shell/application.h"
#include "app/shell/menu_bar.h"
#include "app/shell/online_help.h"
#include "app/support/app_preferences.h"
#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "shell/steps.h"
#include "toolbox/splash.h"

using shell_steps::Named;
using shell_steps::Step;

namespace {

constexpr SIZE_T kMemoryReserveBytes = 0x7FF0;
constexpr UINT kIdleTimerMillis = 500;

// The arguments of the command line: the program's own name (quoted or not)
// and the blanks after it left out.
const char* ArgumentsOf(const char* line) {
    if (!line) return "";
    const char* p = line;
    if (*p == '"') {
        p = std::strchr(p + 1, '"');
        p = p ? p + 1 : line + std::strlen(line);
    } else {
        while (*p && *p != ' ' && *p != '\t') ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

void FreeMemoryReserve() {
    if (Shell().memoryReserve) GlobalFree(Shell().memoryReserve);
    Shell().memoryReserve = nullptr;
}

void CloseSemaphore() {
    if (Shell().semaphore) CloseHandle(Shell().semaphore);
    Shell().semaphore = nullptr;
}

// A start-up failure: no ShutdownApplication; what the process would let go
// by ending is let go here, so that a run inside a test leaves nothing.
int StartupFailed() {
    FreeMemoryReserve();
    CloseSemaphore();
    return kExitStartupFailed;
}

// Whether another copy runs (or, under Win32s without named semaphores,
// may run). True when this copy goes on starting.
bool FirstCopy(int* exitCode) {
    HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, kFrameClassName);
    const DWORD error = GetLastError();
    const bool otherRuns = error == ERROR_ALREADY_EXISTS;
    if (otherRuns) {
        CloseHandle(semaphore);
        semaphore = nullptr;
    }
    Shell().semaphore = semaphore;
    if (!otherRuns && error != ERROR_CALL_NOT_IMPLEMENTED) return true;
    HWND other = FindWindowA(kFrameClassName, nullptr);
    if (other) {
        SetForegroundWindow(other);
        if (IsIconic(other)) ShowWindow(other, SW_RESTORE);
        SendMessageA(other, kMsgShowModal, 0, 0);
        // Every kind hands the names over through "File Dropped": no two
        // processes share an address space here, so the first copy is told
        // to read the setting (lParam 0), never given a pointer.
        if (Step("HandOverCommandLine", HandOverCommandLine)) {
            if (otherRuns)
                PostMessageA(other, kMsgOpenHandedOver, 0, 0);
            else
                SendMessageA(other, kMsgOpenHandedOver, 0, 0);
        }
        *exitCode = kExitHandedOver;
        return false;
    }
    (void)Step("HandOverCommandLine", HandOverCommandLine);
    if (!otherRuns) return true;
    // The first copy is still starting: it finds the names in "File
    // Dropped" when its start-up ends.
    *exitCode = kExitHandedOver;
    return false;
}

void ShowMainWindows() {
    // The bar the preferences name, laid out before the frame is shown.
    ShowStatusBar(!PrefFlag(kPrefHideStatusHelp));
    LockOrleskScreenOnTop(true);
    ShowWindow(FrameWindow, Shell().showCommand);
    ShowWindow(MdiClientWindow, SW_SHOW);
    LockOrleskScreenOnTop(false);
    UpdateWindow(FrameWindow);
    HideOrleskScreen();
}

void LoadAccelerators() {
    ShellState& s = Shell();
    s.browseAccelerators = LoadAcceleratorsA(ResourceInstance, "BRWSACCELS");
    s.layoutAccelerators = LoadAcceleratorsA(ResourceInstance, "LAYOUTACCELS");
    s.ipAccelerators = LoadAcceleratorsA(ResourceInstance, "IPACCELS");
    s.currentAccelerators = s.browseAccelerators;
}

}  // namespace

int AppMain(HINSTANCE instance, int showCommand) {
    AppInstance = instance;
    Shell().showCommand = showCommand;
    static std::string commandLine;
    commandLine = ArgumentsOf(GetCommandLineA());
    CommandLineText = commandLine.c_str();

    Shell().memoryReserve = GlobalAlloc(GMEM_FIXED, kMemoryReserveBytes);
    int exitCode = kExitHandedOver;
    if (!FirstCopy(&exitCode)) {
        FreeMemoryReserve();
        return exitCode;
    }

    Named("ResetModalState");
    Named("SetModelessDialogHook");
    RecordStackBase();
    if (!Step("LoadResourceLibrary", LoadResourceLibrary)) return StartupFailed();
    if (!Step("InitApplication", InitApplication)) return StartupFailed();
    if (!Step("LoadSpeller", LoadSpeller)) return StartupFailed();
    if (!Step("InitMainWindows", InitMainWindows)) return StartupFailed();
    if (!Step("InitDevices", InitDevices)) return StartupFailed();
    (void)Step("InitManagers", InitManagers);
    (void)Step("FreeMemoryReserve", FreeMemoryReserve);
    (void)Step("InitDocuments", InitDocuments);
    (void)Step("PrepareLineMenuMetrics",
               [] { BuildLineWidthMenuPictures(BarMenu(kLineWidthMenu)); });
    (void)Step("ShowMainWindows", ShowMainWindows);
    (void)Step("OpenStartupDocuments", OpenStartupDocuments);
    (void)Step("SetIdleTimer",
               [] { SetTimer(FrameWindow, kIdleTimer, kIdleTimerMillis, nullptr); });
    (void)Step("LoadAccelerators", LoadAccelerators);
    Shell().deferredMenuAdjust = 1;
    if (!ApplicationFlags().win32s && *CommandLineText)
        PostMessageA(FrameWindow, kMsgOpenHandedOver, 0, 0);

    LogCall("RunMessageLoop");
    exitCode = RunMessageLoop();

    FrameWindow = nullptr;
    (void)Step("ShutdownApplication", ShutdownApplication);
    CloseSemaphore();
    (void)Step("OrleskShutdown", OrleskShutdown);
    return exitCode;
}
