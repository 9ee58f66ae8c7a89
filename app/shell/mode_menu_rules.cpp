// The rules of the Mode and Select menus of Browse, Find and Preview.
#include <cstring>

#include "app/records/related_sets.h"
#include "app/records/relationships.h"
#include "app/shell/menu_rules.h"
#include "app/shell/menu_state.h"
#include "app/support/menu_calls.h"
#include "app/support/resource_access.h"
#include "shell/menu_rule_inputs.h"

using namespace menu_rules;

namespace {

// BrowseModeMenusState sets a baseline for the items of these two menus and then refines it, so
// later calls deliberately override earlier ones.
constexpr int16_t kMode = 4, kSelect = 5;
// First indexes into the string list for the four named items. Find mode uses strings 2 to 5 and
// the other modes 6 to 9, so item 15 gets string 5 or string 9.
constexpr int16_t kWordList = 32767, kRequestTexts = 2, kRecordTexts = 6;
// The items whose texts name requests in Find mode and records elsewhere.
constexpr int16_t kNamedItems[] = {6, 7, 8, 15};

void SetTextIfChanged(MenuHandle menu, int16_t item, const uint8_t* text) {
    Str255 now{};
    GetItem(menu, item, now);
    // Both are length-prefixed strings, so the comparison covers the length byte plus the text: 4
    // bytes for a three-letter word. Texts of different length already differ in the first byte.
    if (std::memcmp(now, text, size_t(text[0]) + 1) != 0) SetItem(menu, item, text);
}

// Step 4: Revert follows what the relationship involved allows.
void RevertItem(DocumentRecord* w) {
    const FieldEditingState& f = Editing();
    bool allowed = false;
    // The relationship of the field being edited decides; without an edit it is that of the
    // window's main instance. With neither, the item stays off.
    if (EditKind(w) != kEditKindNone && f.instance) {
        const uint16_t flags = f.instance->relationFlags;
        // Deletion of related records rules the item out. Otherwise creation must be allowed, or
        // the field must have been changed and not be of class 5.
        allowed = !(flags & relations::kDeleteRelated) &&
                  ((flags & relations::kAllowCreation) || (f.changed && f.summary.fieldClass != 5));
    } else if (w->mainInstance) {
        const uint16_t flags = w->mainInstance->relationFlags;
        allowed = (flags & relations::kAllowCreation) && !(flags & relations::kDeleteRelated);
    }
    // Only turns the item on. BrowseModeMenusState has turned it off beforehand, and
    // PortalRowItems may turn it off again afterwards.
    if (allowed) EnableMenuItem(kMode, 15, true);
}

// Step 6: the checks and texts of the Mode menu, rewritten only when the
// window's mode is not the one they were last set for.
void ModeChecksAndTexts(DocumentRecord* w) {
    MenuHandle mode = MenuHandles(kMode);
    // SyncModeMenus stores a no-mode value here when the last window goes, so that the checks are
    // set again for the next window.
    if (!mode || w->windowMode == MenuStateNow().modeMenuMode) return;
    CheckItem(mode, 1, w->windowMode == kModeBrowse);
    CheckItem(mode, 2, w->windowMode == kModeFind);
    CheckItem(mode, 4, w->windowMode == kModePreview);
    const int16_t first = w->windowMode == kModeFind ? kRequestTexts : kRecordTexts;
    for (int16_t i = 0; i < 4; ++i) {
        Str255 text{};
        GetIndexedString(text, kWordList, int16_t(first + i));
        SetTextIfChanged(mode, kNamedItems[i], text);
    }
    // Recorded last, after the checks and texts have been set. With the menu missing, the early
    // return leaves the old value, so the work is still due.
    SetModeMenuMode(w->windowMode);
}

// Step 8 with a portal row selected: the row's own records.
void PortalRowItems(DocumentRecord* w, int32_t n) {
    const FieldEditingState& f = Editing();
    RelationInstance* portal = f.instance;
    const DocumentRecord* related = portal && portal->document ? portal->document : nullptr;
    int32_t rows = 0;
    // A stored count of zero is not taken as final; the related records are then counted.
    if (related) rows = portal->relatedCount ? portal->relatedCount : CountRelatedRecords(portal);
    // Rows count from 1: with 3 related records, rows 1 to 3 are valid and 0 and 4 are not.
    const bool valid = related && f.portalRow > 0 && f.portalRow <= rows;
    const uint16_t relation = portal ? portal->relationFlags : 0;
    // Asks for the create privilege in the related file, not in the window's own, and for a
    // relationship that allows creation.
    EnableMenuItem(
        kMode, 7,
        valid && Has(related, kPrivilegeCreate) && (relation & relations::kAllowCreation));
    EnableMenuItems(
        kMode, Items({8, 16}),
        valid && Has(related, kPrivilegeDelete) && (f.portalOptions & kPortalAllowsDeletion));
    EnableMenuItems(kMode, Items({12, 13, 15}), false);
    // Not offered in the menus; a script's step may still ask for them,
    // with the privileges and records they need.
    const bool single = !FullUpdate();
    EnableMenuItem(kMode, 6, single && Has(w, kPrivilegeCreate));
    EnableMenuItem(kMode, 9, single && Has(w, kPrivilegeDelete));
    // In a full update this turns off the item that BrowseModeMenusState has just enabled for n >
    // 0.
    EnableMenuItem(kMode, 11, single && n > 0);
}

void RecordItems(DocumentRecord* w, int32_t n) {
    EnableMenuItems(kMode, Items({6, 7}), Has(w, kPrivilegeCreate));
    // Overrides the line above: with the create privilege but no found records, item 6 stays on
    // and item 7 goes off.
    if (n == 0) EnableMenuItem(kMode, 7, false);
    // Nothing is needed for n == 0, since the baseline has already turned these items off.
    if (n > 0) EnableMenuItems(kMode, Items({8, 9, 16}), Has(w, kPrivilegeDelete));
    const FieldEditingState& f = Editing();
    // Items 12 and 13 concern the field being edited, so the edit must be in this window and in
    // the record itself; otherwise they keep the baseline's off state.
    if (f.window == w && f.place == kEditPlaceRecord && f.kind != kEditKindNone) {
        EnableMenuItem(kMode, 12, FieldWritable() && f.summary.fieldClass == 1);
        EnableMenuItem(kMode, 13, Has(w, kPrivilegeEdit));
    }
}

}  // namespace

// Classes not listed keep what DisableDocumentMenus set. The no-commands class is let through, and
// in Browse, Find and Preview its two titles are disabled at the end.
void ModeMenusState(DocumentRecord* w) {
    if (!w || !InClass({kMenuClassDocument, kMenuClassPaused, kMenuClassNoCommands,
                        kMenuClassEditingOnly}))
        return;
    if (w->windowMode == kModeLayout)
        LayoutMenusState(w);
    else
        BrowseModeMenusState(w);
}

// Layout mode asks for the right to design layouts; Browse asks for a text field under edit. Find
// and Preview give false, as does a null window or another class.
bool CanFormatText(DocumentRecord* w) {
    if (!w || !InClass({kMenuClassDocument, kMenuClassPaused, kMenuClassEditingOnly})) return false;
    if (w->windowMode == kModeLayout) return LayoutEditable(w) && Has(w, kPrivilegeDesignLayouts);
    // One of these flags is enough to refuse formatting.
    constexpr uint16_t kNoFormat = kEditFieldReadOnly | kEditFieldNoFormat1 | kEditFieldNoFormat2;
    return LayoutEditable(w) && w->windowMode == kModeBrowse && EditKind(w) == kEditKindText &&
           !(Editing().flags & kNoFormat);
}

void BrowseModeMenusState(DocumentRecord* w) {
    const uint8_t mode = w->windowMode;
    const int32_t n = FoundRecords(w);
    const bool editingOnly = Class() == kMenuClassEditingOnly;
    // The mode items go off for editing-only access, and also while a script is paused with user
    // abort turned off. A paused script that permits abort leaves them on.
    EnableMenuItems(kMode, ItemRange(1, 4), !editingOnly && !(Paused() && UserAbortOff()));
    if (!Has(w, kPrivilegeDesignLayouts)) EnableMenuItem(kMode, 3, false);
    // Here the Select menu and Mode items 6 to 17 go off together; the other branch sets them one
    // by one.
    if (NoAccess(w) || Paused() || editingOnly) {
        EnableMenu(kSelect, false);
        EnableMenuItems(kMode, ItemRange(6, 17), false);
    } else {
        EnableMenu(kSelect, true);
        EnableMenuItem(kSelect, 3, w->recordCount > 0 && w->requestCount > 0);
        EnableMenuItem(kSelect, 4, mode == kModeFind);
        EnableMenuItem(kSelect, 1, w->foundSubset || mode == kModeFind);
        EnableMenuItem(kSelect, 2, mode == kModeBrowse);
        EnableMenuItems(kSelect, Items({9, 10}), mode != kModePreview);
        // The baseline for the items set further down. Item 10 is left out and keeps its state;
        // item 11 is set two lines below.
        EnableMenuItems(kMode, ItemRange(6, 9) | ItemRange(12, 17), false);
        EnableMenuItem(kMode, 2, w->recordCount > 0);
        EnableMenuItem(kMode, 11, n > 0 && mode != kModeFind);
        EnableMenuItems(kSelect, Items({6, 7}), mode == kModeBrowse && n > 0);
    }
    // Must follow the baseline, which would switch the item off again, and precede PortalRowItems,
    // which has the last word on it.
    RevertItem(w);
    if (MenuHandle select = MenuHandles(kSelect)) {
        CheckItem(select, 9, !w->listView);
        CheckItem(select, 10, w->listView != 0);
    }
    ModeChecksAndTexts(w);
    // Undoes an earlier disabling of the title, which makes the no-commands test at the end
    // necessary.
    EnableMenu(kMode, true);
    // The conditions for changing records at all; the two helpers below test just the finer
    // privileges and counts.
    const bool records = !Paused() && !editingOnly && !w->readOnly && !NoAccess(w) && !ViewOnly(w);
    if (mode == kModeBrowse && records) {
        if (EditKind(w) == kEditKindPortalRow)
            PortalRowItems(w, n);
        else
            RecordItems(w, n);
    }
    if (mode == kModeFind && !NoAccess(w)) {
        EnableMenuItems(kMode, Items({6, 7, 17}), true);
        // Deleting needs a request to spare: with one request these items are off, with two they
        // are on.
        EnableMenuItems(kMode, Items({8, 16}), w->requestCount > 1);
    }
    if (Class() == kMenuClassNoCommands) {
        EnableMenu(kMode, false);
        EnableMenu(kSelect, false);
    }
}
