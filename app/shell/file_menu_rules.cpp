// The rules of the File menu and its Define, Access Privileges and
// Import/Export submenus.
#include <cstring>

#include "app/docwindow/window_startup.h"
#include "app/files/host_locks.h"
#include "app/files/recent_files.h"
#include "app/shell/application.h"
#include "app/shell/menu_rules.h"
#include "app/support/context_menus.h"
#include "app/support/menu_calls.h"
#include "app/support/resource_access.h"
#include "app/support/window_calls.h"
#include "shell/menu_rule_inputs.h"

using namespace menu_rules;

namespace {

constexpr int16_t kFile = 2, kMode = 4, kImportExport = 20, kAccess = 22, kDefine = 28;
constexpr int16_t kWordList = 32767, kChangePasswordText = 12, kAccessPrivilegesText = 13;
constexpr int16_t kAccessItem = 6;
constexpr uint8_t kSubmenuKey = 0x1B;
constexpr int kMostOpenFiles = 50;
// The resource's items from this one on sit below the listed recent files.
constexpr int kFirstItemBelowList = 16, kLastItemBelowList = 19;
constexpr uint32_t kSubmenuItems = ItemRange(1, 3), kImportExportItems = ItemRange(1, 4);

// Sets the item's text when it differs (a set text rebuilds the item).
void SetItemText(MenuHandle menu, int16_t item, const uint8_t* text) {
    Str255 now{};
    GetItem(menu, item, now);
    // Both are Pascal strings: the first byte is the length, so length + 1 bytes cover the length
    // and the characters, and texts of unequal length already differ at byte 0.
    if (std::memcmp(now, text, size_t(text[0]) + 1) != 0) SetItem(menu, item, text);
}

}  // namespace

// Bit n stands for item n. With 3 files listed, bit 17 moves to 17 + 3 + 1 = 21. The new bit must
// stay below 32, so bit 19 allows at most 11 listed files.
uint32_t ShiftRecentItemBit(uint32_t mask, int bit, int16_t listed) {
    if (!(mask & (1u << bit))) return mask;
    return (mask & ~(1u << bit)) | (1u << (bit + listed + 1));
}

// Callers give item numbers as the resource has them; the mask is turned here into positions in
// the menu as it stands. With 3 files listed, items 2 and 17 become 2, 21 and the list's own 16 to
// 18.
void SetFileMenuItems(int16_t menu, uint32_t mask, bool enable) {
    const int16_t listed = RecentFilesListed();
    if (listed > 0) {
        // From the last down, so that a moved bit never lands on one still to move.
        for (int bit = kLastItemBelowList; bit >= kFirstItemBelowList; --bit)
            mask = ShiftRecentItemBit(mask, bit, listed);
        // The listed files follow item 2. Their bits are added after the shift, which would
        // otherwise move them too.
        if (mask & Items({2})) mask |= ItemRange(kFirstItemBelowList, 15 + listed);
    }
    EnableMenuItems(menu, mask, enable);
}

// Goes from the general to the particular: items are first set by window class, then the document
// or script branch turns some off again, so the order of the calls decides the outcome.
void FileMenuState(DocumentRecord* w) {
    // Comes first, since SetFileMenuItems places its bits by the number of files listed.
    if (RecentFiles().menuStale) RebuildRecentFileMenu();
    EnableMenu(kFile, Class() != kMenuClassModeless);
    SetFileMenuItems(kFile, Items({1, 2, 14, 17}), OpenFileCount() < kMostOpenFiles);
    SetFileMenuItems(kFile, Items({3}), FirstNonDialogWindow() != nullptr);
    SetFileMenuItems(kFile, Items({16}), true);
    const bool document = InClass({kMenuClassDocument, kMenuClassPaused});
    SetFileMenuItems(kFile, Items({12}), document || Class() == kMenuClassEditingOnly);
    SetFileMenuItems(kFile, Items({5, 6, 7, 9, 10, 13, 18}), document);
    DefineMenuState(w, !document);
    if (w && InClass({kMenuClassDocument, kMenuClassPaused, kMenuClassNoCommands,
                      kMenuClassEditingOnly})) {
        DocumentFileMenuState(w);
    } else if (Class() == kMenuClassScript) {
        SetFileMenuItems(kFile, Items({1, 2, 5, 6, 7, 9, 10, 11, 13, 14, 17, 18, 19}), false);
        DefineMenuState(w, true);
        if (UserAbortOff()) {
            SetFileMenuItems(kFile, Items({3, 16}), false);
            EnableMenuItems(kMode, ItemRange(1, 4), false);
        }
    }
}

// Gathers in mask the items to turn off; FileMenuState has set the others before. Items 5 and 12
// in the mask also shut the submenus under them.
void DocumentFileMenuState(DocumentRecord* w) {
    uint32_t mask = 0;
    if (NoAccess(w)) {
        mask = Items({10, 12, 13, 18});
    } else {
        if (w->windowMode == kModeFind) mask |= Items({10, 12, 18});
        if (IsCachedDoc(w)) mask |= Items({13});
        if (!Has(w, kPrivilegePrint)) mask |= Items({10, 18});
    }
    if (Paused()) {
        mask = Items({1, 2, 5, 6, 13, 14, 17});
        if (UserAbortOff()) mask |= Items({3, 16});
    }
    if (w->readOnly) mask |= Items({5, 6});
    SetFileMenuItems(kFile, mask, false);
    DefineMenuState(w, (mask & Items({5})) != 0);
    ImportExportMenuState(w, (mask & Items({12})) != 0);

    // Item 6: the Access Privileges submenu for the file's full owner here,
    // else a plain Change Password.
    MenuHandle file = MenuHandles(kFile);
    if (!file) return;
    Str255 text{};
    const bool owner = Has(w, kPrivilegeFullAccess) && w->workingFile == w->databaseFile;
    GetIndexedString(text, kWordList, owner ? kAccessPrivilegesText : kChangePasswordText);
    SetItemText(file, kAccessItem, text);
    uint8_t key = 0, mark = 0;
    GetItemCmd(file, kAccessItem, &key);
    GetItemMark(file, kAccessItem, &mark);
    if (owner) {
        // A submenu item has the key code 0x1B and the submenu's number as its mark. It is set up
        // only when either differs.
        if (key != kSubmenuKey || mark != kAccess) SetItemSubmenu(file, kAccessItem, kAccess);
        EnableMenu(kAccess, true);
        EnableMenuItems(kAccess, kSubmenuItems, true);
        return;
    }
    // With no password there is nothing to change.
    if (w->password[0] == 0) EnableMenuItem(kFile, kAccessItem, false);
    // Undoes what an owner's window left on the item; with key and mark still set it would go on
    // opening the submenu.
    if (key != 0 || mark != 0) {
        SetItemCmd(file, kAccessItem, 0);
        SetItemMark(file, kAccessItem, 0);
    }
    EnableMenu(kAccess, false);
    EnableMenuItems(kAccess, kSubmenuItems, false);
}

void DefineMenuState(DocumentRecord* w, bool disableAll) {
    if (disableAll || !w) {
        EnableMenu(kDefine, false);
        EnableMenuItems(kDefine, kSubmenuItems, false);
        return;
    }
    uint32_t off = 0;
    if (!Has(w, kPrivilegeFullAccess)) off |= Items({1, 2});
    if (!Has(w, kPrivilegeDesign)) off |= Items({3});
    // With neither privilege no item is left to choose, so item 5 of the File menu goes off as
    // well.
    if (off == kSubmenuItems) {
        EnableMenuItem(kFile, 5, false);
    } else {
        EnableMenu(kDefine, !Paused());
        EnableMenuItems(kDefine, kSubmenuItems, !Paused());
    }
    // Comes last, because the call above may turn all three on. A user with design but not full
    // access keeps item 3 alone.
    EnableMenuItems(kDefine, off, false);
}

void ImportExportMenuState(DocumentRecord* w, bool disableAll) {
    if (disableAll || !w) {
        EnableMenu(kImportExport, false);
        EnableMenuItems(kImportExport, kImportExportItems, false);
        return;
    }
    const bool layout = w->windowMode == kModeLayout;
    const bool restricted = Class() == kMenuClassEditingOnly || !w->hasFields;
    const bool writable = !w->readOnly && !ViewOnly(w);
    // Edit rights alone need at least one record to work on; the right to create serves an empty
    // file too.
    const bool records =
        writable && (Has(w, kPrivilegeCreate) || (Has(w, kPrivilegeEdit) && w->recordCount > 0));
    const bool container = EditKind(w) == kEditKindContainer && FieldWritable();
    // Item 2 follows the layout privilege in layout mode, and elsewhere needs a container being
    // edited in a writable field.
    const bool picture = layout ? writable && Has(w, kPrivilegeDesignLayouts) : container;
    const bool movie = !layout && container && MoviesAvailable();
    const bool exporting = FoundRecords(w) > 0 && Has(w, kPrivilegeExport);
    uint32_t off = 0;
    if (!records || restricted) off |= Items({1});
    if (!picture) off |= Items({2});
    if (!movie) off |= Items({3});
    if (!exporting || restricted) off |= Items({4});
    if (off == kImportExportItems) {
        EnableMenuItem(kFile, 12, false);
    } else {
        EnableMenu(kImportExport, !Paused());
        EnableMenuItems(kImportExport, kImportExportItems, !Paused());
    }
    EnableMenuItems(kImportExport, off, false);
}
