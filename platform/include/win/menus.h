// Menus: menu bars and pop-up menus, their items, the menu loop that tracks
// them, and accelerator tables.
//
// A menu is a list of items; an item is text (an "&" marks the access key,
// "&&" is a plain "&", a tab puts the shortcut text right-aligned after it),
// a separator, a bitmap or an owner-drawn item, and it may open a submenu
// (MF_POPUP). Items are found by command id (MF_BYCOMMAND: the first item
// with that id, depth first through the submenus) or by position
// (MF_BYPOSITION, from 0 in that menu). A menu handle is refused once the
// menu is destroyed (ERROR_INVALID_MENU_HANDLE); destroying a menu destroys
// its submenus.
//
// Thread: the program's main thread only.
#pragma once

#include "win/gdi.h"
#include "win/messages.h"
#include "win/owner_draw.h"
#include "win/user.h"

QX_DECLARE_HANDLE(HACCEL);

// Item flags (AppendMenuA, InsertMenuA, ModifyMenuA, GetMenuState).
#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_USECHECKBITMAPS 0x00000200L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_UNHILITE 0x00000000L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L
#define MF_SYSMENU 0x00002000L
#define MF_HELP 0x00004000L
#define MF_RIGHTJUSTIFY 0x00004000L
#define MF_MOUSESELECT 0x00008000L
#define MF_END 0x00000080L  // templates: the last item of its level

// MENUITEMINFOA: fType and fState.
#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_MENUBARBREAK MF_MENUBARBREAK
#define MFT_MENUBREAK MF_MENUBREAK
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x00000200L
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RIGHTORDER 0x00002000L
#define MFT_RIGHTJUSTIFY MF_RIGHTJUSTIFY
#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_UNHILITE MF_UNHILITE
#define MFS_DEFAULT MF_DEFAULT

// Bitmaps the system puts into a frame's menu bar for a maximised MDI child
// (MF_BITMAP items): its system-menu icon and its caption buttons.
#define HBMMENU_SYSTEM ((HBITMAP)1)
#define HBMMENU_MBAR_RESTORE ((HBITMAP)2)
#define HBMMENU_MBAR_MINIMIZE ((HBITMAP)3)
#define HBMMENU_MBAR_CLOSE ((HBITMAP)5)

// MENUITEMINFOA: fMask.
#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_CHECKMARKS 0x00000008
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020

// GetMenuDefaultItem
#define GMDI_USEDISABLED 0x0001L
#define GMDI_GOINTOPOPUPS 0x0002L

struct MENUITEMINFOA {
    UINT cbSize;  // sizeof(MENUITEMINFOA)
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPSTR dwTypeData;  // MFT_STRING: the text; MFT_BITMAP: the bitmap
    UINT cch;          // Get: the buffer's size in, the text's length out
};
typedef MENUITEMINFOA* LPMENUITEMINFOA;
typedef const MENUITEMINFOA* LPCMENUITEMINFOA;

// The menu loop's messages.
#define WM_INITMENU 0x0116       // wParam: the menu (bar or system menu)
#define WM_INITMENUPOPUP 0x0117  // wParam: the pop-up; lParam: MAKELONG(index, system menu)
#define WM_MENUSELECT 0x011F     // wParam: MAKELONG(id or index, MF_ flags); lParam: the menu
#define WM_MENUCHAR 0x0120       // wParam: MAKELONG(char, MF_POPUP or MF_SYSMENU); lParam: menu
#define WM_ENTERIDLE 0x0121
#define WM_UNINITMENUPOPUP 0x0125
#define WM_ENTERMENULOOP 0x0211  // wParam: TRUE for TrackPopupMenu
#define WM_EXITMENULOOP 0x0212
#define WM_NEXTMENU 0x0213

// WM_MENUCHAR answers, in the high word (the low word: an item's position).
#define MNC_IGNORE 0
#define MNC_CLOSE 1
#define MNC_EXECUTE 2
#define MNC_SELECT 3

// WM_ENTERIDLE
#define MSGF_MENU_IDLE 2

// More system commands.
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_VSCROLL 0xF070
#define SC_HSCROLL 0xF080
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_TASKLIST 0xF130
#define SC_DEFAULT 0xF160

// TrackPopupMenu(Ex)
#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_HORIZONTAL 0x0000L
#define TPM_VERTICAL 0x0040L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L

struct TPMPARAMS {
    UINT cbSize;  // sizeof(TPMPARAMS)
    RECT rcExclude;
};
typedef TPMPARAMS* LPTPMPARAMS;

// Accelerator entries (flags as in the 5-byte resource entries).
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

struct ACCEL {
    BYTE fVirt;
    WORD key;  // a character code, or a virtual key with FVIRTKEY
    WORD cmd;
};
typedef ACCEL* LPACCEL;

extern "C" {

// ---- Menus and items ------------------------------------------------------------
WINBASEAPI HMENU WINAPI CreateMenu(void);       // a menu bar
WINBASEAPI HMENU WINAPI CreatePopupMenu(void);  // a pop-up menu
WINBASEAPI BOOL WINAPI DestroyMenu(HMENU hMenu);
WINBASEAPI BOOL WINAPI IsMenu(HMENU hMenu);
// From an RT_MENU template (win/resources_formats.h). NULL with the
// resource error, or ERROR_INVALID_DATA for a template that ends early.
WINBASEAPI HMENU WINAPI LoadMenuA(HINSTANCE hInstance, LPCSTR lpMenuName);
WINBASEAPI HMENU WINAPI LoadMenuIndirectA(const void* lpMenuTemplate);

// lpNewItem is the text (MF_STRING), the bitmap (MF_BITMAP) or the item data
// (MF_OWNERDRAW); with MF_POPUP uIDNewItem is the submenu.
WINBASEAPI BOOL WINAPI AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
// Before the item named (a position of -1, or one past the end, appends).
WINBASEAPI BOOL WINAPI InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                                   LPCSTR lpNewItem);
// Replaces the item; a submenu it opened and no longer opens is destroyed.
WINBASEAPI BOOL WINAPI ModifyMenuA(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                                   LPCSTR lpNewItem);
WINBASEAPI BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);  // keeps a submenu
WINBASEAPI BOOL WINAPI DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);  // destroys it

// The item's previous MF_GRAYED | MF_DISABLED (EnableMenuItem) or
// MF_CHECKED (CheckMenuItem); -1 when there is no such item.
WINBASEAPI BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
WINBASEAPI DWORD WINAPI CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
// Checks idCheck with a radio bullet and unchecks the others of
// idFirst..idLast (ids, or positions with MF_BYPOSITION, in one menu).
WINBASEAPI BOOL WINAPI CheckMenuRadioItem(HMENU hmenu, UINT idFirst, UINT idLast, UINT idCheck,
                                          UINT uFlags);
// The item's MF_ flags; for an item opening a submenu, the flags in the low
// byte and the submenu's item count in the high byte. -1 for no such item.
WINBASEAPI UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
// The command id at a position; -1 for an item opening a submenu or none.
WINBASEAPI UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos);
WINBASEAPI int WINAPI GetMenuItemCount(HMENU hMenu);  // -1 for no menu
// Copies the item's text (nMaxCount - 1 characters at most); its length.
// With no buffer, the text's length.
WINBASEAPI int WINAPI GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax,
                                     UINT flags);
WINBASEAPI HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos);
WINBASEAPI BOOL WINAPI GetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPosition,
                                        LPMENUITEMINFOA lpmii);
WINBASEAPI BOOL WINAPI SetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPositon,
                                        LPCMENUITEMINFOA lpmii);
// One default item per menu (drawn bold); uItem -1 clears it.
WINBASEAPI BOOL WINAPI SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos);
// Its id or position; -1 when there is none (or it is disabled without
// GMDI_USEDISABLED). GMDI_GOINTOPOPUPS follows a default item that opens a
// submenu to that submenu's default.
WINBASEAPI UINT WINAPI GetMenuDefaultItem(HMENU hMenu, UINT fByPos, UINT gmdiFlags);
// MAKELONG(SM_CXMENUCHECK, SM_CYMENUCHECK).
WINBASEAPI LONG WINAPI GetMenuCheckMarkDimensions(void);
// Bitmaps drawn instead of the check mark (NULL: none drawn).
WINBASEAPI BOOL WINAPI SetMenuItemBitmaps(HMENU hMenu, UINT uPosition, UINT uFlags,
                                          HBITMAP hBitmapUnchecked, HBITMAP hBitmapChecked);

// ---- Menu bars ----------------------------------------------------------------------
WINBASEAPI HMENU WINAPI GetMenu(HWND hWnd);
// Gives a top-level window its menu bar (NULL: none) and lays the frame out
// again; the old menu is not destroyed.
WINBASEAPI BOOL WINAPI SetMenu(HWND hWnd, HMENU hMenu);
WINBASEAPI BOOL WINAPI DrawMenuBar(HWND hWnd);
// The window's own copy of the system menu, made on the first ask; bRevert
// destroys the copy (NULL returned).
WINBASEAPI HMENU WINAPI GetSystemMenu(HWND hWnd, BOOL bRevert);
WINBASEAPI BOOL WINAPI HiliteMenuItem(HWND hWnd, HMENU hMenu, UINT uIDHiliteItem, UINT uHilite);
// The item's rectangle on the screen (the menu bar of hWnd, or an open
// pop-up menu).
WINBASEAPI BOOL WINAPI GetMenuItemRect(HWND hWnd, HMENU hMenu, UINT uItem, LPRECT lprcItem);

// ---- Pop-up menus -------------------------------------------------------------------
// The menu loop on a pop-up at (x, y), screen; without TPM_RETURNCMD TRUE for
// a choice (posted to hWnd as WM_COMMAND), with it the chosen id (nothing
// posted); 0 when nothing was chosen.
WINBASEAPI BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved,
                                      HWND hWnd, const RECT* prcRect);
WINBASEAPI BOOL WINAPI TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hWnd,
                                        LPTPMPARAMS lptpm);
// Closes the menus of the loop under way.
WINBASEAPI BOOL WINAPI EndMenu(void);

// ---- Accelerators -------------------------------------------------------------------
WINBASEAPI HACCEL WINAPI LoadAcceleratorsA(HINSTANCE hInstance, LPCSTR lpTableName);
WINBASEAPI HACCEL WINAPI CreateAcceleratorTableA(LPACCEL paccel, int cAccel);
WINBASEAPI BOOL WINAPI DestroyAcceleratorTable(HACCEL hAccel);
// Copies up to cAccelEntries entries; with no buffer, the table's count.
WINBASEAPI int WINAPI CopyAcceleratorTableA(HACCEL hAccelSrc, LPACCEL lpAccelDst,
                                            int cAccelEntries);
// For a key message matching an entry: WM_INITMENU and WM_INITMENUPOPUP for
// the menu holding the id, then sends WM_COMMAND (MAKELONG(id, 1)), or
// WM_SYSCOMMAND for an id of the system menu; nothing when the item is
// disabled or the window minimised. TRUE when the key matched.
WINBASEAPI int WINAPI TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);

}  // extern "C"
