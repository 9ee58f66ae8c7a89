// The private messages qxmachine_peer's frame answers (machine_peer.cpp),
// shared with the tests that send them.
#pragma once

#include "win/types.h"

namespace qxtest {

constexpr UINT kLogged = 0x5F4;       // posted: logged as "posted <wParam> <lParam>"
constexpr UINT kHang = 0x5F5;         // stops answering for 60 seconds
constexpr UINT kPostCount = 0x5F6;    // the number of kLogged taken so far
constexpr UINT kAnswer = 0x5F7;       // answers wParam * 1000 + lParam
constexpr UINT kIsActive = 0x5F8;     // 1 when the frame is the active window
constexpr UINT kReportPosts = 0x5F9;  // posted: writes "posts <count>"

}  // namespace qxtest
