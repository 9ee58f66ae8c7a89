// The drawing glue: every drawing call of the program goes to CurrentPort
// through these wrappers; the rectangle and point arithmetic on the shared
// Rect and Point; the standard patterns; the one picture that may record.
//
// Coordinates are signed 16-bit; the arithmetic wraps in 16 bits. A Point
// holds h in its low 16 bits and v in its high 16 bits.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/grafport.h"
#include "toolbox/pictures.h"
#include "toolbox/port_coords.h"
#include "toolbox/ports.h"
#include "toolbox/types.h"
#include "win/types.h"

// Indexes of StandardPatterns (toolbox_context.h).
enum : int { kWhitePattern = 0, kBlackPattern, kGrayPattern, kLightGrayPattern, kDarkGrayPattern };

// ---- The current port --------------------------------------------------------------
// Makes port current; returns it.
GrafPtr SetPort(GrafPtr port);
// Stores CurrentPort through port.
void GetPort(GrafPtr* port);
// Initialises the record as a drawing port and makes it current.
GrafPtr OpenPort(GrafPtr port);
// Nothing to do on this platform (the idle routine, start-up and imports call it).
void SystemTask();

// ---- Wrappers that add CurrentPort ------------------------------------------------------
void SetOrigin(int16_t h, int16_t v);
void SetClip(HRGN region);
void GetClip(HRGN region);
void ClipRect(const Rect* rect);
void GetPenState(PenState* state);
void SetPenState(const PenState* state);
// The name is the pen size record's too: write `struct PenSize` for the
// record where this header is included.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
void PenSize(int16_t width, int16_t height);
#pragma GCC diagnostic pop
void PenMode(int16_t mode);
void PenPat(const Pattern* pattern);
void PenNormal();
void MoveTo(int16_t h, int16_t v);
void LineTo(int16_t h, int16_t v);
void Line(int16_t dh, int16_t dv);
void TextFont(int16_t font);
void TextFace(uint8_t face);
void TextMode(int16_t mode);
void TextSize(int16_t size);
void DrawString(ConstStr255Param text);
int16_t CharWidth(int16_t character);
int16_t StringWidth(ConstStr255Param text);
void GetFontInfo(FontInfo* info);
// Classic colour constants (colours.h).
void ForeColor(int32_t colour);
void BackColor(int32_t colour);
void RGBForeColor(const RGBColor* colour);
void RGBBackColor(const RGBColor* colour);
void GetForeColor(RGBColor* colour);
void GetBackColor(RGBColor* colour);
void FrameRect(const Rect* rect);
void PaintRect(const Rect* rect);
void EraseRect(const Rect* rect);
void InvertRect(const Rect* rect);
void FillRect(const Rect* rect, const Pattern* pattern);
void FrameOval(const Rect* rect);
void FrameGrayOval(const Rect* rect);
void PaintOval(const Rect* rect);
void FillOval(const Rect* rect, const Pattern* pattern);
void FrameRoundRect(const Rect* rect, int16_t width, int16_t height);
void FillRoundRect(const Rect* rect, int16_t width, int16_t height, const Pattern* pattern);
void FrameRgn(HRGN region);
void PaintRgn(HRGN region);
void EraseRgn(HRGN region);
void InvertRgn(HRGN region);
// The uncovered area comes back in update.
void ScrollRect(const Rect* rect, int16_t dh, int16_t dv, HRGN update);
void PicComment(int16_t kind, int16_t size, Handle data);
OSErr DrawPicture(Handle pict, const Rect* destination);
void DrawMetaFile(PictureRecord* record, const Rect* destination);
void DrawBitmap(HBITMAP bitmap, const Rect* rect, DWORD operation);
void LocalToGlobal(Point* point);
void GlobalToLocal(Point* point);

// ---- Wrappers without the port ---------------------------------------------------------
// (Moving a region and setting the cursor are the toolbox's M_OffsetRgn and
// M_SetCursor themselves: the Win32 calls of those names take the same
// arguments.)
void LockGDIHack(int32_t flag);
int16_t GetNextDSC(ConstStr255Param text, int32_t* position, StringPtr name);

// ---- Picture recording (one at a time) -------------------------------------------------
// Starts recording into CurrentPort; null, recording nothing, while a
// picture records already.
Handle OpenPicture(const Rect* frame);
// Ends the recording picture, if any; OpenPictureHandle becomes null.
void ClosePicture();
// Closes the picture first when it is the one recording, then disposes it
// (null: nothing).
void KillPicture(Handle picture);

// ---- Rectangle and point arithmetic ------------------------------------------------------
void SetRect(Rect* rect, int16_t left, int16_t top, int16_t right, int16_t bottom);
void OffsetRect(Rect* rect, int16_t dh, int16_t dv);
// Positive amounts shrink, negative grow.
void InsetRect(Rect* rect, int16_t dh, int16_t dv);
// result may be a or b; empty inputs count like any other.
void UnionRect(const Rect* a, const Rect* b, Rect* result);
// Right and bottom edges lie outside.
bool PtInRect(Point point, const Rect* rect);
bool EqualRect(const Rect* a, const Rect* b);
bool EmptyRect(const Rect* rect);
void SetPt(Point* point, int16_t h, int16_t v);
// destination += source / -= source, each half wrapping.
void AddPt(Point source, Point* destination);
void SubPt(Point source, Point* destination);
bool EqualPt(Point a, Point b);

// Start-up, before any drawing: the five standard patterns from the
// toolbox's pattern list 0; no picture recording.
void InitStandardPatterns();
