// The context menus' items as commands of the menu bar: each item of a
// context menu (menu id 127) has an entry naming the bar's menu and item it
// stands for. MapMenuAlias turns a choice back into that command; the help
// finds the command of a highlighted context item the same way, in the
// entries of the context menu being shown.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

constexpr int16_t kContextMenuId = 127;
// Menu number -1: the caller's own item; -2 (menu number or item): the
// choice's own number is kept.
constexpr int16_t kOwnContextItem = -1, kKeepChosen = -2;

struct ContextEntry {
    int16_t menuId = 0;
    int16_t menuNumber = 0;
    int16_t item = 0;
};

// The context menu on screen: its entries (entry 1 for item 1) and count;
// count 0 while none is shown.
struct ShownContextMenu {
    std::array<ContextEntry, 16> entries{};
    int16_t count = 0;
};
ShownContextMenu& ContextMenuShown();

// menu and item: the choice (the menu it was made in and its item), turned
// into the command it stands for. False for the caller's own items.
bool MapMenuAlias(int16_t menuId, int16_t* menu, int16_t* item, const ContextEntry* entries,
                  int16_t count);
