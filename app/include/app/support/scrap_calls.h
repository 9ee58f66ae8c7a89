// The clipboard glue: the toolbox's scrap calls on the program's scrap
// record AppScrap (toolbox_context.h), made at start-up for the frame
// window (in tests a hidden window of the fixture).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/toolbox_context.h"
#include "toolbox/picture_conversions.h"
#include "toolbox/scrap.h"

// Start-up: AppScrap made for the owner window.
OSErr InitScrap(HWND owner, HPALETTE palette);
// Shut-down: AppScrap freed.
void StopScrap();
int32_t GetScrap(Handle handle, OSType type, int32_t* offset);
bool TestScrap(OSType type);
// Empties the clipboard.
OSErr ZeroScrap();
OSErr PutScrap(int32_t count, OSType type, const void* data);
OSErr PutScrapTEXT(int32_t count, const void* text);
OSErr PutScrapPICT(Handle pict);
OSErr PutScrapPicMeta(Handle picture);
OSErr PutScrapSnd(Handle sound);

// The frame window's clipboard messages.
int16_t ScrapDrawClipboard(WPARAM wParam, LPARAM lParam);
OSErr ScrapRenderFormat(UINT format);
OSErr ScrapRenderAll();
void ScrapChangeChain(HWND removed, HWND next);
void ScrapDestroyClipboard();

// Picture and text conversions on the scrap owner's context; the
// arguments after the scrap record are the toolbox call's.
template <class... A>
OSErr DIBToPict(A... a) {
    return ML_DIBToPict(AppScrap, a...);
}
template <class... A>
OSErr MetaToPict(A... a) {
    return ML_MetaToPict(AppScrap, a...);
}
template <class... A>
OSErr MetaFlatToMeta(A... a) {
    return ML_MetaFlatToMeta(AppScrap, a...);
}
template <class... A>
OSErr MetaToBitmap(A... a) {
    return ML_MetaToBitmap(AppScrap, a...);
}
template <class... A>
OSErr MetaToFlatMeta(A... a) {
    return ML_MetaToMetaFlat(AppScrap, a...);
}
template <class... A>
OSErr MetaToPicMeta(A... a) {
    return ML_MetaToPicMeta(AppScrap, a...);
}
template <class... A>
OSErr BitmapToPict(A... a) {
    return ML_BitmapToPict(AppScrap, a...);
}
template <class... A>
OSErr PictToMeta(A... a) {
    return ML_PictToMeta(AppScrap, a...);
}
template <class... A>
OSErr PictToBitmap(A... a) {
    return ML_PictToBitmap(AppScrap, a...);
}
template <class... A>
OSErr PicMetaToMeta(A... a) {
    return ML_PicMetaToMeta(AppScrap, a...);
}
OSErr WinToMacText(Handle text);
OSErr MacToWinText(Handle text);
// Types and formats (no scrap record).
UINT MapMacToWinType(OSType type, Boolean* lengthPrefixed);
void MapWinToMacType(UINT format, OSType* type, Boolean* lengthPrefixed);
