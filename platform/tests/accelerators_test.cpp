// Accelerator tables: loading, copying, and translating keys into commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qxtest/desktop.h"
#include "resources_test.h"
#include "win/errors.h"
#include "win/frames.h"
#include "win/input.h"
#include "win/menus.h"
#include "win/modules.h"

namespace {

using Strings = std::vector<std::string>;
HINSTANCE const kInstance = reinterpret_cast<HINSTANCE>(0x7800);
Strings* logged = nullptr;

LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (logged) {
        if (m == WM_INITMENU) logged->push_back("INITMENU");
        if (m == WM_INITMENUPOPUP)
            logged->push_back("INITMENUPOPUP(" + std::to_string(LOWORD(lp)) + "," +
                              std::to_string(HIWORD(lp)) + ")");
        if (m == WM_COMMAND)
            logged->push_back("COMMAND(" + std::to_string(HIWORD(wp)) + "," +
                              std::to_string(LOWORD(wp)) + ")");
        if (m == WM_SYSCOMMAND) {
            logged->push_back("SYSCOMMAND(" + std::to_string(wp) + ")");
            return 0;
        }
    }
    return DefWindowProcA(w, m, wp, lp);
}

class Accelerators : public qxtest::Desktop {
  protected:
    Strings log;
    HWND frame{};
    HMENU file{};
    HACCEL table{};

    void SetUp() override {
        Desktop::SetUp();
        logged = &log;
        WNDCLASSA wc{};
        if (!GetClassInfoA(kInstance, "QxtAccelOwner", &wc)) {
            wc.lpfnWndProc = Proc;
            wc.hInstance = kInstance;
            wc.lpszClassName = "QxtAccelOwner";
            ASSERT_NE(RegisterClassA(&wc), 0);
        }
        HMENU bar = CreateMenu();
        file = CreatePopupMenu();
        AppendMenuA(file, MF_STRING, 100, "&Open");
        AppendMenuA(file, MF_STRING, 101, "&Save\tCtrl+S");
        AppendMenuA(bar, MF_STRING, 50, "&View");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
        frame = CreateWindowExA(0, "QxtAccelOwner", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                300, 200, nullptr, bar, kInstance, nullptr);
        ACCEL entries[] = {
            {FVIRTKEY | FCONTROL, 'S', 101}, {FVIRTKEY | FALT, VK_F4, SC_CLOSE}, {0, 'x', 300}};
        table = CreateAcceleratorTableA(entries, 3);
        PumpUntilIdle();
        log.clear();
    }
    void TearDown() override {
        logged = nullptr;
        DestroyAcceleratorTable(table);
        Desktop::TearDown();
    }
    // A program's message loop with the table.
    void Loop() {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (TranslateAcceleratorA(frame, table, &m)) continue;
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    void CtrlS() {
        plat::KeyDown(VK_CONTROL);
        Press('S');
        plat::KeyUp(VK_CONTROL);
        Loop();
    }
};

TEST_F(Accelerators, KeysBecomeCommandsAfterTheirMenuIsPrepared) {
    CtrlS();
    EXPECT_EQ(log, (Strings{"INITMENU", "INITMENUPOPUP(1,0)", "COMMAND(1,101)"}));
    // A character entry; the Alt+F4 entry finds its item in the system menu.
    log.clear();
    TypeText("x");
    Loop();
    EXPECT_EQ(log, (Strings{"COMMAND(1,300)"}));
    log.clear();
    plat::KeyDown(VK_MENU);
    Press(VK_F4);
    plat::KeyUp(VK_MENU);
    Loop();
    EXPECT_EQ(log, (Strings{"INITMENU", "INITMENUPOPUP(0,1)", "SYSCOMMAND(61536)"}));
}

TEST_F(Accelerators, NothingForADisabledItemOrAMinimisedWindow) {
    EnableMenuItem(file, 101, MF_GRAYED);
    CtrlS();
    EXPECT_EQ(log, (Strings{"INITMENU", "INITMENUPOPUP(1,0)"}));
    EnableMenuItem(file, 101, MF_ENABLED);
    ShowWindow(frame, SW_MINIMIZE);
    PumpUntilIdle();
    log.clear();
    CtrlS();
    EXPECT_TRUE(log.empty());
}

TEST_F(Accelerators, TablesLoadedAndCopied) {
    HACCEL loaded = LoadAcceleratorsA(GetModuleHandleA(nullptr), "mainaccels");
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(CopyAcceleratorTableA(loaded, nullptr, 0), 4);
    ACCEL entries[4];
    ASSERT_EQ(CopyAcceleratorTableA(loaded, entries, 4), 4);
    EXPECT_EQ(entries[0].fVirt, 0);
    EXPECT_EQ(entries[0].key, 14);  // "^N"
    EXPECT_EQ(entries[0].cmd, IDM_NEW);
    EXPECT_EQ(entries[1].fVirt, FVIRTKEY | FCONTROL);
    EXPECT_EQ(entries[1].key, 'O');
    EXPECT_EQ(entries[3].fVirt, FVIRTKEY | FSHIFT | FNOINVERT);
    EXPECT_EQ(entries[3].key, VK_DELETE);
    EXPECT_EQ(CopyAcceleratorTableA(loaded, entries, 2), 2);
    EXPECT_TRUE(DestroyAcceleratorTable(loaded));
    EXPECT_FALSE(DestroyAcceleratorTable(loaded));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ACCEL_HANDLE));
    EXPECT_EQ(CreateAcceleratorTableA(entries, 0), nullptr);
}

}  // namespace
