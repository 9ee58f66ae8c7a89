// GetSystemMetrics: Windows NT 4.0's values at 96 dpi, standard scheme, each
// overridable by the host; the screen's size comes from the screen settings.
#include <algorithm>
#include <iterator>

#include "plat/ui.h"
#include "plat/ui_input.h"
#include "user/input_state.h"
#include "user/ui_state.h"
#include "user/window_table.h"
#include "win/metrics.h"

namespace plat::user {
namespace {

// One table entry: an SM_ index and the value reported for it when the host has set no override.
struct Metric {
    int index;
    int value;
};

// Searched from the front by Stored, so order matters only if an index appears twice, when the
// first entry wins. The screen's size and the metrics GetSystemMetrics computes are not listed
// here.
constexpr Metric kMetrics[] = {
    {SM_CXVSCROLL, 16},     {SM_CYHSCROLL, 16},
    {SM_CYCAPTION, 19},     {SM_CXBORDER, 1},
    {SM_CYBORDER, 1},       {SM_CXDLGFRAME, 3},
    {SM_CYDLGFRAME, 3},     {SM_CYVTHUMB, 16},
    {SM_CXHTHUMB, 16},      {SM_CXICON, 32},
    {SM_CYICON, 32},        {SM_CXCURSOR, 32},
    {SM_CYCURSOR, 32},      {SM_CYMENU, 19},
    {SM_MOUSEPRESENT, 1},   {SM_CYVSCROLL, 16},
    {SM_CXHSCROLL, 16},     {SM_CXMIN, 112},
    {SM_CYMIN, 27},         {SM_CXSIZE, 18},
    {SM_CYSIZE, 18},        {SM_CXFRAME, 4},
    {SM_CYFRAME, 4},        {SM_CXMINTRACK, 112},
    {SM_CYMINTRACK, 27},    {SM_CXDOUBLECLK, 4},
    {SM_CYDOUBLECLK, 4},    {SM_CXICONSPACING, 75},
    {SM_CYICONSPACING, 75}, {SM_CMOUSEBUTTONS, 2},
    {SM_CXEDGE, 2},         {SM_CYEDGE, 2},
    {SM_CXMINSPACING, 160}, {SM_CYMINSPACING, 24},
    {SM_CXSMICON, 16},      {SM_CYSMICON, 16},
    {SM_CYSMCAPTION, 15},   {SM_CXSMSIZE, 12},
    {SM_CYSMSIZE, 14},      {SM_CXMENUSIZE, 18},
    {SM_CYMENUSIZE, 18},    {SM_ARRANGE, 8},
    {SM_CXMINIMIZED, 160},  {SM_CYMINIMIZED, 24},
    {SM_NETWORK, 3},        {SM_CXDRAG, 2},
    {SM_CYDRAG, 2},         {SM_CXMENUCHECK, 13},
    {SM_CYMENUCHECK, 13},   {SM_MOUSEWHEELPRESENT, 1},
};

// Looks in the host's overrides first, then the screen settings, then kMetrics. An override of 0
// counts as set, because presence in the map decides and not the value.
int Stored(int index) {
    {
        // Held only for the map lookup; the inner block releases this hold before the screen
        // settings are read.
        Lock lock(TheTable().mu);
        const auto& overrides = Ui().metricOverrides;
        if (auto it = overrides.find(index); it != overrides.end()) return it->second;
    }
    if (index == SM_CXSCREEN) return GetScreenSettings().width;
    if (index == SM_CYSCREEN) return GetScreenSettings().height;
    auto it = std::find_if(std::begin(kMetrics), std::end(kMetrics),
                           [&](const Metric& m) { return m.index == index; });
    // An index found nowhere yields 0, with no error set.
    return it == std::end(kMetrics) ? 0 : it->value;
}

}  // namespace
}  // namespace plat::user

namespace plat {

// An override also reaches the metrics derived from it: SM_CXFRAME set to 5 makes SM_CXMAXIMIZED
// the screen width plus 10.
void SetSystemMetric(int index, int value) {
    user::Lock lock(user::TheTable().mu);
    user::Ui().metricOverrides[index] = value;
}

}  // namespace plat

extern "C" int WINAPI GetSystemMetrics(int nIndex) {
    using plat::user::Stored;
    // Sizes that follow the screen (and a maximized window's frame).
    const int frameX = 2 * Stored(SM_CXFRAME), frameY = 2 * Stored(SM_CYFRAME);
    // On an 800 by 600 screen without overrides, the frame adds 2 * 4 = 8, so a maximized window
    // is 808 by 608, and SM_CYFULLSCREEN is 600 - 19 = 581.
    switch (nIndex) {
        case SM_SWAPBUTTON:
            return plat::MouseButtonsSwapped() ? 1 : 0;
        case SM_CXFULLSCREEN:
            return Stored(SM_CXSCREEN);
        case SM_CYFULLSCREEN:
            return Stored(SM_CYSCREEN) - Stored(SM_CYCAPTION);
        case SM_CXMAXTRACK:
        case SM_CXMAXIMIZED:
            return Stored(SM_CXSCREEN) + frameX;
        case SM_CYMAXTRACK:
        case SM_CYMAXIMIZED:
            return Stored(SM_CYSCREEN) + frameY;
        default:
            return Stored(nIndex);
    }
}
