// What painting shares inside the window manager (internal to the platform
// layer): where windows are on the screen, their visible regions, the
// top-level surfaces and the update regions. Callers hold the table lock
// unless a function says otherwise.
#pragma once

#include <functional>
#include <vector>

#include "gdi/region.h"
#include "gdi/surface.h"
#include "user/window_table.h"

namespace plat::user {

// The window's rectangle, or its client area, in screen coordinates.
gdi::Box ScreenBox(const Window& w, bool windowArea);
// The part of the window (or of its client area) that shows, in screen
// coordinates: inside its ancestors' client areas, less the siblings above
// it (itself and each ancestor with WS_CLIPSIBLINGS, or clipSiblings for
// the window itself), less its visible children when clipChildren is set.
// Empty for a hidden window. Top-level windows never clip each other: each
// keeps its own surface.
gdi::Region VisibleRegion(const Window& w, bool windowArea, bool clipChildren, bool clipSiblings);
// The top-level window's pixels, made or resized to its size (the pixels
// both sizes share are kept).
gdi::Surface SurfaceOf(Window& top);

// Marks part of the screen (or all of it) for composing again.
void Damage(const gdi::Box& screen);
void DamageAll();

// Adds to or removes from update regions as RedrawWindow's RDW_ flags say.
// `area` is in w's client coordinates; nullptr: the whole window.
void Redraw(Window* w, const gdi::Region* area, UINT flags);
// Sends WM_PAINT (and, with `eraseOnly`, only WM_NCPAINT and WM_ERASEBKGND)
// to w and, with `children`, to what it holds, where due. Without the lock.
void PaintNow(Window* w, bool children, bool eraseOnly);
// The thread's window WM_PAINT is due for (parents before their children,
// top-level windows in z-order), passing the message filter's window.
HWND WindowToPaint(unsigned thread, HWND filter);

// Where a window was before a placement change, for what the change exposes.
struct Placement {
    bool visible = false;
    gdi::Box window, client;  // screen coordinates
    gdi::Box topLevel;        // its top-level window's, on the screen
    gdi::Region shown;        // its visible region (window area)
    gdi::Region covered;      // what siblings above it cover of it
};
Placement PlacementOf(const Window& w);
// Invalidates what a move, size change, show or hide exposed in the parent
// and in the window, and carries a moved child's pixels along. Without the
// lock. Nothing with SWP_NOREDRAW.
void AfterPlacement(Window* w, const Placement& before, UINT flags);

}  // namespace plat::user
