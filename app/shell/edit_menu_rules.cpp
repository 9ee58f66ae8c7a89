// The rules of the Edit menu and its Paste Special, Spelling and
// Preferences submenus, and the texts of Undo and Paste.
#include <cstring>

#include "app/docwindow/undo_actions.h"
#include "app/exchange/spelling_state.h"
#include "app/shell/application.h"
#include "app/shell/menu_rules.h"
#include "app/support/menu_calls.h"
#include "app/support/resource_access.h"
#include "shell/menu_rule_inputs.h"
#include "toolbox/text_editor.h"

using namespace menu_rules;

namespace {

constexpr int16_t kEdit = 3, kPasteSpecial = 10, kSpelling = 12, kObjects = 21, kPreferences = 29;
constexpr int16_t kPasteList = 57, kWordList = 32767;
constexpr int16_t kCheckRecordText = 16, kCheckLayoutText = 17;

void EnableItems(int16_t menu, uint32_t mask, bool enable) {
    EnableMenuItems(menu, mask, enable);
}

// Joins length-prefixed strings and cuts at 255 characters, the most a length byte can hold. A
// text of 250 with 10 to add has room for 5 and ends at 255.
void Append(uint8_t* text, const uint8_t* more) {
    const size_t room = 255 - text[0], n = more[0] < room ? more[0] : room;
    std::memcpy(text + 1 + text[0], more + 1, n);
    text[0] = uint8_t(text[0] + n);
}

// The item is rewritten only if its text differs. The comparison begins with the length byte, so
// texts of different length already differ there and the count from the new text is enough.
void SetTextIfChanged(int16_t menu, int16_t item, const uint8_t* text) {
    MenuHandle handle = MenuHandles(menu);
    if (!handle) return;
    Str255 now{};
    GetItem(handle, item, now);
    if (std::memcmp(now, text, size_t(text[0]) + 1) != 0) SetItem(handle, item, text);
}

// The key of the record a field is edited on: of its relation instance,
// else of the window's found set.
const uint8_t* CurrentRecordKey(const DocumentRecord* w) {
    const RelationInstance* r = Editing().instance ? Editing().instance : w->mainInstance;
    return r ? r->recordKey.data() : nullptr;
}

bool RemembersRecord(const DocumentRecord* d) {
    return d && d->lastRecordKey != kNoRecordRoom;
}

// Called while the submenu is enabled. A related field can belong to another file, so the index
// and last record rules ask the field's own document and fall back on the window's.
void PasteSpecialItems(DocumentRecord* w) {
    const FieldEditingState& f = Editing();
    const uint8_t mode = w->windowMode;
    const bool browseOrFind = mode == kModeBrowse || mode == kModeFind;
    const DocumentRecord* owner = f.fieldDocument ? f.fieldDocument : w;
    const bool valueClass = f.summary.fieldClass == 1 || f.summary.fieldClass == 2;
    // A field without an index still qualifies if one may be made on demand, which needs a file
    // that can be written to.
    const bool indexed = (f.summary.indexFlags & kFieldIndexed) ||
                         (!(f.summary.indexFlags & kFieldNoIndexOnDemand) && !owner->readOnly);
    EnableMenuItem(kPasteSpecial, 1,
                   browseOrFind && valueClass && f.summary.type != kFieldContainer && indexed);
    bool lastRecord = FieldWritable() && RemembersRecord(owner);
    // In Find mode a remembered record is enough. In Browse mode the current record must also
    // differ from it, as copying a record from itself has no use; a missing current key counts as
    // different. Other modes turn the items off.
    if (lastRecord && mode != kModeFind) {
        const uint8_t* current = CurrentRecordKey(w);
        lastRecord = mode == kModeBrowse &&
                     !(current && std::memcmp(current, owner->lastRecordKey.data(), 8) == 0);
    }
    EnableItems(kPasteSpecial, Items({2, 15}), lastRecord);
    EnableItems(kPasteSpecial, Items({4, 5, 6}),
                mode == kModeLayout || (EditKind(w) != kEditKindContainer && FieldWritable()));
    EnableItems(kPasteSpecial, Items({8, 9, 10, 11, 12, 14}), mode == kModeLayout);
}

// Step 8: what the mode allows without a field being edited.
void ModeItems(DocumentRecord* w) {
    // The cases just turn items on, so an early break leaves them off. This depends on
    // EditMenuState having disabled the group beforehand.
    switch (w->windowMode) {
        case kModeLayout:
            if (!Has(w, kPrivilegeDesignLayouts) || !LayoutEditable(w)) break;
            EnableItems(kEdit, Items({5, 6, 19}), ClipboardKinds() != 0);
            EnableItems(kEdit, Items({10, 17}), true);
            EnableItems(kEdit, Items({3, 4, 7, 9}), w->selectedObjectCount > 0);
            break;
        case kModeFind:
            if (!NoAccess(w)) EnableMenuItem(kEdit, 4, true);
            break;
        case kModeBrowse:
            if (Paused() || NoAccess(w)) break;
            EnableItems(kEdit, Items({4, 18}), EditKind(w) == kEditKindNone && FoundRecords(w) > 0);
            break;
        default:
            EnableMenuItem(kEdit, 4, Running() || PreviewPageCache() == w);
            break;
    }
}

// Step 9: what the field being edited allows, over the mode's.
void FieldItems(DocumentRecord* w) {
    // Runs after ModeItems and may turn its choices off again: a text field without a selection
    // disables item 4 even if the mode had enabled it. A kind without a case keeps what the mode
    // decided.
    const uint8_t kind = EditKind(w);
    const bool writable = FieldWritable();
    switch (kind) {
        case kEditKindContainer: {
            // A running script counts as having data, so a command is not disabled just because
            // the container is empty at the moment.
            const bool data = Editing().containerHasData || Running();
            EnableItems(kEdit, Items({5, 6, 19}),
                        (ClipboardKinds() & kClipContainerKinds) && writable);
            EnableItems(kEdit, Items({3, 7}), data && writable);
            EnableMenuItem(kEdit, 4, data);
            break;
        }
        case kEditKindText:
        case kEditKindList:
        case kEditKindPopup: {
            EnableItems(kEdit, Items({10, 17}), kind == kEditKindText);
            EnableItems(kEdit, Items({5, 6, 19}), (ClipboardKinds() & kClipTextKinds) && writable);
            // List and popup fields have no partial selection, so their whole value counts as
            // selected. In a text field the editor must have a selection unless a script is
            // running.
            const bool selection = Running() || kind != kEditKindText ||
                                   (Editing().editor && QTEIsSelected(Editing().editor));
            EnableItems(kEdit, Items({3, 7}), selection && writable);
            EnableMenuItem(kEdit, 4, selection);
            break;
        }
        case kEditKindPortalRow:
            EnableMenuItem(kEdit, 4, true);
            break;
        default:
            break;
    }
}

}  // namespace

// Sets the Edit menu by the current menu class, then its Preferences submenu, and the item texts
// last. The texts must come last because UndoPasteItemTexts reads whether items 1 and 5 are
// enabled.
void EditMenusState(DocumentRecord* w) {
    EnableMenu(kEdit, true);
    switch (Class()) {
        case kMenuClassNoWindows:
        case kMenuClassOtherWindow:
        case kMenuClassNoCommands:
            // The whole range is turned off first and item 16 turned back on; the other order
            // would lose it.
            EnableItems(kEdit, ItemRange(1, 19), false);
            EnableMenuItem(kEdit, 16, true);
            break;
        case kMenuClassModeless:
            EnableItems(kEdit, ItemRange(8, 19), false);
            EnableItems(kEdit, Items({1, 3, 4, 5, 6, 7, 10}), Shell().modelessDialog == nullptr);
            break;
        case kMenuClassDocument:
        case kMenuClassPaused:
        case kMenuClassEditingOnly:
            if (w) {
                EditMenuState(w);
                SpellingMenuState(w);
            }
            break;
        case kMenuClassScript:
            // The menu is live only while the script is not running, and then just with item 4.
            EnableMenu(kEdit, !Running());
            EnableItems(kEdit, ItemRange(1, 19), false);
            EnableMenuItem(kEdit, 4, !Running());
            break;
        default:
            break;
    }
    PreferencesMenuState(w);
    // For the other classes the texts are made without a window, so the Undo text does not
    // describe a document that the menu is not serving.
    const bool own = InClass({kMenuClassDocument, kMenuClassPaused, kMenuClassEditingOnly});
    UndoPasteItemTexts(own ? w : nullptr);
}

// Works in layers: clear the items, enable what the mode allows, then let the edited field adjust
// that. The order decides the result, since each layer writes over the one before.
void EditMenuState(DocumentRecord* w) {
    const uint8_t kind = EditKind(w);
    const FieldEditingState& f = Editing();
    const bool fieldText =
        (kind == kEditKindText || kind == kEditKindList || kind == kEditKindPopup) &&
        (f.place == kEditPlaceRecord || f.place == kEditPlaceLayoutText);
    // Layout text counts as the context if the layout may be edited and no text editor is active
    // in this window. With an editor active, the field's own kind and place decide.
    const bool layoutText = LayoutEditable(w) && !(f.window == w && f.editor) &&
                            w->windowMode == kModeLayout && Has(w, kPrivilegeDesignLayouts);
    const bool textContext = fieldText || layoutText;
    const bool pasteSpecial = textContext || (FieldWritable() && kind == kEditKindContainer);

    EnableMenuItem(kEdit, 1, w->undoKind != 0);
    // Clears items 3 to 10 and 17 to 19, the ones the mode and field rules turn on again. Without
    // it they would keep their state from the previous update.
    EnableItems(kEdit, ItemRange(3, 10) | Items({17, 18, 19}), false);
    EnableMenuItem(kEdit, 12, pasteSpecial);
    EnableMenu(kPasteSpecial, pasteSpecial);
    if (pasteSpecial) PasteSpecialItems(w);
    EnableItems(kEdit, Items({13, 16}), !Paused());
    EnableMenu(kObjects, !Paused());
    ObjectsMenuState(w);
    // The clipboard kinds are read by both rule steps below, so they have to be refreshed first.
    RefreshClipboardKinds();
    ModeItems(w);
    FieldItems(w);
}

// Spelling needs a record mode with access or a layout that may be edited. When it is not allowed,
// the submenu is disabled as a whole and the rest of its items are left as they were.
void SpellingMenuState(DocumentRecord* w) {
    const uint8_t mode = w->windowMode;
    const bool allowed =
        (mode == kModeBrowse && !NoAccess(w)) ||
        (mode == kModeLayout && Has(w, kPrivilegeDesignLayouts) && LayoutEditable(w));
    EnableMenuItem(kEdit, 14, allowed);
    EnableMenu(kSpelling, allowed);
    EnableMenuItem(kSpelling, 7, allowed);
    if (!allowed) return;
    const bool ready = SpellingAvailable(w);
    const int32_t n = FoundRecords(w);
    const FieldEditingState& f = Editing();
    EnableMenuItem(kSpelling, 1,
                   ready && EditKind(w) == kEditKindText && f.editor && QTEIsSelected(f.editor));
    // Checking a layout needs no records, while the record check needs at least one in the found
    // set. The text set below for this item changes with the mode in the same way.
    EnableMenuItem(kSpelling, 2, ready && (n > 0 || mode == kModeLayout));
    Str255 text{};
    GetIndexedString(text, kWordList, mode == kModeLayout ? kCheckLayoutText : kCheckRecordText);
    SetTextIfChanged(kSpelling, 2, text);
    EnableMenuItem(kSpelling, 3, ready && n > 0 && mode == kModeBrowse);
    EnableMenuItem(kSpelling, 5, QuestionableWordFlagged());
    EnableMenuItem(kSpelling, 8, ready && HasUserDictionary(w));
}

// Items 2 and from 4 to the end need a document. Counting the items at run time takes in entries
// added to the end of the menu.
void PreferencesMenuState(DocumentRecord* w) {
    MenuHandle menu = MenuHandles(kPreferences);
    if (!menu) return;
    EnableMenuItem(kPreferences, 2, w != nullptr);
    for (int16_t item = 4; item <= CountMItems(menu); ++item)
        EnableMenuItem(kPreferences, item, w != nullptr);
}

// Writes the texts of Undo and Paste from the state of the menu, so the items must already be
// enabled or disabled. Without a window, Undo gets one of two fixed texts, chosen by whether its
// item is enabled.
void UndoPasteItemTexts(DocumentRecord* w) {
    Str255 text{}, part{};
    if (!w) {
        GetIndexedString(text, kUndoStringList,
                         IsMenuItemEnabled(kEdit, 1) ? kUndoPrefixText : kCannotUndoText);
    } else {
        UndoItemText(w, text);
    }
    SetTextIfChanged(kEdit, 1, text);

    DescribeClipboard(w);
    GetIndexedString(text, kPasteList, 1);
    // The Paste text is a beginning, the clipboard's description and an ending. With Paste
    // disabled the description is left out and the two fixed parts are joined directly.
    if (IsMenuItemEnabled(kEdit, 5)) Append(text, ClipboardDescription());
    GetIndexedString(part, kPasteList, 2);
    Append(text, part);
    SetTextIfChanged(kEdit, 5, text);
}
