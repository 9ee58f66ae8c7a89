// Icons and cursors: an icon or cursor is a handle to its .ico or .cur bytes: the module's RT_ICON
// or RT_CURSOR resource (read-only, valid while the module is loaded), the system's icons, or a
// copy of its own (loaded from a file or made from one image, until DestroyIcon). The system's
// cursors are distinct handles that hold no image.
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
#define IDI_WINLOGO MAKEINTRESOURCE(32517)
#define IDI_ERROR IDI_HAND
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_INFORMATION IDI_ASTERISK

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

// Draws an icon or cursor (the .ico or .cur data: the image nearest the
// size asked, its AND mask leaving the pixels beneath
// where it is set, its XOR image inverting them there) at cx x cy (0: the
// system's icon size, DI_DEFAULTSIZE not taken). The system's cursors hold
// no image: nothing is drawn for them. FALSE for data that is no icon.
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
#define LR_MONOCHROME 0x0001
#define LR_LOADFROMFILE 0x0010
#define LR_LOADTRANSPARENT 0x0020
#define LR_DEFAULTSIZE 0x0040
#define LR_LOADMAP3DCOLORS 0x1000

// IMAGE_BITMAP: a resource, or with LR_LOADFROMFILE a .bmp file (a Windows
// path). For bitmaps of up to 8 bits, LR_LOADMAP3DCOLORS turns the table's
// greys 808080, C0C0C0 and DFDFDF into the 3-D shadow, face and light
// colours, and LR_LOADTRANSPARENT the top-left pixel's colour into the
// window colour. IMAGE_ICON and IMAGE_CURSOR: LoadIconA and LoadCursorA
// (the size is the data's), or with LR_LOADFROMFILE an .ico or .cur file:
// with cx and cy 0 all its images (each drawing takes the nearest), else
// a copy of the one nearest cx x cy (0 on one side: the first image's
// size there; LR_DEFAULTSIZE: the system's icon or cursor size) and
// deepest within the display's depth (LR_MONOCHROME: 1 bit). Free it with
// DestroyIcon or DestroyCursor. NULL with ERROR_INVALID_DATA for a
// malformed file, or one of the other kind.
WINBASEAPI HANDLE WINAPI LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy,
                                    UINT fuLoad);

// An icon (fIcon TRUE: a DIB of image and mask) or cursor (the hotspot's
// two words, then the DIB) from one image as a resource holds it;
// dwVer 0x00020000..0x00030000. The image keeps its size (cx, cy and the
// flags are not taken). NULL with ERROR_INVALID_DATA for malformed data.
WINBASEAPI HICON WINAPI CreateIconFromResourceEx(PBYTE presbits, DWORD dwResSize, BOOL fIcon,
                                                 DWORD dwVer, int cxDesired, int cyDesired,
                                                 UINT Flags);
// The resource id of the image of an icon or cursor group directory that
// best fits cx x cy (0: the system's size) at the display's depth, as
// LoadImageA chooses; 0 with ERROR_INVALID_DATA when it is no directory of
// that kind. The directory's entries are read as its count states.
WINBASEAPI int WINAPI LookupIconIdFromDirectoryEx(PBYTE presbits, BOOL fIcon, int cxDesired,
                                                  int cyDesired, UINT Flags);
// Frees an icon or cursor made by CreateIconFromResourceEx or loaded from a
// file; TRUE and nothing freed for a resource's or the system's. FALSE
// with ERROR_INVALID_ICON_HANDLE (ERROR_INVALID_CURSOR_HANDLE) for others.
WINBASEAPI BOOL WINAPI DestroyIcon(HICON hIcon);
WINBASEAPI BOOL WINAPI DestroyCursor(HCURSOR hCursor);

// DrawIconEx at SM_CXICON x SM_CYICON with DI_NORMAL.
WINBASEAPI BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon);

}  // extern "C"
