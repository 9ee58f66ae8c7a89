// Icons and cursors: an icon or cursor is a handle to its resource's bytes (RT_ICON or RT_CURSOR of
// the module, read-only, valid while the module is loaded). The system's own icons and cursors are
// distinct handles that hold no image.
//
// Thread: the program's main thread only (windows, their messages and the
// input state belong to it).
#pragma once

#include "win/gdi.h"
#include "win/types.h"
#include "win/user.h"

// The system's icons and cursors (hInstance NULL).
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)

extern "C" {

// The module's icon or cursor of that name, or with hInstance NULL the
// system's. NULL with the error of FindResourceA when the module has none,
// ERROR_RESOURCE_NAME_NOT_FOUND for an unknown system icon or cursor.
WINBASEAPI HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
WINBASEAPI HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);

#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003

// Draws a module's icon or cursor (the .ico or .cur data: the image of the
// size asked, else the largest, its AND mask leaving the pixels beneath
// where it is set, its XOR image inverting them there) at cx x cy (0: the
// image's own size, DI_DEFAULTSIZE not taken). The system's icons hold no
// image: nothing is drawn for them. FALSE for data that is no icon.
WINBASEAPI BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth,
                                  int cyWidth, UINT istepIfAniCur, HBRUSH hbrFlickerFreeDraw,
                                  UINT diFlags);
// A module's RT_BITMAP resource (a packed DIB) as a bitmap compatible with
// the screen; NULL with the error of FindResourceA when the module has
// none, or ERROR_INVALID_DATA for a resource that is no DIB. hInstance
// NULL: one of the system's bitmaps below, drawn in the current system
// colours (ERROR_RESOURCE_NAME_NOT_FOUND for any other).
WINBASEAPI HBITMAP WINAPI LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName);

// The system's bitmaps. The arrows are scroll-bar buttons (D pushed, I
// inactive); OBM_CHECKBOXES holds 13 x 13 cells, four columns (plain,
// checked, pushed, pushed and checked) by three rows (check box, radio
// button, three-state box).
#define OBM_LFARROWI 32734
#define OBM_RGARROWI 32735
#define OBM_DNARROWI 32736
#define OBM_UPARROWI 32737
#define OBM_COMBO 32738
#define OBM_MNARROW 32739
#define OBM_LFARROWD 32740
#define OBM_RGARROWD 32741
#define OBM_DNARROWD 32742
#define OBM_UPARROWD 32743
#define OBM_LFARROW 32750
#define OBM_RGARROW 32751
#define OBM_DNARROW 32752
#define OBM_UPARROW 32753
#define OBM_CHECKBOXES 32759
#define OBM_CHECK 32760

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x0000
#define LR_LOADFROMFILE 0x0010
#define LR_LOADTRANSPARENT 0x0020
#define LR_LOADMAP3DCOLORS 0x1000

// IMAGE_BITMAP: a resource, or with LR_LOADFROMFILE a .bmp file (a Windows
// path). For bitmaps of up to 8 bits, LR_LOADMAP3DCOLORS turns the table's
// greys 808080, C0C0C0 and DFDFDF into the 3-D shadow, face and light
// colours, and LR_LOADTRANSPARENT the top-left pixel's colour into the
// window colour. IMAGE_ICON and IMAGE_CURSOR: LoadIconA and LoadCursorA
// (the size is the data's).
WINBASEAPI HANDLE WINAPI LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy,
                                    UINT fuLoad);

// DrawIconEx at SM_CXICON x SM_CYICON with DI_NORMAL.
WINBASEAPI BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon);

}  // extern "C"
