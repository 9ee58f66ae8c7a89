// The context menu of the active field (a right click or Control-click in
// it, or the keyboard's context menu key): for text the Format menu's text
// submenus, and first, when the click lies on a link, "Open " and the
// link as the default item; for a container the action its content offers
// (Record Sound, Play Sound or Play Movie) or an OLE object's verbs; then
// Cut, Copy and Paste.
//
// A link's text comes from the database: it is opened only through the
// desktop's opener (XOpenURL: an argument vector, no shell, links of the
// known schemes only), and a file link only after the user agreed.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/context_menus.h"
#include "toolbox/types.h"

struct DocumentRecord;

// The container items' own entries (item field of {127, -1, item}) and the
// link's.
enum : int16_t {
    kRecordSoundItem = 1,
    kPlaySoundItem = 2,
    kPlayMovieItem = 3,
    kOpenLinkItem = 12,
};
// The question asked before a file link is opened: string 14 of the
// context menus' list, ^0 the link; alert 6002 (1 OK, 2 Cancel).
constexpr int16_t kOpenFileLinkString = 14;
constexpr int16_t kOpenFileLinkAlert = 6002;

// The menu for the active field of window with the click at where (window
// coordinates; a click outside a text field's selection first moves the
// caret there). *link: the link under the click (a new handle the caller
// frees), or null.
void BuildFieldContextMenu(ContextMenu& menu, DocumentRecord* window, Point where, Handle* link);
// Shows the menu 2 pixels right of and below the click and carries out the
// choice: a menu-bar command through the dispatcher, an own item here.
void FieldContextMenu(DocumentRecord* window, Point where);
// Opens the link (Macintosh set) with the desktop's opener; a file link
// asks first. False when the user declined or the opener refused it (a
// beep tells the user).
bool OpenLinkWithSystem(const uint8_t* link, size_t length);
