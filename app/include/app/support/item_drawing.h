// What the dialog items' classes draw and show beside the platform's
// controls: grey text, the item records' pictures, icons and progress bars,
// texts cut with an ellipsis, the alerts over an edit item, and the edit
// item re-created with its options.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/dialog_manager.h"
#include "win/gdi_objects.h"
#include "win/types.h"

// Draws the length-prefixed text (Windows set) with DrawText's format,
// grey when asked: on the new shell above 4 bits per pixel embossed in the
// 3-D highlight and shadow colours (flat: only the shadow), at 4 bits or
// fewer through GrayString (nothing when flat); on older systems in the
// grey-text colour, or through GrayString when the system has none.
void DrawItemText(HDC dc, const uint8_t* text, RECT rect, UINT format, bool grey, bool flat);
// Draws every bitmap, icon, alert icon and progress bar of the dialog's
// item records, newest record first; hidden items are skipped.
void DrawItemPictures(DialogPtr dialog);
// Draws one progress bar: its frame, then the control's position, or for a
// bar without a known total the hatch, whose origin moves one pixel right
// at each call.
void DrawProgressItem(DialogPtr dialog, int16_t item);
// Cuts the length-prefixed text (256 bytes) in the DC's font to the
// rectangle's width, taking characters out of its middle and putting "..."
// in their place; a room narrower than "..." leaves "..." cut to what fits,
// or an empty text.
void TruncateWithEllipsis(HDC dc, RECT rect, uint8_t* text);
// Shows the alert over the edit item, which is disabled meanwhile and has
// the focus afterwards; the item's check on leaving is off meanwhile.
void ShowEditAlert(HWND edit, int16_t alertId);
// The edit item of the current dialog re-created as the program's edit
// class with the styles of its options record (a password item: as a
// password edit); the new item starts empty. False when the item is no
// edit item or cannot be re-created.
bool RecreateEditItem(int16_t item);

// Alerts of the edit items: a value out of the item's range (^0 to ^1), a
// text past the item's limit (^0), and the item's room used up.
enum : int16_t { kAlertOutOfRange = 18096, kAlertTooLong = 18097, kAlertEditFull = 17 };
