// The relationship pop-up menu.
#include "app/commands/relationship_menu.h"

#include <array>
#include <cstring>

#include "app/commands/define_relationships.h"
#include "app/files/documents.h"
#include "app/records/named_objects.h"
#include "app/records/object_menu.h"
#include "app/records/relationships.h"
#include "app/support/menu_calls.h"
#include "app/support/shell_strings.h"
#include "toolbox/menus.h"

namespace {

constexpr int16_t kStrings = 900;
constexpr int16_t kDefineText = 1, kCurrentBefore = 3, kCurrentAfter = 4;
constexpr size_t kKeyRoom = 6;

// Relationship keys are serial numbers of at most five bytes; a longer
// one names no relationship and is not taken.
void TakeKey(uint8_t* to, const uint8_t* from) {
    // The length byte counts toward the room: a length of 5 fills all 6 bytes, while a length of 6
    // fails the test and leaves the old key in place.
    if (from[0] < kKeyRoom) PStrCopy(from, to);
}

void Remember(DocumentRecord* d, const uint8_t* key) {
    TakeKey(d->lastRelationshipKey.data(), key);
}

// "Current File ("name")" from the two halves around the file's name.
void CurrentFileText(DocumentRecord* d, uint8_t* text) {
    uint8_t before[256], after[256];
    GetIndexedString(before, kStrings, kCurrentBefore);
    GetIndexedString(after, kStrings, kCurrentAfter);
    PStrConcat3(text, before, FileSpecName(&d->spec), after);
}

DocumentRecord* RelatedDocument(DocumentRecord* d, const uint8_t* key) {
    DocumentRecord* target = nullptr;
    // A relationship that is not found gives null, so two lookups can be compared as plain
    // pointers.
    return FindRelationship(d, key, true, &target) ? target : nullptr;
}

}  // namespace

void BuildRelationshipMenu(DocumentRecord* d, int16_t item, DialogPtr dialog, MenuHandle* menu,
                           bool currentFile, const uint8_t* key) {
    static const uint8_t kTitle[] = {1, 'x'};
    *menu = NewMenu(int16_t(kRelationshipMenuBase + item), kTitle);
    if (!*menu) return;
    FillRelationshipMenu(d, item, dialog, *menu, currentFile);
    // Comes after the fill, which attaches the menu to the pop-up, so that the value set here
    // refers to the finished items.
    SetRelationshipMenuValue(d, item, *menu, currentFile, key);
    const uint8_t none[] = {0};
    Remember(d, key ? key : none);
}

// Rebuilds the items in place. With the current file and two relationships the menu reads: 1
// current file, 2 separator, 3 and 4 relationships, 5 separator, 6 define.
// SetRelationshipMenuValue and ReadRelationshipPopup count on this layout, so a change here has to
// be made there too.
void FillRelationshipMenu(DocumentRecord* d, int16_t item, DialogPtr, MenuHandle menu,
                          bool currentFile) {
    static const uint8_t kPlaceholder[] = {1, 'x'}, kSeparator[] = {1, '-'};
    // Deletes from the end, so the numbers of the items still to go do not shift.
    for (int16_t n = CountMItems(menu); n > 0; --n) DelMenuItem(menu, n);
    FillObjectMenu(d, objects::kRelationship, menu, nullptr, nullptr);
    // Must be asked before the other items go in, while the count still covers relationships only.
    const bool any = CountMItems(menu) > 0;
    if (currentFile) {
        // Both items are inserted at the front, so the later one ends up as item 1 and the
        // separator as item 2.
        InsMenuItem(menu, kSeparator, 0);
        InsMenuItem(menu, kPlaceholder, 0);
        uint8_t text[256];
        CurrentFileText(d, text);
        // The text is set separately because inserting or appending an item interprets
        // metacharacters, which a file name may contain; SetItem takes the text literally.
        SetItem(menu, 1, text);
    }
    if (any) M_AppendMenu(menu, kSeparator);
    uint8_t define[256];
    GetIndexedString(define, kStrings, kDefineText);
    M_AppendMenu(menu, kPlaceholder);
    const int16_t last = CountMItems(menu);
    SetItem(menu, last, define);
    if (d->readOnly || !(d->privileges & kPrivilegeFullAccess)) DisableItem(menu, last);
    SetItemPopupMenu(item, 0, GetPopupValue(item), menu, 1, 0, 1);
}

void SetRelationshipMenuValue(DocumentRecord* d, int16_t item, MenuHandle, bool currentFile,
                              const uint8_t* key) {
    int16_t value = currentFile ? 1 : 0;
    // Given up at the lock question, the relationship is not placed: the
    // pop-up shows none.
    if (key && key[0] && LockObjectKind(d, objects::kRelationship)) {
        const int32_t at = ObjectOrderIndex(d, objects::kRelationship, key, false);
        UnlockObjectKind(d, objects::kRelationship);
        // The index counts from 0 and menu items from 1, with two more items ahead when the
        // current file is offered: index 0 becomes item 3, or item 1 without it. A key that is not
        // found gives 0.
        value = at < 0 ? 0 : int16_t(at + 1 + (currentFile ? 2 : 0));
    }
    SetPopupValue(item, value);
}

bool ReadRelationshipPopup(DocumentRecord* d, int16_t item, DialogPtr dialog, MenuHandle menu,
                           bool currentFile, uint8_t* key) {
    const int16_t chosen = GetPopupValue(item);
    if (!key) return false;
    // The old key is kept because the branches below write into key, and the result depends on
    // comparing the two.
    std::array<uint8_t, 256> old{};
    PStrCopy(key, old.data());
    bool relatedChanged = false;
    if (currentFile && chosen == 1) {
        key[0] = 0;
    } else if (chosen == CountMItems(menu)) {
        // Editing definitions can point the same key at another file. Comparing the related
        // documents before and after catches that change, which the key comparison at the end
        // would miss.
        DocumentRecord* before = RelatedDocument(d, key);
        DefineRelationshipsCommand(d, key);
        relatedChanged = RelatedDocument(d, key) != before;
        FillRelationshipMenu(d, item, dialog, menu, currentFile);
        SetRelationshipMenuValue(d, item, menu, currentFile, key);
    } else {
        std::array<uint8_t, 256> nth{};
        const int32_t n = chosen - (currentFile ? 2 : 0);
        // When no relationship has this number, the key stays as it was.
        if (GetNthObjectKey(d, objects::kRelationship, n, nth.data())) TakeKey(key, nth.data());
    }
    Remember(d, key);
    // Compares the length byte together with the text, hence key[0] + 1 bytes.
    return relatedChanged || !EqualBytes(key, old.data(), key[0] + 1);
}

void DisposeRelationshipMenu(MenuHandle* menu) {
    // The pointer is cleared after disposal, so a second call does nothing.
    if (!*menu) return;
    // The menu leaves the menu list before its memory is released; otherwise the list would still
    // refer to it.
    DeleteMenu(GetMenuID(*menu));
    M_DisposeMenu(*menu);
    *menu = nullptr;
}
