// The about box's pages (internal to QXTOOLS): its state in the library's
// globals, reset when it opens, and the Info page's lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "win/gdi.h"
#include "win/types.h"

namespace qxtools::splash {

// The page buttons; each names its page.
enum : int {
    kPageInfo = 26101,
    kPageCredits = 26102,
    kPageAbout = 26103,
};
constexpr UINT_PTR kCreditsTimer = 2;
constexpr UINT kCreditsStepMillis = 20;

struct AboutBox {
    HWND dialog = nullptr;
    int page = kPageAbout;
    RECT pageArea{};  // dialog coordinates
    HPALETTE palette = nullptr;
    HFONT small = nullptr, heading = nullptr, bold = nullptr;
    // The credits: a white bitmap as wide as the page area with the lines
    // drawn from the page area's height down, made once; the scroll
    // position (pixels from its top) runs from 0 to creditsEnd.
    HDC creditsDc = nullptr;
    HBITMAP creditsBitmap = nullptr;
    HGDIOBJ creditsOld = nullptr;
    int creditsEnd = 0;
    int position = 0;
};
__attribute__((visibility("default"))) AboutBox& TheAboutBox();

// The text with each "%d" and "%s" replaced by the next value (nothing when
// none is left) and "%%" by "%"; any other "%" stays as it is, so a format
// from a resource never reads a value that is not there.
__attribute__((visibility("default"))) std::string FormatValues(
    std::string_view format, const std::vector<std::string>& values);
// The Info page's lines: a line whose first byte is 1 to 4 is a template
// (1 Windows version, 2 platform, 3 processor, 4 memory) filled with the
// system's values; others stand as they are.
__attribute__((visibility("default"))) std::vector<std::string> InfoLines(std::string_view block);

}  // namespace qxtools::splash
