// The start-up splash screen and the about box.
//
// The splash screen is a modeless, borderless dialog (dialog 128 of the
// resource library) with the product's pictures, its text, the user's name
// and company, and a progress line that start-up code and the font preview
// cache write into while the program starts. At most one exists; it lives
// from ShowOrleskScreen to HideOrleskScreen.
//
// The about box (dialog 129) is modal, with three pages: About, Info (the
// system's version, platform, processor and memory) and Credits (a list
// scrolled by a 20 ms timer, held while a mouse button is down).
//
// Both dialogs are centred on the screen and draw their pictures (SBITMAP
// 301-303, or 311-313 on displays of 16 colours or fewer) unscaled on
// white; on palette displays through the library's "CLUT256" palette.
// Pictures and texts are read from the resource library through checked
// readers: a damaged resource draws nothing rather than reading past it.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/types.h"
#include "win/types.h"

// ---- Splash screen --------------------------------------------------------------
// Creates the splash screen (no owner) and shows it; 0. Nothing when one is
// shown already or the dialog cannot be made.
QXTOOLS_API int32_t ShowOrleskScreen(void);
// Writes the text (length-prefixed, Macintosh character set) into the
// progress line, replacing what it showed; the line keeps it when the
// screen is repainted. Nothing when no splash screen is shown.
QXTOOLS_API void OrleskSplashMessage(ConstStr255Param text);
// Places the splash screen topmost (onTop true) or at the top of the
// ordinary windows, without moving, sizing or redrawing it.
QXTOOLS_API void LockOrleskScreenOnTop(Boolean onTop);
// Destroys the splash screen; nothing when none is shown.
QXTOOLS_API void HideOrleskScreen(void);
// Shut-down hook of this area; it keeps nothing that needs it.
QXTOOLS_API void OrleskShutdown(void);

// ---- User and about box -----------------------------------------------------------
// The user's name: the first zero-terminated string of the program's user
// record (RCDATA 6 of the program's module: name, then company), else
// string 2040 ("Unknown") of the resource library when there is no record
// or its name is empty. Written length-prefixed (Macintosh character set,
// at most 255 characters) into name; returns its length.
QXTOOLS_API int16_t GetOrleskUserName(StringPtr name);
// Runs the about box, owned by the active window, on its About page;
// 0 when closed, -1 when the dialog cannot be made. The argument is not read.
QXTOOLS_API INT_PTR OrleskAboutBox(int32_t unused);
