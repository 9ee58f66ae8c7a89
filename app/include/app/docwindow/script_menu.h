// Each open file's own Script menu (menu 7) and the one the bar shows:
// the file's menu is loaded when the file is set up and disposed with its
// window; the menu update puts the current window's menu into the bar. With
// no file's menu to show, the bar shows its own, loaded with the bar.
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/menus.h"

struct DocumentRecord;

constexpr int16_t kScriptMenuNumber = 7;

// The document's Script menu loaded from the resource library (its fixed
// items; the file's scripts are listed by the scripts layer).
void LoadScriptMenu(DocumentRecord* document);
// The document's Script menu disposed; when the bar shows it, the bar's
// own takes its place first.
void DisposeScriptMenu(DocumentRecord* document);
// The menu becomes menu 7 of the bar: the current one leaves the bar, the
// new one is inserted before menu 8 and enabled. Nothing for none or for
// the menu already in place.
void InstallScriptMenu(MenuHandle menu);
// The bar's own Script menu (none: forgotten), kept by the menu bar.
void SetBarScriptMenu(MenuHandle menu);
MenuHandle BarScriptMenu();
