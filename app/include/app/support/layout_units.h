// Layout units (points, 1/72 inch) and screen pixels at the current
// document window's zoom: screen = value * ScreenResolution / 72 when
// screen scaling applies (rounded, halves away from zero), then
// * zoom / 100 when the zoom is not 100 (truncated toward zero). Results
// are held to -32768..32767, so a large layout zoomed in stays where it is
// rather than wrapping.
//
// Screen scaling applies with the "Expand" preference on, a port that is no
// printer's and a mode other than Preview. Without a current document
// window the zoom is 100 and the mode Browse.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/doc_window_record.h"
#include "toolbox/types.h"
#include "win/types.h"

// Pixels per inch of the screen's vertical axis, for both axes; read at
// start-up (InitScreenUnits).
int16_t ScreenResolution();
// The preference "Expand" (4.0 Preferences), read at start-up.
bool ExpandedDisplay();
void SetExpandedDisplay(bool on);

bool UsesScreenScaling(uint8_t mode);

int32_t ZoomScale(int32_t v);
// 0 at a zoom of 0.
int32_t UnzoomScale(int32_t v);
int32_t ZoomValue(int32_t v);
int32_t UnzoomValue(int32_t v);
void ZoomPoint(Point* point);
void UnzoomPoint(Point* point);
// Zoomed out, a rectangle one unit thin keeps one pixel.
void ZoomRect(Rect* rect);
// Zoomed out, one pixel thin comes back as one unit.
void UnzoomRect(Rect* rect);
// 16.16 values of a given window, through fixed-point ratios.
Fixed ZoomFixed(const DocumentWindowRecord* window, Fixed value);
Fixed UnzoomFixed(const DocumentWindowRecord* window, Fixed value);

// 16-bit to 32-bit with sign, and back to the low 16 bits.
void RectToWinRect(const Rect* rect, RECT* out);
void WinRectToRect(const RECT* rect, Rect* out);
void PointToWinPoint(Point point, POINT* out);
void WinPointToPoint(const POINT* point, Point* out);
// In place between logical and device coordinates of the current document
// window's port.
void LocalRectToDevice(Rect* rect);
void DeviceRectToLocal(Rect* rect);
void DevicePointToLocal(Point* point);
