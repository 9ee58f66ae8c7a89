// What every menu rule reads.
#include "shell/menu_rule_inputs.h"

#include <algorithm>

#include "app/records/related_sets.h"
#include "app/scripts/script_state.h"
#include "app/shell/menu_state.h"

namespace menu_rules {

namespace {

// A copy that lasts until the next RefreshEditing, so the rules of one update agree on the field
// being edited even if editing changes meanwhile.
FieldEditingState g_editing;

}  // namespace

uint8_t Class() {
    return MenuStateNow().stateClass;
}

bool InClass(std::initializer_list<uint8_t> classes) {
    // An empty list matches no class.
    return std::find(classes.begin(), classes.end(), Class()) != classes.end();
}

bool Running() {
    return CurrentScript().running != 0;
}

bool Paused() {
    return CurrentScript().paused != 0;
}

bool UserAbortOff() {
    return CurrentScript().allowAbort == 0;
}

bool FullUpdate() {
    return MenuStateNow().allMenusUpdate;
}

bool NoAccess(const DocumentRecord* w) {
    // Either the window's flag or the layout's own setting is enough to deny access.
    return (w->viewFlags & kViewNoAccess) || w->layoutNoAccess;
}

bool ViewOnly(const DocumentRecord* w) {
    return (w->viewFlags & kViewViewOnly) != 0;
}

bool LayoutEditable(const DocumentRecord* w) {
    return !w->readOnly && !NoAccess(w) && !ViewOnly(w);
}

bool Has(const DocumentRecord* w, uint16_t privilege) {
    // True if the window holds at least one of the bits passed, not necessarily all of them.
    return (w->privileges & privilege) != 0;
}

int32_t FoundRecords(DocumentRecord* w) {
    // A window with a main instance counts that instance's related records; otherwise the window's
    // own found count is used.
    return w->mainInstance ? CountRelatedRecords(w->mainInstance) : w->foundCount;
}

void RefreshEditing() {
    g_editing = CurrentFieldEditing();
}

const FieldEditingState& Editing() {
    return g_editing;
}

uint8_t EditKind(const DocumentRecord* w) {
    // Accepts a null window and gives kEditKindNone for it, as for a window whose field is not the
    // one being edited.
    return w && g_editing.window == w ? g_editing.kind : uint8_t(kEditKindNone);
}

bool FieldWritable() {
    // Tests only the read-only flag. It does not tell whether a field is being edited or in which
    // window; EditKind answers that.
    return !(g_editing.flags & kEditFieldReadOnly);
}

}  // namespace menu_rules
