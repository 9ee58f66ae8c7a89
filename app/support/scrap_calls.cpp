// The scrap wrappers on AppScrap.
#include "app/support/scrap_calls.h"

// Passes AppScrap by address so that it can be set here. The other wrappers pass its value, so
// this call comes before them.
OSErr InitScrap(HWND owner, HPALETTE palette) {
    return ML_InitWinScrap(&AppScrap, owner, palette);
}
void StopScrap() {
    ML_StopWinScrap(AppScrap);
    // Cleared so that no later call passes on the stopped scrap.
    AppScrap = nullptr;
}
int32_t GetScrap(Handle handle, OSType type, int32_t* offset) {
    return ML_GetScrap(AppScrap, handle, type, offset);
}
bool TestScrap(OSType type) {
    return ML_TestScrap(AppScrap, type);
}
OSErr ZeroScrap() {
    return ML_ZeroScrap(AppScrap);
}
OSErr PutScrap(int32_t count, OSType type, const void* data) {
    return ML_PutScrap(AppScrap, count, type, data);
}
OSErr PutScrapTEXT(int32_t count, const void* text) {
    return ML_PutScrapTEXT(AppScrap, count, text);
}
OSErr PutScrapPICT(Handle pict) {
    return ML_PutScrapPICT(AppScrap, pict);
}
OSErr PutScrapPicMeta(Handle picture) {
    return ML_PutScrapPicMeta(AppScrap, picture);
}
OSErr PutScrapSnd(Handle sound) {
    return ML_PutScrapSnd(AppScrap, sound);
}
// Takes the message's parameters unchanged, while ScrapChangeChain expects them already turned
// into window handles.
int16_t ScrapDrawClipboard(WPARAM wParam, LPARAM lParam) {
    return ML_DrawClipMsg(AppScrap, wParam, lParam);
}
// WM_RENDERFORMAT carries only the format, so the last parameter is 0.
OSErr ScrapRenderFormat(UINT format) {
    return ML_RenderMsg(AppScrap, format, 0);
}
OSErr ScrapRenderAll() {
    // WM_RENDERALLFORMATS has no parameters, hence the zeros.
    return ML_RenderAllMsg(AppScrap, 0, 0);
}
void ScrapChangeChain(HWND removed, HWND next) {
    ML_ChangeChainMsg(AppScrap, removed, next);
}
void ScrapDestroyClipboard() {
    ML_DestroyClipMsg(AppScrap);
}
OSErr WinToMacText(Handle text) {
    return ML_WinToMacText(AppScrap, text);
}
OSErr MacToWinText(Handle text) {
    return ML_MacToWinText(AppScrap, text);
}
// This mapping and its reverse below take no scrap, so they do not depend on AppScrap being set.
UINT MapMacToWinType(OSType type, Boolean* lengthPrefixed) {
    return ML_MapMacToWinType(type, lengthPrefixed);
}
void MapWinToMacType(UINT format, OSType* type, Boolean* lengthPrefixed) {
    ML_MapWinToMacType(format, type, lengthPrefixed);
}
