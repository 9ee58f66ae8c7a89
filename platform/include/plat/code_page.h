// Host-side control of the ANSI code page the layer reports (see
// plat/control.h for what host controls are).
#pragma once

#include "win/types.h"

namespace plat {

// The code page GetACP reports: 1252 by default and after ResetForTest; 932,
// 936, 949 or 950 let a test take a program's double-byte branches. Only the
// report changes: the layer's text stays cp1252. Other values are ignored.
WINBASEAPI void SetAnsiCodePage(UINT codePage);

}  // namespace plat
