// Items of the current dialog given special behaviour through a record:
// password edits, styled static texts, pictures and icons, the alert icon,
// and port items the program draws into itself. When a record or a
// re-created window cannot be made for a password, styled text or port
// item, the dialog is marked failed (error 2 reported once) and its next
// step answers its cancel item; a picture that cannot be recorded is just
// not shown.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/dialog_manager.h"
#include "toolbox/grafport.h"
#include "toolbox/types.h"

// The edit item takes at most min(limit, 255) characters and shows each as
// "*".
void SetPasswordItem(int16_t item, int16_t limit);
// A typed item shown with its own text style (style bits as the text
// calls take them) and alignment (0 left, 1 centre, -1 right).
void SetStaticTextStyle(int16_t item, int16_t style, int16_t alignment);
// Pictures in the item's place, its window hidden: a bitmap, bitmap
// baseId + value, or the system stop (0), note (1) or caution (2) icon.
// Each call adds a picture; the newest is drawn first.
void SetDialogItemBitmap(int16_t item, int16_t bitmapId);
void SetDialogItemBitmapByValue(int16_t item, int16_t baseId, int16_t value);
void SetItemIcon(int16_t item, int16_t iconKind);
// The dialog's alert icon of the kind; item (when not 0) is a placeholder
// whose window goes.
void SetAlertIconItem(int16_t item, int16_t iconKind);
// The item replaced by a window with its own drawing port; false when it
// could not be made (the dialog is then marked failed).
bool NewDialogPortItem(int16_t item);
// Draws a port item at every paint.
using DialogItemDrawProc = void (*)(DialogPtr dialog, int16_t item);
void SetItemDrawProc(DialogPtr dialog, int16_t item, DialogItemDrawProc proc);
// Begin: the item's port becomes current (the current one kept); end: the
// item counts as drawn and the kept port is current again. rect: the
// item's client rectangle. Null for an item that is no port item.
GrafPtr GetDialogPortItem(DialogPtr dialog, int16_t item, Rect* rect, bool begin);
// Calls the item's drawing procedure, if any, with its port current.
void DrawDialogPortItem(DialogPtr dialog, int16_t item);
