// Setting a layout's tab order in Layout mode: the tab numbers each field
// object keeps, the working set the mode numbers (temporary levels of the
// window's scratch file, never of the database), the number boxes drawn
// beside every field repetition, the mode's clicks and keys, the modeless
// dialog that drives it, and the store of the finished order that Tab in
// Browse and Find walks (doc_window.h: LoadTabOrder).
//
// Numbers: -1 a repetition not in the order, 0 one cleared by typing (it
// sorts after the -1 ones in the default order), 1..9999 its place.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/files/documents.h"
#include "app/layout/layout_lists.h"
#include "app/slots/work_slot.h"
#include "app/support/window_events.h"
#include "toolbox/types.h"
#include "win/windows.h"

// The largest tab number a box takes (four digits).
constexpr int16_t kMaxTabNumber = 9999;
constexpr int16_t kNoTabNumber = -1, kClearedTabNumber = 0;

// ---- Tab numbers stored with each field object ---------------------------

// A field object takes part (its state byte's bit 7 clear, not shown as
// check boxes).
bool IsTabAbleField(const LayoutObjectEntry& entry);
// The object's stored numbers, one per repetition it shows: missing,
// damaged (above 9999, below -1) or surplus entries read as -1.
std::vector<int16_t> LoadTabNumbers(DocumentRecord* window, int16_t object);
void SetTabNumber(std::vector<int16_t>* numbers, int16_t repetition, int16_t number);
// Writes them (big-endian words) under the object's own key, giving the
// object one first when it has none. False when nothing could be written.
bool StoreTabNumbers(DocumentRecord* window, int16_t object, const std::vector<int16_t>& numbers);

// The same for many objects of the window's current layout through one
// opening of the layout's level (a level search per object is what a pass
// over a whole layout would otherwise spend its time on).
class TabNumberRecords {
  public:
    explicit TabNumberRecords(DocumentRecord* window);
    std::vector<int16_t> Load(int16_t object) const;
    bool Store(int16_t object, const std::vector<int16_t>& numbers);

  private:
    DocumentRecord* window_;
    WorkSlot level_;
    bool open_ = false;
};

// ---- The working set -----------------------------------------------------

// One box: a repetition (1-based) of a field object.
struct TabBox {
    int16_t object = -1;
    int16_t repetition = -1;
    bool operator==(const TabBox&) const = default;
};

// The working levels are made from the layout's objects and their stored
// numbers; DropTabWorkingSet deletes them. False when the scratch file
// refused the levels.
bool CreateTabWorkingSet(DocumentRecord* window);
void DropTabWorkingSet(DocumentRecord* window);
// The merged default order: the numbered boxes in number order, then the
// -1 ones, then the 0 ones, each of the last two by position (top, left,
// object index).
std::vector<TabBox> BuildDefaultTabOrder(DocumentRecord* window);
// The same with each box's working number.
std::vector<std::pair<TabBox, int16_t>> BuildNumberedDefaultTabOrder(DocumentRecord* window);
// Numbers along the positional order; keepExisting numbers only the -1 boxes.
void NumberInPositionOrder(bool keepExisting);
// Dense 1, 2, 3 ... for the numbered boxes; then, for boxes without a
// number, alert 1584 once: "Add" numbers them after the last, "Omit" makes
// -1 into 0.
void CompactTabNumbers(DocumentRecord* window);
void ClearAllTabNumbers();
// What a click on a box in the create submode does: 1 give the next
// number, 2 take the last number back, 3 refuse, 4 select the repeating
// field, 5 end its selection, 6 number its repetition.
int16_t ClassifyBoxClick(DocumentRecord* window, int16_t object, int16_t repetition);
// The box (or failing that, the repetition's rectangle) under the point
// (window pixels of the record part), front-most object first.
bool FindBoxAtPoint(DocumentRecord* window, Point point, int16_t* object, int16_t* repetition);
// Ends the numbering of the selected repeating field: repetitions 2, 3 ...
// of the fields whose first repetition was numbered meanwhile, across them
// in click order.
void CommitRepetitionNumbers(DocumentRecord* window);
void SetRepetitionNumber(DocumentRecord* window, int16_t object, int16_t repetition, int16_t old,
                         int16_t number);
// The box's working number (-1 for none or a box not in the set).
int16_t WorkingTabNumber(int16_t object, int16_t repetition);
// Every box in positional order, and with its working number.
std::vector<TabBox> TabBoxesByPosition();
std::vector<std::pair<TabBox, int16_t>> TabNumbersByPosition();

// ---- Geometry and drawing -------------------------------------------------

// The first repetition's rectangle (layout units, or zoomed pixels) and the
// step between repetitions.
bool GetObjectRepetitionRects(DocumentRecord* window, int16_t object, int16_t* dh, int16_t* dv,
                              Rect* rect, bool zoomed);
// The repetition's rectangle (layout units, or zoomed pixels).
Rect TabBoxRect(DocumentRecord* window, TabBox box, bool zoomed);
// The arrow-shaped box of a repetition rectangle at a zoom (percent): 8
// points, placed so that its head covers the start of the field.
std::array<Point, 8> BoxOutline(const Rect& repetition, int16_t zoom);
// A new region (the caller deletes it).
HRGN MakeBoxRegion(const Rect& repetition, int16_t zoom);
// A point on each box's label in window coordinates (positional order).
std::vector<std::pair<TabBox, Point>> TabBoxWindowPoints(DocumentRecord* window);
// The rectangle of the number editor on a box; raised one pixel at 100 %.
Rect TabNumberEditorRect(const Rect& repetition, int16_t zoom);
void DrawNumberBox(HRGN region, int16_t number, int16_t zoom);
void DrawTabBox(DocumentRecord* window, int16_t object, int16_t repetition, int16_t number);

// Commits the number typed into the current box: empty gives 0, the first
// four digits count, a number another box holds swaps with it, one outside
// 1..the count of boxes beeps and keeps the old number.
void CommitTypedNumber(DocumentRecord* window, bool finish);

// ---- The mode --------------------------------------------------------------

enum TabOrderSubmode : uint8_t { kTabOrderDefault = 0, kTabOrderEdit = 1, kTabOrderCreate = 2 };

// What the mode shows (process-wide; one window at a time).
struct TabOrderModeView {
    DocumentRecord* window = nullptr;
    uint8_t submode = kTabOrderEdit;
    int16_t numbered = 0;  // "^0"
    int16_t total = 0;     // "^1", also the highest number allowed
    int16_t lastNumber = 0;
    TabBox current{};
    int16_t selected = -1;  // the repeating field being numbered
    int16_t blinking = -1;
    bool editorActive = false;
    std::string typed;  // the number box editor's text
};
const TabOrderModeView& TabOrderMode();

// Enters the mode on the window's current layout; the counts for the dialog.
bool EnterTabOrderMode(DocumentRecord* window, int16_t* numbered, int16_t* total);
void OpenTabNumberBox(DocumentRecord* window, int16_t object, int16_t repetition);
void EndTabNumberBox();
void SetTabOrderSubmode(DocumentRecord* window, uint8_t submode);
void DrawTabOrderBoxes(DocumentRecord* window, bool invalidateOnly);
void TabOrderClick(DocumentRecord* window, Point point);
// Digits and Backspace to the box editor, Enter commits; true when taken.
bool TabOrderKey(DocumentRecord* window, const WindowEvent* event);
// OK (save) stores the order; Cancel leaves the stored one. Ends the mode.
void ApplyTabOrder(DocumentRecord* window, bool save);
void BlinkTabOrderObject(DocumentRecord* window);
void TabOrderZoomChanged(DocumentRecord* window);
bool InTabOrderMode(const DocumentRecord* window);

// The store: the objects' numbers and the layout's order (entry n: the box
// numbered n), written whole and made durable by one flush of the file, so
// that a stop at any step leaves the old order or the new one. afterStep
// runs after each write (tests stop the machine there).
void StoreTabOrder(DocumentRecord* window, const std::vector<std::pair<TabBox, int16_t>>& numbers,
                   const std::function<void()>& afterStep = {});

// Rebuilding the stored order from the objects' own numbers when objects
// change: numbered repetitions keep their numbers, the others follow the
// highest by position.
void BeginTabOrderRebuild(DocumentRecord* window);
void AddObjectToTabOrder(const LayoutObjectEntry& entry, int16_t object);
void FinishTabOrderRebuild(DocumentRecord* window);
// The three steps over every object of the current layout.
void RebuildTabOrder(DocumentRecord* window);
// The same when the layout's order was set (an object keeps a number):
// objects added since follow the set order.
void RebuildSetTabOrder(DocumentRecord* window);

// ---- The dialog ------------------------------------------------------------

void OpenSetTabOrderDialog(DocumentRecord* window);
INT_PTR CALLBACK SetTabOrderDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void UpdateTabOrderCount(int16_t numbered);
void CloseSetTabOrderDialog(bool apply);
HWND SetTabOrderDialogWindow();

// Tests: the mode ended and its state cleared, the dialog destroyed
// without applying anything.
void ResetTabOrderModeForTest();
void DestroyTabOrderDialogForTest();
