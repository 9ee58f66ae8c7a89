// What every top-level window hears of the system: a section of its
// settings changed (lParam the section's name, or NULL for any), the
// installed fonts changed, memory runs low.
#pragma once

#define WM_WININICHANGE 0x001A
#define WM_FONTCHANGE 0x001D
#define WM_COMPACTING 0x0041
