// The dialog manager's records: one per open dialog, found from its window
// through the dialog table, with the chain of item records of items that
// behave specially, and the global dialog state.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/support/dialog_manager.h"
#include "toolbox/grafport.h"
#include "toolbox/menus.h"

namespace shell {
struct ListRecord;
}

namespace dialogs {

// Item flags.
enum : uint16_t {
    kItemEnabled = 0x0001,
    kItemMultiLine = 0x0004,
    kItemNoAutoScroll = 0x0008,
    kItemChanged = 0x0020,
    kItemReadOnly = 0x0040,
    kItemIntegerRange = 0x0080,
    kItemRealRange = 0x0100,
};

// Pop-ups: the separator mode that treats "-" entries as plain texts, and
// the font menu (its entries draw the font's type picture).
constexpr int16_t kNoSeparatorMode = 32767;
constexpr int16_t kFontMenuId = 11;

// Item record kinds.
enum : uint8_t {
    kPopupRecord = 0,
    kListRecord = 1,
    kStyledStaticRecord = 2,
    kEditRecord = 3,
    kProgressRecord = 4,
    kPasswordRecord = 5,
    kValueBitmapRecord = 6,
    kBitmapRecord = 7,
    kSystemIconRecord = 8,
    kAlertIconRecord = 9,
    kPalettePopupRecord = 10,
    kPortRecord = 11,
    // Not a kind of its own: what the program records on an item that has
    // none of the kinds above (a tab item's value, a picture, a drawing).
    kNoteRecord = 255,
};

constexpr int16_t kDefaultTextLimit = 32760;

// Fields of every kind in one record; each kind reads its own.
struct DialogItemRecord {
    std::unique_ptr<DialogItemRecord> next;
    int16_t item = 0;
    uint16_t flags = 0;
    uint8_t kind = kNoteRecord;
    // Pop-up (kinds 0, 10).
    int16_t current = 0;
    MenuHandle menu = nullptr;
    int16_t popupOption = 0;  // separator mode (kNoSeparatorMode: none)
    int16_t popupStyle = 0;   // non-zero: entries in the dialog's second font
    // List (kind 1), with its drag zone (1) and check zone (2) that choose
    // the list window's cursor (empty when the list has none); for a
    // pop-up (kind 0) bound to a list's rows rather than a menu, that list.
    shell::ListRecord* list = nullptr;
    Rect listZones[2]{};
    // Edit options (kind 3).
    int16_t limit = kDefaultTextLimit;
    int32_t minimum = 0, maximum = 0;
    uint16_t options = 0;
    // Read by the item classes and their drawing.
    double realMinimum = 0, realMaximum = 0;  // kind 3 with kItemRealRange
    int16_t decimals = -1;                    // kind 3: digits of a real number (-1: none set)
    bool scrollBar = false;                   // kind 3: caret at the start when focused
    int16_t entryHeight = 0;                  // kind 0: measured entry height
    bool stripMnemonics = false;              // kind 0: "&" of the menu texts not shown
    bool selectionReported = false;           // kind 0: set when a chosen entry was drawn
    int16_t bitmapId = 0;  // kinds 6 (base id; the bitmap is base id + value) and 7
    int16_t iconKind = 0;  // kinds 8 and 9
    int32_t progressValue = 0, progressFrom = 0, progressTo = 0;  // kind 4
    int16_t progressShift = 0;                                    // kind 4
    HWND progressBar = nullptr;   // kind 4, owned: the platform's bar (none while from = to)
    int16_t hatchPhase = 0;       // kind 4 with from = to: the hatch's origin, 0 to 7
    DialogTextStyle textStyle{};  // kind 2
    int16_t alignment = 0;        // kind 2: 0 left, 1 centre, -1 right
    // Port items (kinds 10, 11): the item's own port and the port saved
    // while the program draws into it.
    GrafPtr port = nullptr, savedPort = nullptr;
    // Kinds 10 and 11: drawn at every paint of the item (none: nothing).
    void (*drawProc)(DialogPtr dialog, int16_t item) = nullptr;
    // Notes; kind 6: the value added to the bitmap's base id.
    int16_t value = 0;
    int16_t pictureId = 0, pictureIndex = -1;
    int16_t drawSetting = 0, drawValue = -1;
};

// Where a progress bar's control stands: from a reversed range it counts
// down from the start bound.
inline int32_t ProgressBarPosition(const DialogItemRecord& r) {
    return r.progressTo < r.progressFrom ? (r.progressFrom - r.progressValue) >> r.progressShift
                                         : r.progressValue >> r.progressShift;
}

struct RadioGroup {
    int16_t first, last;
};

using ParamTexts = std::array<std::array<uint8_t, 256>, 4>;

struct DialogRecord {
    DialogPtr previous = nullptr;
    GrafPtr savedPort = nullptr;
    HWND savedFocus = nullptr;
    std::unique_ptr<DialogItemRecord> items;
    int16_t cancelItem = 0;
    DialogFilterProc filter = nullptr;
    int32_t refCon = 0;
    uint16_t flags = 0;
    std::vector<RadioGroup> radioGroups;
    ParamTexts params{};
    int16_t templateId = 0;
    // Beside the record's own fields: the highest item number, the
    // keyboard entries the program added, and the default item.
    int16_t lastItem = 0;
    int16_t defaultItem = 1;
    // An alert's id and icon kind (-1: none); id 0 for other dialogs.
    int16_t alertId = 0;
    int16_t alertIcon = -1;
    std::vector<std::array<int16_t, 4>> keyEntries;
    std::vector<std::array<int16_t, 4>> buttonGroups;  // as the program gave them
    // An item record could not be made: the dialog answers its cancel item
    // at the next step; the error is reported once.
    bool failed = false;
};

struct TableEntry {
    std::unique_ptr<DialogRecord> record;
    DialogPtr window;
};

// Activation bits.
enum : uint16_t {
    kFrameActivated = 1,
    kOtherDialogClickedActive = 2,
    kOtherDialogClickedInactive = 4,
    kAppActive = 8,
    kDialogBelowVisible = 16,
};

struct DialogState {
    DialogPtr current = nullptr;
    HWND modelessHook = nullptr;
    int modalNesting = 0;
    bool pendingHit = false;
    int16_t pendingItem = 0;
    bool paintEvent = false;
    bool returnPressed = false, escapePressed = false;
    bool itemHitsEnabled = true;
    bool validationEnabled = true;
    bool comboDropped = false;
    DialogItemRecord* currentEdit = nullptr;
    uint16_t activation = kAppActive;
    bool failNextRecord = false;
    bool failNextItemRecord = false;
    bool quitPending = false;
    bool noAlerts = false;
    int16_t lastSuppressedAlert = 0;
    int quitCode = 0;
    std::vector<TableEntry> table;  // opening order
};

DialogState& State();
// The record of a dialog window (newest entry first); null for a window
// without an entry.
DialogRecord* RecordOf(DialogPtr dialog);
// The item record of a kind (kNoteRecord: the notes), made on demand when
// `make`; null without one.
DialogItemRecord* ItemRecord(DialogPtr dialog, int16_t item, uint8_t kind, bool make);
// A new item record of the kind in front of the item's others (the newest
// picture is drawn first); null when it cannot be made.
DialogItemRecord* AddItemRecord(DialogPtr dialog, int16_t item, uint8_t kind);
// The dialog could not get an item record or re-create an item: marked
// failed, error 2 reported the first time.
void MarkDialogFailed(DialogPtr dialog);
// What a step of a failed dialog answers: its cancel item, else its
// default item.
int16_t FailedDialogAnswer(DialogPtr dialog);
// The item window replaced by a new one of the class: same number,
// rectangle, text (unless a text is given), font, type, enabled state,
// focus and place in the tab order; null when it cannot be made (the old
// window stays).
HWND RecreateItem(DialogPtr dialog, HWND old, const char* className, DWORD style, DWORD exStyle = 0,
                  const char* text = nullptr);
// Any item record of the item, null for none.
DialogItemRecord* AnyItemRecord(DialogPtr dialog, int16_t item);

// The item's type property; 0 for none.
int16_t ItemTypeOf(HWND item);
void SetItemTypeOf(HWND item, int16_t type);
void RemoveItemProperties(HWND item);
// ItemEnable: a hidden item was enabled when it was hidden.
void SetItemEnableMark(HWND item, bool on);
bool ItemEnableMark(HWND item);
// The item records of the items numbered above `above` released (-1:
// all), with the ports of port items.
void ReleaseItemRecords(DialogRecord* record, int16_t above);
void SetDialogVisibleMark(DialogPtr dialog, bool on);
bool DialogVisibleMark(DialogPtr dialog);

// The item-hit filter: whether the command is an item hit, the item number
// possibly rewritten.
bool FilterItemHit(DialogPtr dialog, int16_t* item, WORD code, HWND control);
// The dialog procedure of every dialog of the manager.
INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Texts between the two character sets (in place).
void ToMac(std::string* text);
void ToWindows(std::string* text);
// The parameter texts replaced in a length-prefixed text (the dialog's
// own when it is visible), cut at 255.
void SubstituteInto(DialogPtr dialog, uint8_t* text);
// Group boxes' texts with the markers replaced, and statics repainted.
void RenderGroupBoxes(DialogPtr dialog);
// The type digits read from the dialog's children (from item `from` on).
void ReadTypeDigits(DialogPtr dialog, int16_t from);

// A pop-up's entries: the bound menu's items or the bound list's rows
// (entry n is row n - 1). The entry's text (256 bytes) and whether it is
// enabled (a disabled row is one that cannot be selected).
int16_t PopupEntryCount(const DialogItemRecord& r);
bool PopupEntryText(const DialogItemRecord& r, int16_t number, uint8_t* text);

}  // namespace dialogs
