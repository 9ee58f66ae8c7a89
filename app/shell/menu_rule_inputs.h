// What every menu rule reads, in one place: the situation's class, the
// script's state, the window's layout access and found set, the field
// being edited as the rule's window sees it, and the mask helpers.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "app/docwindow/field_editing.h"
#include "app/files/document_record.h"
#include "app/records/relation_instance.h"
#include "app/shell/menu_state.h"

namespace menu_rules {

// View flags the rules read (bits of DocumentRecord::viewFlags; the Show
// and Arrange menus' options are read from windowFlags).
enum : uint32_t {
    kViewStatusShown = 1u << 7,
    kViewNoAccess = 1u << 14,
    kViewFormatsDiffer = 1u << 17,
    kViewSystemFormats = 1u << 18,
    kViewViewOnly = 1u << 19,
    kViewShowObjects = 1u << 24,
    kViewStatusLocked = 1u << 26,
};
// Edit scripts: a privilege only the Script menu reads.
constexpr uint16_t kPrivilegeEditScripts = 0x0080;

// A mask of the items given.
constexpr uint32_t Items(std::initializer_list<int> items) {
    uint32_t mask = 0;
    for (int item : items) mask |= 1u << item;
    return mask;
}
// Items first to last.
constexpr uint32_t ItemRange(int first, int last) {
    uint32_t mask = 0;
    for (int item = first; item <= last; ++item) mask |= 1u << item;
    return mask;
}

uint8_t Class();
bool InClass(std::initializer_list<uint8_t> classes);
bool Running();
bool Paused();
bool UserAbortOff();
bool FullUpdate();

bool NoAccess(const DocumentRecord* w);
bool ViewOnly(const DocumentRecord* w);
// Not read-only, and the layout neither without access nor view-only.
bool LayoutEditable(const DocumentRecord* w);
bool Has(const DocumentRecord* w, uint16_t privilege);
// The records of the window's found set.
int32_t FoundRecords(DocumentRecord* w);

// The field being edited, read once per update (Refresh) and shared by
// the rules of that update.
void RefreshEditing();
const FieldEditingState& Editing();
// The edit kind as the window sees it: 0 unless its own field is edited.
uint8_t EditKind(const DocumentRecord* w);
bool FieldWritable();

}  // namespace menu_rules
