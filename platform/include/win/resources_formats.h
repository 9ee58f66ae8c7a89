// Layouts of the compiled resources, as LockResource hands them out. They are
// the ANSI templates of 16-bit Windows, so every text is cp1252; integers
// are little-endian and nothing is padded or aligned (read them byte by
// byte). The resource script compiler (tools/qxrc) writes them.
//
// Notation: BYTE 8 bits, WORD 16, DWORD 32 bits, SHORT a signed WORD.
//   sz         zero-ended cp1252 text
//   sz_or_ord  0x00 (none, or empty text) | 0xFF, WORD ordinal | sz
//              (a text never starts with byte 0xFF)
//
// RT_STRING: strings in blocks of 16. String n is in the block named
// (n >> 4) + 1, at position n & 15. A block is 16 entries in a row, each a
// BYTE length followed by that many bytes of text (no terminator); a string
// the script does not define has length 0.
//
// RT_MENU: the classic menu template.
//   WORD version (0), WORD header size after these two words (0)
//   items, each:
//     WORD flags      MF_GRAYED 0x0001, MF_DISABLED 0x0002, MF_CHECKED 0x0008,
//                     MF_POPUP 0x0010, MF_MENUBARBREAK 0x0020,
//                     MF_MENUBREAK 0x0040, MF_END 0x0080 (last item of its
//                     level), MF_SEPARATOR 0x0800, MF_HELP 0x4000
//     WORD id         only when MF_POPUP is clear
//     sz text         "" for a separator
//     a pop-up's own items follow it at once, the last with MF_END
//   The top level's last item carries MF_END too.
//
// RT_DIALOG from DIALOG:
//   DWORD style, DWORD extended style, WORD item count,
//   SHORT x, y, cx, cy (dialog units),
//   sz_or_ord menu, sz_or_ord window class, sz caption,
//   when style has DS_SETFONT (0x40): WORD point size, sz typeface;
//   then the items, each:
//     DWORD style, DWORD extended style, SHORT x, y, cx, cy, WORD id,
//     sz_or_ord class (ordinals: 0x80 Button, 0x81 Edit, 0x82 Static,
//     0x83 ListBox, 0x84 ScrollBar, 0x85 ComboBox), sz_or_ord text
//     (an ordinal names an icon or bitmap resource),
//     WORD size of creation data (0) and that many bytes.
//
// RT_DIALOG from DIALOGEX (tell them apart by the first DWORD: 0xFFFF0001):
//   WORD version (1), WORD signature (0xFFFF), DWORD help id,
//   DWORD extended style, DWORD style, WORD item count, SHORT x, y, cx, cy,
//   sz_or_ord menu, sz_or_ord window class, sz caption,
//   when style has DS_SETFONT: WORD point size, WORD weight, BYTE italic,
//   BYTE character set, sz typeface;
//   then the items, each:
//     DWORD help id, DWORD extended style, DWORD style, SHORT x, y, cx, cy,
//     DWORD id, sz_or_ord class, sz_or_ord text, WORD size of creation data
//     (0) and that many bytes.
//
// Control styles are the script's style ORed into WS_CHILD | WS_VISIBLE and
// the statement's default (LTEXT SS_LEFT | WS_GROUP, RTEXT SS_RIGHT |
// WS_GROUP, CTEXT SS_CENTER | WS_GROUP, PUSHBUTTON BS_PUSHBUTTON | WS_TABSTOP,
// DEFPUSHBUTTON BS_DEFPUSHBUTTON | WS_TABSTOP, CHECKBOX BS_CHECKBOX |
// WS_TABSTOP, AUTOCHECKBOX BS_AUTOCHECKBOX | WS_TABSTOP, RADIOBUTTON
// BS_RADIOBUTTON, AUTORADIOBUTTON BS_AUTORADIOBUTTON, GROUPBOX BS_GROUPBOX,
// EDITTEXT ES_LEFT | WS_BORDER | WS_TABSTOP, LISTBOX LBS_NOTIFY | WS_BORDER,
// COMBOBOX CBS_SIMPLE | WS_TABSTOP, SCROLLBAR SBS_HORZ, ICON SS_ICON);
// "NOT x" in a style clears x. A dialog without STYLE has WS_POPUP |
// WS_BORDER | WS_SYSMENU; CAPTION adds WS_CAPTION and FONT adds DS_SETFONT.
//
// RT_ACCELERATOR: entries of 5 bytes:
//   BYTE flags  FVIRTKEY 0x01, FNOINVERT 0x02, FSHIFT 0x04, FCONTROL 0x08,
//               FALT 0x10; 0x80 marks the last entry
//   WORD key    a character code, or a virtual key with FVIRTKEY
//               ("^C" in the script is the character 3; a letter given as
//               VIRTKEY is its capital)
//   WORD command id
//
// RT_RCDATA and types named by the script ("STR#", CONV, TEMPLATE, XLAG, ...
// or numbers): the items of the script's list in order: a plain number is a
// WORD, a number with an L suffix a DWORD, BYTE n one byte, $"hex" the bytes
// it spells, "text" its cp1252 bytes without terminator (write "\0" for one),
// PSTR "text" a length BYTE and the text. A list-kind resource like a string
// list is written out in full by the script, count included.
//
// RT_BITMAP, RT_ICON, RT_CURSOR and a user type given a "file": the bytes of
// the file as they are (a whole .bmp, .ico or .cur file, headers included).
#pragma once
