// The drawing wrappers over the toolbox's port calls, picture recording and
// the program's own rectangle and point arithmetic.
#include "app/support/drawing_calls.h"

#include <algorithm>

#include "app/support/toolbox_context.h"
#include "toolbox/font_download.h"
#include "toolbox/port_coords.h"
#include "toolbox/resource_loaders.h"

namespace {

// Offers port drawing without a port argument: the wrappers hand CurrentPort to the toolbox's ML_
// calls, so drawing goes to the port that SetPort or OpenPort selected last, and one must be
// selected first. Picture recording shares OpenPictureHandle, which allows one open picture at a
// time between OpenPicture and ClosePicture. The rectangle and point arithmetic is done here and
// needs no port. Its sums pass through Wrap, which keeps the low 16 bits, so 32767 + 1 gives
// -32768 instead of stopping at the limit.
int16_t Wrap(int32_t v) {
    return int16_t(uint16_t(uint32_t(v)));
}

}  // namespace

// Returns the port just set, not the one before; to come back later, save the old one with GetPort
// first.
GrafPtr SetPort(GrafPtr port) {
    CurrentPort = port;
    return port;
}

void GetPort(GrafPtr* port) {
    *port = CurrentPort;
}

// The new port also becomes the current one, and the earlier port is not remembered.
GrafPtr OpenPort(GrafPtr port) {
    ML_OpenPort(port);
    return SetPort(port);
}

// Does nothing, so calling it in a loop gives no time to anything else.
void SystemTask() {}

void SetOrigin(int16_t h, int16_t v) {
    ML_SetOrigin(CurrentPort, h, v);
}
void SetClip(HRGN region) {
    ML_SetClip(CurrentPort, region);
}
void GetClip(HRGN region) {
    ML_GetClip(CurrentPort, region);
}
void ClipRect(const Rect* rect) {
    ML_ClipRect(CurrentPort, rect);
}
// Saves the pen for a later SetPenState. Both act on the port current at the time, so the same
// port must be current for the two calls.
void GetPenState(PenState* state) {
    ML_GetPenState(CurrentPort, state);
}
void SetPenState(const PenState* state) {
    ML_SetPenState(CurrentPort, state);
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
void PenSize(int16_t width, int16_t height) {
    ML_PenSize(CurrentPort, width, height);
}
#pragma GCC diagnostic pop
void PenMode(int16_t mode) {
    ML_PenMode(CurrentPort, mode);
}
void PenPat(const Pattern* pattern) {
    ML_PenPat(CurrentPort, pattern);
}
void PenNormal() {
    ML_PenNormal(CurrentPort);
}
void MoveTo(int16_t h, int16_t v) {
    ML_MoveTo(CurrentPort, h, v);
}
void LineTo(int16_t h, int16_t v) {
    ML_LineTo(CurrentPort, h, v);
}
// Takes distances from the pen's place, where LineTo takes a position: with the pen at (10, 10),
// Line(5, 0) ends where LineTo(15, 10) would.
void Line(int16_t dh, int16_t dv) {
    ML_Line(CurrentPort, dh, dv);
}
void TextFont(int16_t font) {
    ML_TextFont(CurrentPort, font);
}
void TextFace(uint8_t face) {
    ML_TextFace(CurrentPort, face);
}
void TextMode(int16_t mode) {
    ML_TextMode(CurrentPort, mode);
}
void TextSize(int16_t size) {
    ML_TextSize(CurrentPort, size);
}
void DrawString(ConstStr255Param text) {
    ML_DrawString(CurrentPort, text);
}
int16_t CharWidth(int16_t character) {
    return ML_CharWidth(CurrentPort, character);
}
// Measures with the current port, so select the port and its font, size and face before measuring,
// as for drawing.
int16_t StringWidth(ConstStr255Param text) {
    return ML_StringWidth(CurrentPort, text);
}
void GetFontInfo(FontInfo* info) {
    ML_GetFontInfo(CurrentPort, info);
}
void ForeColor(int32_t colour) {
    ML_ForeColor(CurrentPort, colour);
}
void BackColor(int32_t colour) {
    ML_BackColor(CurrentPort, colour);
}
void RGBForeColor(const RGBColor* colour) {
    ML_RGBForeColor(CurrentPort, colour);
}
void RGBBackColor(const RGBColor* colour) {
    ML_RGBBackColor(CurrentPort, colour);
}
// To change a colour for a while, read it here and set it again with RGBForeColor while the same
// port is current.
void GetForeColor(RGBColor* colour) {
    ML_GetForeColor(CurrentPort, colour);
}
void GetBackColor(RGBColor* colour) {
    ML_GetBackColor(CurrentPort, colour);
}
void FrameRect(const Rect* rect) {
    ML_FrameRect(CurrentPort, rect);
}
void PaintRect(const Rect* rect) {
    ML_PaintRect(CurrentPort, rect);
}
void EraseRect(const Rect* rect) {
    ML_EraseRect(CurrentPort, rect);
}
void InvertRect(const Rect* rect) {
    ML_InvertRect(CurrentPort, rect);
}
void FillRect(const Rect* rect, const Pattern* pattern) {
    ML_FillRect(CurrentPort, rect, pattern);
}
void FrameOval(const Rect* rect) {
    ML_FrameOval(CurrentPort, rect);
}
void FrameGrayOval(const Rect* rect) {
    ML_FrameGrayOval(CurrentPort, rect);
}
void PaintOval(const Rect* rect) {
    ML_PaintOval(CurrentPort, rect);
}
void FillOval(const Rect* rect, const Pattern* pattern) {
    ML_FillOval(CurrentPort, rect, pattern);
}
void FrameRoundRect(const Rect* rect, int16_t width, int16_t height) {
    ML_FrameRoundRect(CurrentPort, rect, width, height);
}
void FillRoundRect(const Rect* rect, int16_t width, int16_t height, const Pattern* pattern) {
    ML_FillRoundRect(CurrentPort, rect, width, height, pattern);
}
void FrameRgn(HRGN region) {
    ML_FrameRgn(CurrentPort, region);
}
void PaintRgn(HRGN region) {
    ML_PaintRgn(CurrentPort, region);
}
void EraseRgn(HRGN region) {
    ML_EraseRgn(CurrentPort, region);
}
void InvertRgn(HRGN region) {
    ML_InvertRgn(CurrentPort, region);
}
void ScrollRect(const Rect* rect, int16_t dh, int16_t dv, HRGN update) {
    ML_ScrollRect(CurrentPort, rect, dh, dv, update);
}
void PicComment(int16_t kind, int16_t size, Handle data) {
    ML_PicComment(CurrentPort, kind, size, data);
}
// Hands the toolbox's error code back, so the caller can tell when a picture was not drawn.
OSErr DrawPicture(Handle pict, const Rect* destination) {
    return ML_DrawPicture(CurrentPort, pict, destination);
}
void DrawMetaFile(PictureRecord* record, const Rect* destination) {
    ML_DrawMetaFile(CurrentPort, record, destination);
}
void DrawBitmap(HBITMAP bitmap, const Rect* rect, DWORD operation) {
    ML_DrawBitmap(CurrentPort, bitmap, rect, operation);
}
// Converts the point in place by the current port; with another window's port selected the result
// would be off by the distance between the two.
void LocalToGlobal(Point* point) {
    ML_LocalToGlobal(CurrentPort, point);
}
void GlobalToLocal(Point* point) {
    ML_GlobalToLocal(CurrentPort, point);
}

void LockGDIHack(int32_t flag) {
    ML_LockGDIHack(flag);
}
int16_t GetNextDSC(ConstStr255Param text, int32_t* position, StringPtr name) {
    return ML_GetNextDSC(text, position, name);
}

// While a picture is being recorded this answers null and leaves that recording as it is. If the
// toolbox returns null, nothing counts as open and the next call can try again.
Handle OpenPicture(const Rect* frame) {
    if (OpenPictureHandle) return nullptr;
    OpenPictureHandle = ML_OpenPicture(CurrentPort, frame);
    return OpenPictureHandle;
}

// Without an open picture only the null is stored again. The handle stays with whoever called
// OpenPicture; only the mark that recording is under way is cleared. Keep the same port current
// from opening to closing, since each call passes the one current at that moment.
void ClosePicture() {
    if (OpenPictureHandle) ML_ClosePicture(CurrentPort, OpenPictureHandle);
    OpenPictureHandle = nullptr;
}

void KillPicture(Handle picture) {
    // A picture still being recorded is closed first; otherwise OpenPictureHandle would keep the
    // dead handle and OpenPicture would refuse from then on.
    if (picture && picture == OpenPictureHandle) ClosePicture();
    if (picture) ML_KillPicture(CurrentPort, picture);
}

void SetRect(Rect* rect, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    *rect = Rect{left, top, right, bottom};
}

void OffsetRect(Rect* rect, int16_t dh, int16_t dv) {
    rect->left = Wrap(rect->left + dh);
    rect->right = Wrap(rect->right + dh);
    rect->top = Wrap(rect->top + dv);
    rect->bottom = Wrap(rect->bottom + dv);
}

// Positive amounts shrink each side: 0 to 100 inset by 10 becomes 10 to 90. Negative amounts grow
// it. Edges may cross: 0 to 10 inset by 8 gives 8 to 2, which EmptyRect reports as empty.
void InsetRect(Rect* rect, int16_t dh, int16_t dv) {
    rect->left = Wrap(rect->left + dh);
    rect->top = Wrap(rect->top + dv);
    rect->right = Wrap(rect->right - dh);
    rect->bottom = Wrap(rect->bottom - dv);
}

// The union is worked out in full before it is stored, so `result` may be `a` or `b`. Empty
// rectangles are not skipped: one at 0, 0 stretches the result to that point.
void UnionRect(const Rect* a, const Rect* b, Rect* result) {
    const Rect u{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                 std::max(a->bottom, b->bottom)};
    *result = u;
}

// Left and top edges are inside, right and bottom are not: 0 to 10 holds 0 and 9 but not 10, so
// rectangles that touch share no point.
bool PtInRect(Point point, const Rect* rect) {
    const int16_t h = PointH(point), v = PointV(point);
    return rect->left <= h && h < rect->right && rect->top <= v && v < rect->bottom;
}

bool EqualRect(const Rect* a, const Rect* b) {
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

// Crossed edges count as empty, as do equal ones.
bool EmptyRect(const Rect* rect) {
    return rect->bottom <= rect->top || rect->right <= rect->left;
}

void SetPt(Point* point, int16_t h, int16_t v) {
    *point = MakePoint(h, v);
}

void AddPt(Point source, Point* destination) {
    *destination = MakePoint(Wrap(PointH(*destination) + PointH(source)),
                             Wrap(PointV(*destination) + PointV(source)));
}

// Subtracts the first point from the second: source (3, 4) and destination (10, 10) leave (7, 6)
// in the destination.
void SubPt(Point source, Point* destination) {
    *destination = MakePoint(Wrap(PointH(*destination) - PointH(source)),
                             Wrap(PointV(*destination) - PointV(source)));
}

bool EqualPt(Point a, Point b) {
    return a == b;
}

// ResourceInstance must be set before this call, since the patterns are loaded from it.
void InitStandardPatterns() {
    // White, black, gray, light gray and dark gray by the system list's
    // numbers.
    static constexpr int16_t kItems[5] = {20, 1, 4, 23, 3};
    for (int i = 0; i < 5; ++i)
        ML_GetIndPattern(ResourceInstance, StandardPatterns[i].rows, 0, kItems[i]);
    // A recording still open is forgotten here, not closed.
    OpenPictureHandle = nullptr;
}
