// The dialog manager: every dialog of the program is a real window made
// from its template in the resource library and driven as one current
// dialog whose items are addressed by number; a modal loop answers the item
// hit. Dialogs nest: opening one disables the current one, disposing it
// makes the previous one current, enabled and focused again.
//
// Template convention: the first character of every control's text is its
// item type as one digit ("4" push button, "5" check box, "6" radio button,
// "8" static text, "9" edit text); it is removed when the dialog is made and
// kept as the item window's ItemType property. A text without a digit loses
// its first character all the same; an empty text makes a user item.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/types.h"
#include "win/gdi_objects.h"
#include "win/types.h"

using DialogPtr = HWND;

// Item types (the ItemType property).
enum : int16_t {
    kUserItemType = 0,
    kButtonItemType = 4,
    kCheckBoxItemType = 5,
    kRadioItemType = 6,
    kStaticItemType = 8,
    kEditItemType = 16,
    kDisabledItemMark = 128,  // added to an edit item's type: starts disabled
};

// Open flags of OpenDialog (other bits are kept unchanged).
enum : uint16_t {
    kDialogKeepCursor = 0x0001,
    kDialogKeepTop = 0x0008,  // not centred vertically
    kDialogShowAtOnce = 0x0020,
    kDialogAboveOpen = 0x0100,  // above where the Open dialog appears
    kDialogFirstChildDefault = 0x0200,
    kDialogCountsModal = 0x0400,
    kDialogRefuseInactive = 0x0800,  // not while the frame is minimised or the program inactive
    kDialogNoTemplateId = 0x1000,
};

// Sees each message a step takes that no item answered; true with itemHit
// set ends the step with that item.
using DialogFilterProc = bool (*)(DialogPtr dialog, UINT message, WPARAM wParam, LPARAM lParam,
                                  int16_t* itemHit);

// The dialog of the template, made invisible and current; none when the
// template is missing, the dialog is refused (flag 0x800) or no memory is
// left, and then the dialog state is as before the call.
DialogPtr OpenDialog(int16_t templateId, uint16_t flags);
// OpenDialog, then ShowDialog with flag 0x20.
DialogPtr OpenDialogShown(int16_t templateId, uint16_t flags);
void SetupDialogItems(DialogPtr dialog);
void ShowDialog(DialogPtr dialog);
// One step of the modal loop: true with the item hit when the step took an
// item hit (0: the dialog was painted). The event record is not used.
bool DialogEventStep(DialogPtr dialog, void* event, int16_t* itemHit);
// Steps until an item is hit, waiting while nothing is queued; a dialog not
// shown yet is shown first. With no dialog, item 1 at once.
void ModalDialog(DialogPtr dialog, int16_t* itemHit);
// Disposes the dialog; the caller's variable becomes none.
void DisposeDialog(DialogPtr* dialog);
void CloseDialog(DialogPtr dialog);
DialogPtr SetCurrentDialog(DialogPtr dialog);
DialogPtr GetCurrentDialog();
void SetDialogFilterProc(DialogFilterProc proc);
void SetDialogRefCon(DialogPtr dialog, int32_t value);
int32_t GetDialogRefCon(DialogPtr dialog);  // 0 without a record
void SetDefaultAndCancel(int16_t defaultItem, int16_t cancelItem);
void SetDefaultButton(int16_t item);

// The template the dialog was made from (0 with flag 0x1000 or for no
// dialog of the manager), its cancel item (0: none) and default item.
int16_t DialogTemplateId(DialogPtr dialog);
int16_t DialogCancelItem(DialogPtr dialog);
int16_t DialogDefaultItem(DialogPtr dialog);
// The highest item number of the dialog.
int16_t DialogItemCount(DialogPtr dialog);

// Parameter texts: the dialog's own copy (record) and the markers replaced
// in a text handle; the caller's handle is left as it is (a changed text is
// a new handle, which is returned).
void SetDialogParamText(const uint8_t* t0, const uint8_t* t1, const uint8_t* t2, const uint8_t* t3);
void SaveDialogParamText(DialogPtr dialog);
void RestoreDialogParamText(DialogPtr dialog);
Handle SubstituteParams(DialogPtr dialog, Handle text);

// Start-up and shut-down: the item classes, the item properties' atoms and
// the dialog fonts; the mouse wheel's message.
bool InitDialogClasses();
void DisposeDialogClasses();
UINT RegisterWheelMessage();
extern UINT WheelMessage;

// The dialog text style read from template 700 (font number, size in
// points, bold), and the two fonts made from it.
struct DialogTextStyle {
    int16_t font = 0;
    int16_t size = 0;
    bool bold = false, italic = false, underline = false;
};
extern DialogTextStyle DialogStyle;
extern HFONT DialogFont, DialogSecondFont;

// Tests: the next record allocation of OpenDialog fails; every dialog
// destroyed and the state reset.
void FailNextDialogRecordForTest();
// Tests: the next item record cannot be made.
void FailNextItemRecordForTest();
// Tests: an item hit waiting for the next step is dropped.
void DropPendingItemHitForTest();
// Tests: the item hit waiting to be reported (0 for none).
int16_t PendingItemHitForTest();
// A hit waiting to be reported by the current dialog is dropped (a list
// clicked reports its own).
void ClearPendingItemHit();
void CloseDialogsForTest();
