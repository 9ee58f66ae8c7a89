// The scrap: the Macintosh model of data put and read by four-character
// type, kept on the Windows clipboard. Least form: emptying it and putting
// text, which is put at once in both of its clipboard forms.
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/types.h"
#include "win/types.h"

// The scrap of the process: the window that opens the clipboard and owns
// what is put on it (NULL: the calling task, without a window).
struct ScrapRecord {
    HWND owner;
};

// Results besides noErr and memFullErr (-108): the clipboard could not be
// opened or emptied.
constexpr OSErr kScrapBusy = -100;

// Opens the clipboard, empties it (its owner becomes the scrap's owner)
// and closes it. A null record stands for a scrap without an owner.
QXTOOLS_API OSErr ML_ZeroScrap(const ScrapRecord* scrap = nullptr);
// Puts count bytes of text (Macintosh character set, CR line ends) on the
// clipboard: as "Mac-TEXT" unchanged behind its 32-bit count, and as
// CF_TEXT in the Windows ANSI set with CR LF line ends and a closing zero.
// The clipboard is not emptied first.
QXTOOLS_API OSErr ML_PutScrapTEXT(const ScrapRecord* scrap, int32_t count, const void* text);
