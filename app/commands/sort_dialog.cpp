// The Sort dialog: a work copy of a stored sort order edited through the
// field list and the order list, and written back when the dialog ends.
#include "app/commands/sort_dialog.h"

#include <algorithm>
#include <cstring>

#include "app/calc/language_popup.h"
#include "app/commands/relationship_menu.h"
#include "app/commands/value_list_menu.h"
#include "app/records/field_definitions.h"
#include "app/records/field_lists.h"
#include "app/records/relationships.h"
#include "app/records/sort_orders.h"
#include "app/scripts/script_state.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/key_paths.h"
#include "app/slots/long_value_slots.h"
#include "app/slots/work_slot.h"
#include "app/support/dialog_items.h"
#include "app/support/errors.h"
#include "app/support/shell_strings.h"

using namespace catalog;

namespace {

using slots::Slot;

// Items of dialogs 5021 and 5022.
enum : int16_t {
    kItemSort = 1,
    kItemDone = 2,  // OK in "Specify Sort"
    kItemMove = 3,  // Move, or Clear while an entry is selected
    kItemUnsort = 4,
    kItemClearAll = 5,
    kItemFields = 6,
    kItemOrder = 7,
    kItemAscending = 8,
    kItemDescending = 9,
    kItemCustom = 10,
    kItemRelationship = 11,
    kItemSummaries = 14,
    kItemValueList = 15,
    kItemOverride = 16,
    kItemLanguage = 17,
    kItemPictures = 20,  // 20 to 22: the pictures of the three orders
    kItemCancel = 23,
};
constexpr int16_t kOrderPictures = 560;
constexpr int16_t kSpecifyDialog = 5021, kSortRecordsDialog = 5022;
// The button texts of item 3 (string list 12).
constexpr int16_t kButtonTexts = 12, kMoveText = 3, kClearText = 4;

enum : int16_t {
    kNoSuchField = 102,
    kNoAccess = 200,
    kUnusableOrder = 404,
    kTwoSummaries = 4050,
    kNotSortable = 4051,
    kAlreadyInOrder = 4052,
    kOnlySummaries = 4053,
};

// The bits that say how an entry is ordered. SetEntryOrder replaces them as a group and builds the
// new one as 1 << n, so their positions have to follow the order of the radio buttons 8 to 10.
constexpr uint8_t kOrderBits = kSortAscending | kSortDescending | kSortByValueList;
// The document's view flag: the current set is sorted by a summary field.
constexpr uint32_t kViewSortedBySummary = 1u << 15;

constexpr KeyPath kKeyBeforeEntries{kBeforeFirst};
constexpr KeyPath kLastCatalogKey{kPastLast};
// The work copy of an order lies in the third slot at kWorkLevel/leaf.
constexpr KeyPath kSortWorkKey{scratch::kSortWork};
constexpr KeyPath kSortOrderKey{sort_work::kOrderCopy};
constexpr KeyPath kWorkLevel{scratch::kSortWork, sort_work::kOrderCopy};

// The state of the innermost dialog in progress; RunSortDialog puts the previous value back when
// it ends.
SortDialogState* gRunning = nullptr;

// With several bits in the mask, one of them being set is enough. Has(s, kSortNoOrderOptions |
// kSortNoLanguage) is therefore true when either option is on.
bool Has(const SortDialogState& s, uint8_t bit) {
    return (s.options & bit) != 0;
}

// The file that holds the fields of a relationship (the document itself
// for the empty key); none when the relationship is not found.
DocumentRecord* FieldsFile(DocumentRecord* document, const uint8_t* relation) {
    DocumentRecord* target = nullptr;
    return FindRelationship(document, relation, true, &target) ? target : nullptr;
}

void ClassAndType(DocumentRecord* document, const uint8_t* relation, const uint8_t* field,
                  uint8_t* fieldClass, uint8_t* type) {
    *fieldClass = *type = 0;
    // Class and type stay 0 when the relationship leads to no file.
    if (DocumentRecord* file = FieldsFile(document, relation))
        GetFieldClassType(file, field, fieldClass, type);
}

bool Unsortable(uint8_t fieldClass, uint8_t type) {
    return type == kFieldContainer || fieldClass == kFieldGlobal;
}

// ---- The pop-ups: relationship (item 11), value list (15), language (17) ----

namespace sortpopups {
// The radio group of the three orders as a key entry of the dialog
// (buttons are of kind 10).
constexpr int16_t kRadioKind = 10;
constexpr int16_t kPopupOption = 10, kLanguageOption = 16;

void AddRadioKeys(SortDialogState&) {
    AddDialogKeyEntry(kRadioKind, kItemAscending, kItemDescending, kItemCustom);
}
void BuildRelationships(SortDialogState& s) {
    BuildRelationshipMenu(s.document, kItemRelationship, s.dialog, &s.relationshipMenu, true,
                          s.relationKey.data());
}
// Whether the choice (or its related file) changed.
bool ReadRelationship(SortDialogState& s) {
    // The answer is also true when the key stayed the same but its related file changed, so the
    // caller knows to refill the field list in both cases.
    return ReadRelationshipPopup(s.document, kItemRelationship, s.dialog, s.relationshipMenu, true,
                                 s.relationKey.data());
}
void BuildValueLists(SortDialogState& s) {
    BuildValueListMenu(s.document, kItemValueList, kPopupOption, &s.valueListMenu, nullptr, true,
                       0);
}
void ReadValueList(SortDialogState& s) {
    uint8_t key[256] = {};
    GetChosenValueList(s.document, kItemValueList, s.valueListMenu, key);
    // The buffer starts out zeroed, so if no key is filled in, the previous choice is replaced by
    // an empty key.
    SetKey(s.valueListKey, key);
}
void ShowValueList(SortDialogState& s, const uint8_t* key) {
    SetChosenValueList(s.document, kItemValueList, s.valueListMenu, key);
}
void BuildLanguages(SortDialogState& s) {
    BuildLanguagePopup(kItemLanguage, kLanguageOption, &s.languageMenu, s.language);
}
void ReadLanguage(SortDialogState& s) {
    uint8_t language = 0;
    // An item that stands for no language leaves the current one in place.
    if (PopupItemLanguage(GetPopupValue(kItemLanguage), &language)) s.language = language;
}
void ShowLanguage(SortDialogState& s) {
    SetPopupValue(kItemLanguage, LanguagePopupItem(s.language));
}
void DisposeAll(SortDialogState& s) {
    // These conditions mirror the ones under which SetUp builds the menus; change them together.
    if (!Has(s, kSortNoRelationships)) DisposeRelationshipMenu(&s.relationshipMenu);
    if (!Has(s, kSortNoOrderOptions)) DisposeValueListMenu(&s.valueListMenu);
    if (!Has(s, kSortNoOrderOptions | kSortNoLanguage)) DisposeLanguagePopup(&s.languageMenu);
}
}  // namespace sortpopups

// ---- Entries of the work copy ----

// Walks a level's entries from its first, on a slot of its own, calling
// visit(walk slot, key, entry) until it answers true; whether one did.
template <typename Visit>
bool FindEntry(Slot level, Visit visit) {
    WorkSlot walk;
    // The walk moves its own slot, so the caller's slot keeps its position and the visitor may
    // look up or store entries through it.
    SlotCopyPtr(level, walk.slot);
    SlotCheckRootKey(walk.slot);
    uint8_t key[kReturnedKeyRoom + 1] = {};
    std::array<uint8_t, kSortEntryBytes> bytes{};
    uint16_t length = 0;
    // The buffer is cleared after each entry because entries differ in length: without this, the
    // tail of a long entry would show up in a shorter one read after it.
    for (; SlotNextSized(walk.slot, key, bytes, &length); bytes.fill(0))
        if (visit(walk.slot, key, ReadSortEntry(bytes))) return true;
    return false;
}

bool ReadEntry(Slot work, const uint8_t* key, SortEntry* entry) {
    std::array<uint8_t, kSortEntryBytes> bytes{};
    uint16_t length = 0;
    // On a missing key the caller's entry is left untouched.
    if (!SlotGetSized(work, key, bytes, &length)) return false;
    *entry = ReadSortEntry(bytes);
    return true;
}

void StoreEntry(Slot work, const uint8_t* key, const SortEntry& entry) {
    std::array<uint8_t, kSortEntryBytes> bytes{};
    const size_t length = WriteSortEntry(entry, bytes);
    // Only the bytes that WriteSortEntry used are stored, not the whole buffer.
    SlotPutSized(work, key, std::span<const uint8_t>(bytes.data(), length));
}

// The selected row's key of a list; false without a selection.
bool SelectedKey(ListHandle list, uint8_t* key) {
    int16_t length = 0;
    return list && GetListSelectionData(list, key, &length);
}

bool HasSelection(ListHandle list) {
    int32_t row = 0;
    return list && GetListSelection(list, &row);
}

// ---- The steps of the dialog ----

void FlagSortableFields(SortDialogState& s, bool includeSummaries) {
    // Runs again whenever the list is refilled or the summary box changes, since the flags belong
    // to the rows.
    ListHandle list = s.fieldList;
    if (!list) return;
    DocumentRecord* file = FieldsFile(s.document, s.relationKey.data());
    // Stays -1 without a selection, which matches no row in the loop.
    int32_t selected = -1;
    GetListSelection(list, &selected);
    uint8_t key[256];
    for (int32_t row = 0; GetListCell(list, row, key); ++row) {
        uint8_t fieldClass = 0, type = 0;
        if (file) GetFieldClassType(file, key, &fieldClass, &type);
        const bool off =
            (fieldClass == kFieldSummary && !includeSummaries) || Unsortable(fieldClass, type);
        SetListRowFlag(list, row, shell::kRowNotSelectable, off);
        // A row that has just become unselectable must not remain selected, or Move would still be
        // enabled for it.
        if (off && row == selected) SelectListRow(list, -1, 0);
    }
}

bool SummariesIncluded(const SortDialogState& s) {
    // With the box left out of the dialog its value is not consulted, and summary fields stay
    // unselectable.
    return !Has(s, kSortNoSummaryBox) && GetCheckBox(kItemSummaries);
}

// Prepares for adding a field: the order list loses its selection, the button of item 3 means
// Move, and the state describes the field just picked. Without a selected field the key is empty
// and class and type are 0.
void ReadFieldSelection(SortDialogState& s) {
    s.fieldClass = s.fieldType = 0;
    s.selectedIsSummary = false;
    SelectListRow(s.orderList, -1, 0);
    uint8_t key[256] = {};
    if (!SelectedKey(s.fieldList, key)) key[0] = 0;
    SetKey(s.fieldKey, key);
    s.moveMode = true;
    ClassAndType(s.document, s.relationKey.data(), s.fieldKey.data(), &s.fieldClass, &s.fieldType);
    s.selectedIsSummary = s.fieldClass == kFieldSummary;
}

int16_t RadioOf(uint8_t flags) {
    // Tested in this order, an entry with neither bit set counts as ascending.
    if (flags & kSortDescending) return kItemDescending;
    if (flags & kSortByValueList) return kItemCustom;
    return kItemAscending;
}

// The counterpart of ReadFieldSelection: the field list loses its selection and the controls take
// on the settings of the selected entry. The relationship pop-up and relationKey stay as they are,
// because the entry's own relation key is used to find its field.
void ReadOrderSelection(SortDialogState& s) {
    SelectListRow(s.fieldList, -1, 0);
    uint8_t key[256];
    SortEntry entry;
    // Without a readable entry the mode and the controls stay as they were.
    if (!SelectedKey(s.orderList, key) || !ReadEntry(s.work, key, &entry)) return;
    SetKey(s.fieldKey, entry.fieldKey.data());
    ClassAndType(s.document, entry.relationKey.data(), entry.fieldKey.data(), &s.fieldClass,
                 &s.fieldType);
    s.selectedIsSummary = s.fieldClass == kFieldSummary;
    if (!Has(s, kSortNoOrderOptions)) {
        SetRadioGroup(kItemAscending, kItemCustom, RadioOf(entry.flags));
        if (entry.flags & kSortByValueList) {
            sortpopups::ShowValueList(s, entry.valueListKey.data());
            // Reads the choice back from the pop-up, so that valueListKey agrees with what is
            // shown and a later SetEntryOrder stores that same list.
            sortpopups::ReadValueList(s);
        }
    }
    if (!Has(s, kSortNoOrderOptions | kSortNoLanguage)) {
        SetCheckBox(kItemOverride, (entry.flags & kSortOverride) != 0);
        if (entry.flags & kSortOverride) {
            // The dialog's language changes only for an entry with an override; for others the
            // last chosen language is kept for the next one.
            s.language = entry.language;
            sortpopups::ShowLanguage(s);
        }
    }
    // From here on item 3 clears this entry instead of moving a field.
    s.moveMode = false;
}

// Code 102, 4051, 200, 4052 or 4050 when the field cannot join the order
// (reported); 0 when it can.
int16_t NewSortFieldError(SortDialogState& s) {
    FieldDefSummary def{};
    if (DocumentRecord* file = FieldsFile(s.document, s.relationKey.data()))
        GetFieldDefinition(file, s.fieldKey.data(), &def);
    else
        def.type = 0;
    s.selectedIsSummary = def.type != 0 && def.fieldClass == kFieldSummary;
    if (def.type == 0) return kNoSuchField;
    if (Unsortable(def.fieldClass, def.type)) return kNotSortable;
    if (def.access == 0) return kNoAccess;
    // Both keys have to match. The same field reached through two different relationships may
    // therefore appear twice.
    const bool twice = FindEntry(s.work, [&s](Slot, const uint8_t*, const SortEntry& e) {
        return SameKey(e.fieldKey.data(), s.fieldKey.data()) &&
               SameKey(e.relationKey.data(), s.relationKey.data());
    });
    if (twice) return kAlreadyInOrder;
    // An order takes one summary field at most.
    if (s.selectedIsSummary && s.summaryCount != 0) return kTwoSummaries;
    return 0;
}

bool CheckNewSortField(SortDialogState& s) {
    const int16_t code = NewSortFieldError(s);
    ReportError(code);
    return code == 0;
}

uint8_t NewEntryFlags(const SortDialogState& s) {
    uint8_t flags = kSortAscending;
    if (!Has(s, kSortNoOrderOptions)) {
        // A radio group with no button on, or an unexpected value, falls through to ascending.
        const int16_t on = GetRadioGroup(kItemAscending, kItemCustom);
        flags = on == kItemDescending ? kSortDescending
                : on == kItemCustom   ? kSortByValueList
                                      : kSortAscending;
    }
    // This bit marks summary entries throughout: the count, the row position and the check for
    // orders made up of summaries all depend on it.
    if (s.selectedIsSummary) flags |= kSortSkip;
    if (!Has(s, kSortNoOrderOptions | kSortNoLanguage) && GetCheckBox(kItemOverride))
        flags |= kSortOverride;
    return flags;
}

// One above the last entry's number; 1 for an empty order.
uint16_t NextEntryNumber(Slot work) {
    WorkSlot walk;
    SlotCopyPtr(work, walk.slot);
    // Called to place the slot behind the last entry; the answer does not matter.
    SlotKeyExists(walk.slot, kLastCatalogKey.data());
    uint8_t key[kReturnedKeyRoom + 1] = {};
    if (!SlotPrevKey(walk.slot, key) || key[0] != 3 || key[1] != 2) return 1;
    return uint16_t(((key[2] << 8) | key[3]) + 1);
}

// Stores the entry in the work copy first and then adds a list row that holds only its key. The
// number follows the time of adding, not the place in the list, because the rows give the final
// order in SaveSortOrder.
void MoveField(SortDialogState& s) {
    if (!CheckNewSortField(s)) return;
    SortEntry entry;
    entry.flags = NewEntryFlags(s);
    SetKey(entry.fieldKey, s.fieldKey.data());
    SetKey(entry.relationKey, s.relationKey.data());
    // The value list and the language are recorded only when the flags call for them.
    if (entry.flags & kSortByValueList) SetKey(entry.valueListKey, s.valueListKey.data());
    if (entry.flags & kSortOverride) entry.language = s.language;
    const auto key = NumberedKey(NextEntryNumber(s.work));
    StoreEntry(s.work, key.data(), entry);

    const int32_t rows = CountListRows(s.orderList);
    const bool summary = (entry.flags & kSortSkip) != 0;
    // Summary fields always end the order.
    const int32_t at = summary ? rows : rows - s.summaryCount;
    AddListRows(s.orderList, at, 1);
    SetListCell(s.orderList, at, key.data());
    if (summary) {
        // The flag fixes the row in place and is also how RemoveSummaryEntries recognizes it.
        SetListRowFlag(s.orderList, at, shell::kRowNotMovable, true);
        ++s.summaryCount;
    }
    SelectListRow(s.fieldList, -1, 0);
    SelectDialogItem(kItemOrder);
}

void ClearEntry(SortDialogState& s) {
    int32_t row = -1;
    uint8_t key[256];
    if (!GetListSelection(s.orderList, &row) || !GetListCell(s.orderList, row, key)) return;
    SortEntry entry;
    // The entry has to be read before it is deleted, since its flags decide whether the summary
    // count goes down.
    if (ReadEntry(s.work, key, &entry) && (entry.flags & kSortSkip)) --s.summaryCount;
    // The entry and its row go together; a row whose key has no entry would be skipped on saving.
    SlotDelete(s.work, key);
    DeleteListRows(s.orderList, row, 1);
    SelectListRow(s.orderList, -1, 0);
    SelectDialogItem(kItemOrder);
}

void MoveOrClear(SortDialogState& s) {
    if (s.moveMode)
        MoveField(s);
    else
        ClearEntry(s);
}

// Changes the selected entry of the order list; stored again and redrawn
// when the change makes a difference.
template <typename Change>
void ChangeSelectedEntry(SortDialogState& s, Change change) {
    int32_t row = -1;
    uint8_t key[256];
    SortEntry entry;
    if (!GetListSelection(s.orderList, &row) || !GetListCell(s.orderList, row, key) ||
        !ReadEntry(s.work, key, &entry))
        return;
    const SortEntry before = entry;
    change(entry);
    // Only flags, language and value list are compared. A change to another member of the entry
    // would be dropped here unless it is added to the test.
    if (entry.flags == before.flags && entry.language == before.language &&
        entry.valueListKey == before.valueListKey)
        return;
    StoreEntry(s.work, key, entry);
    InvalListRow(s.orderList, row);
}

// n is 0, 1 or 2 for ascending, descending and value list. For n = 1 the three order bits are
// cleared and bit 1 is set, while the summary and override bits survive.
void SetEntryOrder(SortDialogState& s, int n) {
    ChangeSelectedEntry(s, [&](SortEntry& e) {
        e.flags = uint8_t((e.flags & ~kOrderBits) | (1u << n));
        // Emptied first, so an entry no longer ordered by a value list does not keep the old key.
        e.valueListKey.fill(0);
        if (n == 2) SetKey(e.valueListKey, s.valueListKey.data());
    });
}

// Without a selected entry nothing is stored; the box and the language then apply to the next
// field moved, through NewEntryFlags and MoveField.
void SetEntryLanguage(SortDialogState& s) {
    const bool on = GetCheckBox(kItemOverride);
    ChangeSelectedEntry(s, [&](SortEntry& e) {
        e.flags = uint8_t(on ? e.flags | kSortOverride : e.flags & ~kSortOverride);
        // Switching the override off also resets the language.
        e.language = on ? s.language : 0;
    });
}

// False (4053 shown) when the order holds summary entries only.
bool CheckSummaryOnly(SortDialogState& s) {
    // An order without summaries passes at once, including an empty one.
    if (s.summaryCount == 0) return true;
    const bool other = FindEntry(
        s.work, [](Slot, const uint8_t*, const SortEntry& e) { return !(e.flags & kSortSkip); });
    if (other) return true;
    ReportError(kOnlySummaries);
    return false;
}

void RemoveSummaryEntries(SortDialogState& s) {
    uint8_t key[256];
    // Goes from the bottom up, so deleting a row does not shift the ones still to be visited.
    for (int32_t row = CountListRows(s.orderList) - 1; row >= 0; --row) {
        if (!GetListRowFlag(s.orderList, row, shell::kRowNotMovable)) continue;
        // The key has to be taken from the row before the row is deleted.
        if (GetListCell(s.orderList, row, key)) SlotDelete(s.work, key);
        DeleteListRows(s.orderList, row, 1);
    }
    s.summaryCount = 0;
}

void ClearAll(SortDialogState& s) {
    // An empty order has no unusable entry, so an earlier failed check no longer holds.
    s.orderValid = true;
    s.summaryCount = 0;
    DeleteListRows(s.orderList, 0, -1);
    WorkSlot walk;
    SlotCopyPtr(s.work, walk.slot);
    // Places the slot ahead of the first entry, so that the loop meets them all.
    SlotKeyExists(walk.slot, kKeyBeforeEntries.data());
    uint8_t key[kReturnedKeyRoom + 1] = {};
    while (SlotNextKey(walk.slot, key)) SlotDelete(walk.slot, key);
    SelectDialogItem(kItemFields);
}

// Writes the entries in the order of the list rows and numbers them afresh. Rows with the keys 1,
// 4 and 2 are saved as 1, 2 and 3, which is how moved rows and late additions get their final
// place.
void SaveSortOrder(SortDialogState& s) {
    WorkSlot out;
    SlotCreateLevel(s.orderSlot, s.orderKey, out.slot);
    uint8_t key[256];
    for (int32_t row = 0; GetListCell(s.orderList, row, key); ++row) {
        std::array<uint8_t, kSortEntryBytes> bytes{};
        uint16_t length = 0;
        // A row without an entry is passed over; its number stays unused, as numbers follow the
        // rows.
        if (!SlotGetSized(s.work, key, bytes, &length)) continue;
        const auto number = NumberedKey(uint16_t(row + 1));
        SlotPutSized(
            out.slot, number.data(),
            std::span<const uint8_t>(bytes.data(), std::min<size_t>(length, bytes.size())));
    }
}

// Brings the controls in line with the state. It runs once after SetUp and again after each item
// that does not end the dialog, so the steps need not enable or disable buttons themselves.
void UpdateSortDialog(SortDialogState& s) {
    const bool hasEntries = CountListRows(s.orderList) > 0;
    const bool entrySelected = HasSelection(s.orderList);
    const bool selection = entrySelected || HasSelection(s.fieldList);
    // Only an order that failed is checked again, and without a message, so Sort becomes available
    // once the bad entries are cleared. Orders that passed are not rechecked here;
    // CheckSummaryOnly covers summaries left on their own.
    if (!s.orderValid) s.orderValid = CheckSortOrderEntries(s.document, s.work, false);
    if (Has(s, kSortSpecify)) {
        HideDialogItem(kItemSort);
        HideDialogItem(kItemUnsort);
    }
    if (Has(s, kSortRecords)) {
        HideDialogItem(kItemCancel);
        SetItemEnabled(kItemCancel, false);
    }
    SetItemEnabled(kItemSort, hasEntries && s.orderValid && !Has(s, kSortSpecify));
    SetItemEnabled(kItemClearAll, hasEntries);
    SetItemEnabled(kItemMove, selection);
    uint8_t text[256];
    GetIndexedString(text, kButtonTexts, entrySelected ? kClearText : kMoveText);
    // If the text is empty, the button keeps the one it has.
    if (text[0]) SetItemText(kItemMove, text);
    if (!Has(s, kSortNoOrderOptions)) {
        SetItemEnabled(kItemAscending, selection);
        SetItemEnabled(kItemDescending, selection);
        SetItemEnabled(kItemCustom, selection && !s.selectedIsSummary);
        // A summary field cannot be ordered by a value list. The radio group is switched back
        // before the value list pop-up is enabled or disabled, because that depends on it.
        if (s.selectedIsSummary && GetRadioGroup(kItemAscending, kItemCustom) == kItemCustom)
            SetRadioGroup(kItemAscending, kItemCustom, kItemAscending);
        SetItemEnabled(kItemValueList,
                       selection && GetRadioGroup(kItemAscending, kItemCustom) == kItemCustom);
    }
    if (!Has(s, kSortNoOrderOptions | kSortNoLanguage)) {
        const bool text16 = selection && s.fieldType == kFieldText;
        SetItemEnabled(kItemOverride, text16);
        // Cleared before the next line reads the box, so the language pop-up is disabled along
        // with it.
        if (!text16) SetCheckBox(kItemOverride, false);
        SetItemEnabled(kItemLanguage, selection && GetCheckBox(kItemOverride));
    }
    // The flag needs both conditions: a document that is sorted now and a summary entry in the
    // order.
    if (s.document->sorted && s.summaryCount != 0)
        s.document->viewFlags |= kViewSortedBySummary;
    else
        s.document->viewFlags &= ~kViewSortedBySummary;
    if (hasEntries && !Has(s, kSortSpecify))
        SetDefaultAndCancel(kItemSort, kItemDone);
    else
        SetDefaultAndCancel(kItemDone, kItemDone);
}

// The work copy of the order: K240/K10/K251 (or K240/K10/K10) of the
// third slot, taken afresh from the stored order.
void MakeWorkCopy(SortDialogState& s) {
    const uint8_t leaf =
        Has(s, kSortNoRelationships) ? sort_work::kPlainLeaf : sort_work::kRelatedLeaf;
    const KeyPath leafKey{leaf};
    SetKey(s.workPath, KeyPath(kWorkLevel).Add(leafKey.view()).data());
    WorkSlot parent;
    SlotOpenLevel(s.document->scratchFile, kSortWorkKey.data(), parent.slot);
    // Descends one level using the same slot as source and result.
    SlotOpenLevel(parent.slot, kSortOrderKey.data(), parent.slot);
    static_cast<void>(SlotMakeCopyKey(s.orderSlot, s.orderKey, parent.slot, leafKey.data(), true));
    NewSlot(&s.work);
    // This slot is the one the list steps read and write through; RunSortDialog frees its id at
    // the end.
    SlotOpenLevel(parent.slot, leafKey.data(), s.work);
}

void DeleteWorkCopy(SortDialogState& s) {
    WorkSlot parent;
    // The path holds a total length and then three one-byte keys, each behind its own length byte,
    // so the byte at index 6 is the leaf.
    const KeyPath leafKey{s.workPath[6]};
    if (SlotFindLevel(s.document->scratchFile, kSortWorkKey.data(), parent.slot) &&
        SlotFindLevel(parent.slot, kSortOrderKey.data(), parent.slot))
        SlotDelete(parent.slot, leafKey.data());
}

// Prepares the work copy, the lists and the pop-ups in an order that matters, because later steps
// read what earlier ones set. False means the lists could not be set up and the dialog does not
// run.
bool SetUp(SortDialogState& s) {
    if (!Has(s, kSortNoOrderOptions)) sortpopups::AddRadioKeys(s);
    if (Has(s, kSortSpecify))
        SetDefaultAndCancel(kItemDone, kItemCancel);
    else if (Has(s, kSortRecords))
        SetDefaultAndCancel(kItemSort, kItemDone);
    else
        SetDefaultAndCancel(kItemSort, kItemCancel);
    for (int16_t i = 0; i < 3; ++i) ShowItemLater(int16_t(kItemPictures + i), kOrderPictures, i);
    MakeWorkCopy(s);
    SetItemEnabled(kItemUnsort, s.document->sorted && !Has(s, kSortSpecify));
    // Has to come before the lists are set up, as it also corrects the entries' flags in the work
    // copy that the lists are then built from.
    s.orderValid = CheckSortOrderEntries(s.document, s.work, true);
    if (!SetupSortLists(s.document, s.dialog, s.work, kItemFields, kItemOrder,
                        Has(s, kSortNoOrderOptions), &s.summaryCount, &s.fieldList, &s.orderList))
        return false;
    InstallUserItem(kItemFields, s.fieldList);
    InstallUserItem(kItemOrder, s.orderList);
    if (Has(s, kSortNoSummaryBox))
        HideDialogItem(kItemSummaries);
    else
        SetCheckBox(kItemSummaries, s.summaryCount != 0);
    if (Has(s, kSortNoOrderOptions)) {
        for (int16_t item = kItemAscending; item <= kItemCustom; ++item)
            SetItemEnabled(item, false);
        SetRadioGroup(kItemAscending, kItemCustom, 0);
    } else {
        SetRadioGroup(kItemAscending, kItemCustom, kItemAscending);
    }
    if (Has(s, kSortNoOrderOptions | kSortNoLanguage)) {
        SetCheckBox(kItemOverride, false);
        SetItemEnabled(kItemLanguage, false);
        HideDialogItem(kItemOverride);
        HideDialogItem(kItemLanguage);
    }
    // The empty key stands for the document itself, so the dialog starts with its own fields.
    s.relationKey.fill(0);
    if (Has(s, kSortNoRelationships))
        HideDialogItem(kItemRelationship);
    else
        sortpopups::BuildRelationships(s);
    FillFieldChooserList(s.document, s.relationKey.data(), nullptr, s.fieldList);
    FlagSortableFields(s, SummariesIncluded(s));
    if (Has(s, kSortNoOrderOptions)) {
        SetItemEnabled(kItemValueList, false);
    } else {
        sortpopups::BuildValueLists(s);
        sortpopups::ReadValueList(s);
    }
    // Set before the pop-up is built, since the pop-up is given this language to show.
    s.language = s.document->format.language;
    if (!Has(s, kSortNoOrderOptions | kSortNoLanguage)) sortpopups::BuildLanguages(s);
    return true;
}

// Acts on an item hit; true when the dialog ends (Sort, Unsort, OK/Done,
// Cancel).
bool DoItem(SortDialogState& s, int16_t item) {
    switch (item) {
        case kItemSort:
            // An order made up of summaries only keeps the dialog open.
            if (!CheckSummaryOnly(s)) return false;
            s.action = kSortChosen;
            return true;
        case kItemDone:
            // Outside "Specify Sort" this item ends the dialog without sorting, though the order
            // is still saved. In "Specify Sort" it is OK: an empty order means unsort, and any
            // other must pass the summary test.
            if (!Has(s, kSortSpecify))
                s.action = kSortNothing;
            else if (SortOrderIsEmpty(s))
                s.action = kUnsortChosen;
            else if (!CheckSummaryOnly(s))
                return false;
            else
                s.action = kSortChosen;
            return true;
        case kItemMove:
            MoveOrClear(s);
            return false;
        case kItemUnsort:
            s.action = kUnsortChosen;
            return true;
        case kItemClearAll:
            ClearAll(s);
            return false;
        case kItemFields:
            ReadFieldSelection(s);
            return false;
        case kItemOrder:
            ReadOrderSelection(s);
            return false;
        case kItemAscending:
        case kItemDescending:
        case kItemCustom:
            SetRadioGroup(kItemAscending, kItemCustom, item);
            // Items 8, 9 and 10 become 0, 1 and 2. Without a selected entry only the radio group
            // changes, and the next field moved picks it up.
            SetEntryOrder(s, item - kItemAscending);
            return false;
        case kItemRelationship:
            // The list is refilled only on a real change, which spares the field selection
            // otherwise.
            if (!Has(s, kSortNoRelationships) && sortpopups::ReadRelationship(s)) {
                FillFieldChooserList(s.document, s.relationKey.data(), nullptr, s.fieldList);
                FlagSortableFields(s, SummariesIncluded(s));
            }
            return false;
        case kItemSummaries: {
            const bool on = GetCheckBox(kItemSummaries);  // turned over by the click
            // The rows are flagged first, as this may drop the selection that is tested below.
            FlagSortableFields(s, on);
            if (!on)
                RemoveSummaryEntries(s);
            else if (HasSelection(s.fieldList))
                ReadFieldSelection(s);
            return false;
        }
        case kItemValueList:
            if (!Has(s, kSortNoOrderOptions)) {
                sortpopups::ReadValueList(s);
                // Choosing a value list stores it in the selected entry at once, together with the
                // matching order.
                SetEntryOrder(s, 2);
            }
            return false;
        case kItemOverride:  // turned over by the click
            SetEntryLanguage(s);
            return false;
        case kItemLanguage:
            sortpopups::ReadLanguage(s);
            SetEntryLanguage(s);
            return false;
        case kItemCancel:
            return true;
        default:
            return false;
    }
}

// A script step that sorts or unsorts without the dialog; false when the
// dialog is to be shown.
bool StepWithoutDialog(DocumentRecord* document, bool* result, int16_t* action) {
    const uint32_t options = CurrentStepOptions();
    // Happens whether or not the dialog is to be shown, so it stays ahead of the next test.
    if (options & kStepRestoreStored) RestoreScriptSortOrder(document);
    if (!(options & kStepNoDialog)) return false;
    const int16_t step = CurrentScript().stepCode;
    *result = step == kStepSort || step == kStepUnsort;
    *action = step == kStepSort ? kSortChosen : step == kStepUnsort ? kUnsortChosen : kSortNothing;
    return true;
}

}  // namespace

// Asks the work copy, not the list: empty means there is no key after the position before the
// first.
bool SortOrderIsEmpty(const SortDialogState& s) {
    WorkSlot walk;
    SlotCopyPtr(s.work, walk.slot);
    SlotKeyExists(walk.slot, kKeyBeforeEntries.data());
    uint8_t key[kReturnedKeyRoom + 1] = {};
    return !SlotNextKey(walk.slot, key);
}

// Checks each entry against the current field definitions and repairs what has changed since it
// was stored. An empty order passes. With report set, the unusable-entry message and one about
// summaries may both appear.
bool CheckSortOrderEntries(DocumentRecord* document, Slot order, bool report) {
    bool unusable = false;
    int summaries = 0, usable = 0;
    FindEntry(order, [&](Slot walk, const uint8_t* key, const SortEntry& entry) {
        DocumentRecord* file = FieldsFile(document, entry.relationKey.data());
        uint8_t fieldClass = 0, type = 0;
        if (file) GetFieldClassType(file, entry.fieldKey.data(), &fieldClass, &type);
        // An entry whose file or field is gone, or whose field cannot be sorted, fails the order
        // and is left out of both counts.
        if (!file || type == 0 || Unsortable(fieldClass, type)) {
            unusable = true;
            // The visitor answers false throughout, so the walk covers the whole order and
            // FindEntry's result is not needed.
            return false;
        }
        SortEntry corrected = entry;
        const bool summary = fieldClass == kFieldSummary;
        // Flips the mark only where it disagrees with the field's present class, for instance when
        // a field has become a summary since.
        if (summary != ((corrected.flags & kSortSkip) != 0)) corrected.flags ^= kSortSkip;
        // Uses the corrected mark, so a field that has just turned into a summary also loses its
        // value list and becomes ascending.
        if ((corrected.flags & kSortSkip) && (corrected.flags & kSortByValueList)) {
            corrected.flags = uint8_t((corrected.flags & ~kOrderBits) | kSortAscending);
            corrected.valueListKey.fill(0);
        }
        if (corrected.flags != entry.flags) StoreEntry(walk, key, corrected);
        if (summary) ++summaries;
        ++usable;
        return false;
    });
    if (unusable && report) ReportError(kUnusableOrder);
    // Two summaries fail whatever else is there. A single one fails only when it is the sole
    // usable entry: one summary and one text field give 1 against 2 and pass.
    if (summaries > 1) {
        unusable = true;
        if (report) ReportError(kTwoSummaries);
    } else if (usable > 0 && summaries == usable) {
        unusable = true;
        if (report) ReportError(kOnlySummaries);
    }
    return !unusable;
}

// Runs the whole exchange: a script step may settle it without a dialog; otherwise SetUp copies
// the order, DoItem edits the copy, and SaveSortOrder writes it back on every ending except
// Cancel. The action tells the caller whether to sort, unsort or leave the records alone.
bool RunSortDialog(DocumentRecord* document, Slot orderSlot, const uint8_t* orderKey,
                   uint8_t options, int16_t* action) {
    *action = kSortNothing;
    bool result = false;
    if (StepWithoutDialog(document, &result, action)) return result;

    SortDialogState s;
    s.document = document;
    s.orderSlot = orderSlot;
    s.orderKey = orderKey;
    s.options = options;
    s.dialog = OpenDialog((options & kSortSpecify) ? kSpecifyDialog : kSortRecordsDialog, 0);
    if (!s.dialog) return false;
    // Remembered so that a dialog started while another is running can restore it.
    SortDialogState* outer = gRunning;
    gRunning = &s;
    int16_t item = 0;
    bool save = false;
    if (SetUp(s)) {
        UpdateSortDialog(s);
        for (;;) {
            ModalDialog(s.dialog, &item);
            // The loop ends with item still holding the button that closed the dialog, which
            // decides about saving below.
            if (DoItem(s, item)) break;
            UpdateSortDialog(s);
        }
        save = item != kItemCancel;
    }
    result = item != kItemCancel;
    if (CurrentScript().running) CurrentScript().lastError = 0;
    if (save) {
        // Saving needs both the work copy and the order list, so it comes before either is
        // disposed of.
        SaveSortOrder(s);
        DeleteWorkCopy(s);
    }
    DisposeListControl(&s.fieldList);
    DisposeListControl(&s.orderList);
    DisposeDialog(&s.dialog);
    sortpopups::DisposeAll(s);
    if (s.work != slots::kNoSlot) SlotFreeId(s.work);
    gRunning = outer;
    *action = s.action;
    return result;
}

SortDialogState* RunningSortDialogForTest() {
    return gRunning;
}
