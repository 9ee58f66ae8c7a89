// The scrap: the Macintosh model of data put and read by four-character
// type, kept on the Windows clipboard. The scrap maps types to clipboard
// formats both ways, converts text between the two character sets and
// line-end conventions, keeps its place in the clipboard-viewer chain, and
// renders text, PICT pictures, recorded pictures and sounds lazily: they
// are announced without data and rendered in every offered format only
// when another program asks or the owner goes away. The owner window's
// procedure routes WM_RENDERFORMAT, WM_RENDERALLFORMATS,
// WM_DESTROYCLIPBOARD, WM_DRAWCLIPBOARD and WM_CHANGECBCHAIN to the *Msg
// calls.
//
// Thread: the program's main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolbox/types.h"
#include "win/types.h"
#include "win/windows.h"

// What ML_InfoScrap hands out. Only the count changes (one more at every
// WM_DRAWCLIPBOARD); the other fields keep their first values.
struct ScrapInfo {
    int32_t size;         // 512
    int32_t handle;       // 0
    int16_t count;        // 0 at start
    int16_t state;        // 0
    const uint8_t* name;  // the record's name
};

// The scrap of the process, made by ML_InitWinScrap for the window that
// opens the clipboard and receives its messages. Written by the scrap
// calls only.
struct ScrapRecord {
    HWND owner;
    HPALETTE palette;  // may be null; the picture conversions realise it
    HWND nextViewer;   // in the clipboard-viewer chain
    ScrapInfo info;
    uint8_t name[13];  // length-prefixed "DEFAULT.CLP" and a zero byte
};

// A four-character type: the 32-bit value whose four bytes, in memory
// order, are the characters.
constexpr OSType ScrapType(const char (&s)[5]) {
    return OSType(uint8_t(s[0])) | OSType(uint8_t(s[1])) << 8 | OSType(uint8_t(s[2])) << 16 |
           OSType(uint8_t(s[3])) << 24;
}

// Results besides noErr and memFullErr (-108).
constexpr OSErr kScrapBusy = -100;    // the clipboard could not be opened or emptied
constexpr OSErr kScrapNoType = -102;  // the type is not on the clipboard

// ---- The record -----------------------------------------------------------------
// Makes the record (*scrap null when memory is short, memFullErr), joins the
// viewer chain with the owner and registers the scrap's seven formats (also
// when the record cannot be made).
QXTOOLS_API OSErr ML_InitWinScrap(ScrapRecord** scrap, HWND owner, HPALETTE palette);
// Leaves the viewer chain and frees the record.
QXTOOLS_API void ML_StopWinScrap(ScrapRecord* scrap);
QXTOOLS_API ScrapInfo* ML_InfoScrap(ScrapRecord* scrap);
QXTOOLS_API OSErr ML_LoadScrap(ScrapRecord* scrap);
QXTOOLS_API OSErr ML_UnloadScrap(ScrapRecord* scrap);

// ---- Putting and getting ---------------------------------------------------------
// Opens the clipboard, empties it (the owner becomes its owner; a null
// record: the calling task) and closes it.
QXTOOLS_API OSErr ML_ZeroScrap(const ScrapRecord* scrap = nullptr);
// A copy of count bytes under the type's format, behind a 32-bit count for
// length-prefixed formats. The clipboard is not emptied here.
QXTOOLS_API OSErr ML_PutScrap(const ScrapRecord* scrap, int32_t count, OSType type,
                              const void* data);
// The size of the type's data (>= 0) or kScrapBusy, kScrapNoType, memFullErr.
// With a handle the data is copied into it (never a partial copy). *offset
// is 16 for every format offered before it. Bitmaps come as two handles
// (bitmap, palette or null) that stay the clipboard's; a METAFILEPICT is
// copied, its metafile staying the clipboard's; CF_TEXT asked for as text
// comes converted to the Macintosh set and CR line ends.
QXTOOLS_API int32_t ML_GetScrap(const ScrapRecord* scrap, Handle handle, OSType type,
                                int32_t* offset);
// Whether the type's format is offered ("TEXT" also as CF_TEXT).
QXTOOLS_API Boolean ML_TestScrap(const ScrapRecord* scrap, OSType type);

// ---- Delayed rendering -----------------------------------------------------------
// Each keeps a copy as the pending data of its kind (replacing the last) and
// announces its formats: text as "Mac-TEXT" and CF_TEXT; a PICT as
// "Mac-PICT", CF_METAFILEPICT and CF_BITMAP; a recorded picture (metafile
// copied; memFullErr when that fails) as CF_METAFILEPICT and CF_BITMAP; a
// sound as CF_WAVE. Without an owner window nothing could render later, so
// every format is put at once. The clipboard is not emptied here.
QXTOOLS_API OSErr ML_PutScrapTEXT(const ScrapRecord* scrap, int32_t count, const void* text);
QXTOOLS_API OSErr ML_PutScrapPICT(const ScrapRecord* scrap, Handle pict);
QXTOOLS_API OSErr ML_PutScrapPicMeta(const ScrapRecord* scrap, Handle picture);
QXTOOLS_API OSErr ML_PutScrapSnd(const ScrapRecord* scrap, Handle sound);

// ---- The owner's clipboard messages ------------------------------------------------
// WM_RENDERFORMAT: the format rendered from its pending data.
QXTOOLS_API OSErr ML_RenderMsg(const ScrapRecord* scrap, UINT format, LPARAM ignored);
// WM_RENDERALLFORMATS: every announced format not rendered yet, then as
// WM_DESTROYCLIPBOARD.
QXTOOLS_API OSErr ML_RenderAllMsg(const ScrapRecord* scrap, WPARAM ignored, LPARAM ignored2);
// WM_DESTROYCLIPBOARD: the pending data is dropped.
QXTOOLS_API void ML_DestroyClipMsg(const ScrapRecord* scrap);
// WM_DRAWCLIPBOARD: passed on along the chain; the new count.
QXTOOLS_API int16_t ML_DrawClipMsg(ScrapRecord* scrap, WPARAM wParam, LPARAM lParam);
// WM_CHANGECBCHAIN: the chain mended or the message passed on.
QXTOOLS_API void ML_ChangeChainMsg(ScrapRecord* scrap, HWND removed, HWND next);
// The owner's window procedure's share: the five messages above go to their
// calls (nothing for a null record). True when the message was one of them
// (the procedure answers 0).
QXTOOLS_API Boolean ScrapOwnerMessage(ScrapRecord* scrap, UINT message, WPARAM wParam,
                                      LPARAM lParam);

// ---- Types and text ----------------------------------------------------------------
// The type's clipboard format ("Mac-" and the type's bytes registered for
// types outside the table) and whether its blocks carry a 32-bit count.
QXTOOLS_API UINT ML_MapMacToWinType(OSType type, Boolean* lengthPrefixed);
// The format's type (0 when it has none) and the flag.
QXTOOLS_API void ML_MapWinToMacType(UINT format, OSType* type, Boolean* lengthPrefixed);
// In place: Windows text up to its first zero becomes Macintosh text (CR LF
// to CR, no closing zero); Macintosh text becomes Windows text (CR to CR
// LF, a closing zero). memFullErr when the handle cannot grow.
QXTOOLS_API OSErr ML_WinToMacText(const ScrapRecord* scrap, Handle text);
QXTOOLS_API OSErr ML_MacToWinText(const ScrapRecord* scrap, Handle text);
