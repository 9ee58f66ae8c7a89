// Context menus: the menu a right click in a document window shows (menu
// id 127, made for the occasion and disposed after use), built mostly of
// copies of the menu bar's items. Each item has an entry naming the bar's
// menu and item it stands for; MapMenuAlias turns a choice back into that
// command, so that the dispatcher carries it out exactly as from the bar.
// While the menu is shown its entries are kept where the help finds them
// (F1 on a highlighted item shows the help of the command it stands for).
//
// A caller's sequence: bring the copied menus up to date (AdjustMenus),
// make a ContextMenu, append items with the helpers below (Format items
// through FormatItemsAppended, which gives the bar's Format menu its
// submenus back whatever path the caller leaves by), ShowContextMenu,
// Release, then RunContextChoice.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "toolbox/menus.h"
#include "toolbox/types.h"

struct DocumentRecord;

constexpr int16_t kContextMenuId = 127;
// Menu number -1: the caller's own item; -2 (menu number or item): the
// choice's own number is kept.
constexpr int16_t kOwnContextItem = -1, kKeepChosen = -2;
// The Objects menu: its fixed items, then the current object's verbs, then
// Convert last.
constexpr int16_t kObjectsMenuNumber = 21, kFirstVerbItem = 5;
// The string list of the context menus' own texts: "Open " and "URL".
constexpr int16_t kContextStrings = 71, kOpenStringIndex = 12, kUrlStringIndex = 13;
// A link longer than this is shown shortened in its middle: its start, an
// ellipsis and its end, this many characters in all.
constexpr uint32_t kLongestUrlShown = 60;

struct ContextEntry {
    int16_t menuId = 0;
    int16_t menuNumber = 0;
    int16_t item = 0;
    friend bool operator==(const ContextEntry&, const ContextEntry&) = default;
};
// Entry 1 (index 0) for item 1; as many as the items appended.
using ContextEntries = std::vector<ContextEntry>;

// The context menu being built: menu 127 with a blank title, its entries
// and count (the items appended, separators included). The menu is taken
// out of the menu list and disposed by Release or at the end of the
// object's life; the entries stay for RunContextChoice.
class ContextMenu {
  public:
    ContextMenu();
    ~ContextMenu();
    ContextMenu(const ContextMenu&) = delete;
    ContextMenu& operator=(const ContextMenu&) = delete;

    MenuHandle menu() const { return menu_; }
    const ContextEntries& entries() const { return entries_; }
    int16_t count() const { return int16_t(entries_.size()); }
    void Release();

    // Appends one item with the text (no menu syntax read in it) and its
    // entry; the item's number.
    int16_t AppendItem(const uint8_t* text, ContextEntry entry);
    void AppendSeparator();

  private:
    MenuHandle menu_ = nullptr;
    ContextEntries entries_;
};

// Entry index (from 1) = {menu id, menu number, item}; the entries grow to
// hold it.
void SetContextEntry(ContextEntries& entries, int16_t index, int16_t menuId, int16_t menuNumber,
                     int16_t item);
// The item's text without mnemonic marks ("&&" gives "&") and cut before
// its first tab (so without its shortcut).
void GetMenuItemPlainText(MenuHandle menu, int16_t item, uint8_t* text);
// The item opens the listed menu of that id as its submenu.
void SetItemSubmenu(MenuHandle menu, int16_t item, int16_t submenuId);

// A copy of item `item` of the bar's menu of that number: its plain text,
// its enabled state, and the same submenu when it opens one (its entry then
// {submenu, -2, -2}, so a choice inside passes through unchanged); else the
// entry {127, menu number, item}.
void AppendCommandItem(ContextMenu& menu, int16_t menuNumber, int16_t item);
// An item whose text is entry index of the string list, enabled by the
// flag, with the entry given.
void AppendStringItem(ContextMenu& menu, int16_t listId, int16_t index, bool enable,
                      ContextEntry entry);
// "Open " and the URL (its text the handle's bytes, shortened in the
// middle past kLongestUrlShown characters, every "&" doubled so it shows
// as one): the user sees what will be opened. Nothing without a URL.
void AppendOpenURLItem(ContextMenu& menu, bool enable, ContextEntry entry, Handle url);
// Cut, Copy and Paste of the Edit menu.
void AppendCutCopyPaste(ContextMenu& menu);
// Font, Size, Style and Text Color of that Format menu (6, or 26 in Layout
// mode) and a separator; the bar's four items stop opening their submenus
// (a submenu hangs under one menu at a time) until MarkFormatSubmenus.
void AppendFormatItems(int16_t formatMenu, ContextMenu& menu);
void MarkFormatSubmenus(int16_t formatMenu);
// AppendFormatItems for the life of the object; MarkFormatSubmenus when it
// ends, whatever path leaves the scope.
class FormatItemsAppended {
  public:
    FormatItemsAppended(int16_t formatMenu, ContextMenu& menu);
    ~FormatItemsAppended();
    FormatItemsAppended(const FormatItemsAppended&) = delete;
    FormatItemsAppended& operator=(const FormatItemsAppended&) = delete;

  private:
    int16_t formatMenu_;
};
// The current object's verbs of the Objects menu, in order, the first the
// default (bold); a separator after them when there are any.
void AppendObjectVerbItems(ContextMenu& menu);
// The menu resource, given the new id; null when missing.
MenuHandle GetMenuWithId(int16_t resourceId, int16_t newId);

// menu and item: the choice (the menu it was made in and its item), turned
// into the command it stands for. False for the caller's own items (and
// for an item with no entry).
bool MapMenuAlias(int16_t menuId, int16_t* menu, int16_t* item,
                  std::span<const ContextEntry> entries);
// Whether the item lies among the Objects menu's verbs and is enabled.
bool IsObjectVerbEnabled(int16_t item);

// The context menu on screen: its entries; empty while none is shown.
struct ShownContextMenu {
    ContextEntries entries;
};
ShownContextMenu& ContextMenuShown();

// Shows the menu at the point (screen coordinates) for the current port's
// window, its entries kept for the help meanwhile: (menu id << 16) | item,
// 0 when nothing was chosen.
int32_t ShowContextMenu(const ContextMenu& menu, Point at);
// A choice carried out: a command through the dispatcher (for the window;
// none: the front document window) and true; false for the caller's own
// item or nothing chosen, with the item chosen in *ownItem (0: nothing).
bool RunContextChoice(const ContextMenu& menu, int32_t chosen, DocumentRecord* window,
                      int16_t* ownItem);
