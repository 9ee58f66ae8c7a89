// The one in-place edit of the program: which thing the shared field editor
// is bound to (a field in Browse or Find, a layout text object, the status
// area's record-number box, a Size palette cell, a tab-order number box), in
// which window and with which flags; the two editors made once at start-up
// (the shared field editor and a scratch editor) and the procedures the
// program installs on them.
//
// Units: rectangles in window pixels; text attributes in layout units (the
// size is zoomed only around the calls that need pixels).
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/layout/object_records.h"
#include "app/layout/text_attributes.h"
#include "app/records/value_accessors.h"
#include "toolbox/grafport.h"
#include "toolbox/menus.h"
#include "toolbox/text_editor.h"

struct DocumentRecord;
struct RelationInstance;
struct ValueListReader;

// What the user sees as active.
enum FieldDisplayKind : uint8_t {
    kDisplayNothing = 0,
    kDisplayText = 1,          // text in the shared editor
    kDisplayContainer = 2,     // a container field
    kDisplayControls = 3,      // check boxes or radio buttons
    kDisplayPopUpMenu = 4,     // a pop-up menu field
    kDisplayLayoutObject = 5,  // a layout object current without text editing
    kDisplayPortalRow = 6,     // a portal row selected, no field active
};
// What the shared editor is bound to.
enum EditKind : uint8_t {
    kEditNone = 0,
    kEditField = 1,        // a field in Browse or Find
    kEditLayoutText = 2,   // a layout text object
    kEditRecordBox = 3,    // the status area's record-number box
    kEditSizeCell = 4,     // a Size palette cell
    kEditTabOrderBox = 5,  // a Set Tab Order number box
};
// Edit flags.
enum : uint16_t {
    kEditReadOnly = 0x0001,         // typing reports 201
    kEditOwnScrollBar = 0x0004,     // the field shows its own vertical bar
    kEditShowValueList = 0x0008,    // show the value list at the next idle
    kEditSingleLine = 0x0010,       // Return refused with a beep
    kEditFindOrNotText = 0x0020,    // Find mode, or a field not of type text
    kEditMovie = 0x0040,            // the container's movie is open, its controller active
    kEditMovieController = 0x0080,  // its controller exists
    kEditMoviePlaying = 0x0100,
    kEditOleObject = 0x0200,        // the container holds an OLE object
    kEditOleOpenInServer = 0x0400,  // the object is open in its server's window
    kEditOleInPlace = 0x0800,       // the object is active in place
    kEditOleDeactivating = 0x1000,  // its in-place deactivation is under way
};
// Small boxes (record number, Size palette, tab order) and a layout object
// made current by the layout code.
constexpr uint16_t kSmallBoxFlags = kEditSingleLine | kEditFindOrNotText;
constexpr uint16_t kLayoutObjectFlags = kEditOleObject;

// A field's display styles (its object's), and its option bits.
enum : uint8_t {
    kStyleStandard = 0,
    kStylePopUpList = 1,
    kStylePopUpMenu = 2,
    kStyleCheckBoxes = 3,
    kStyleRadioButtons = 4,
    kStyleScrollBar = 5,
};
constexpr uint16_t kOptionOther = 0x0001, kOptionSelectAll = 0x0002, kOptionEdit = 0x0008;

struct FieldEditState {
    uint8_t displayKind = kDisplayNothing;
    uint8_t editKind = kEditNone;
    DocumentRecord* editWindow = nullptr;
    RelationInstance* relation = nullptr;
    uint32_t relationWord = 0;
    // The shared editor while text is edited (the menu code's copy,
    // ActiveField().editor, is set with it), else null.
    QTEHandle editor = nullptr;
    uint16_t flags = 0;
    int16_t updateNesting = 0;

    // The field: its resolved reference, a copy of its layout object, and
    // what activation takes from them.
    FieldRefRecord field{};
    LayoutObjectRecord object{};
    uint8_t fieldType = 0;
    uint8_t displayStyle = kStyleStandard;
    uint16_t options = 0;
    int16_t rotation = 0;          // tenths of a degree
    int16_t repetitionsShown = 1;  // negative: side by side
    int32_t portalRecord = 0;      // the record within its portal
    int16_t portalIndex = -1;      // the portal's object; -1 none
    int16_t objectPosition = -1;

    TextAttributes text{};
    int16_t textAscent = 0, textLineHeight = 0;  // pixels, from SetPortTextStyle
    uint8_t fillKind = 1;
    uint32_t fillColour = 0xFFFFFF;

    Rect frame{}, textRect{}, margins{};  // margins: four insets (left, top, right, bottom)
    Rect rotatedFrame{}, rotatedText{};

    ValueListReader* valueList = nullptr;
    MenuHandle popUpMenu = nullptr;
    int16_t popUpFont = 0;
    int16_t focusedItem = 0;

    bool valueChanged = false;
    bool emptyAtEntry = false;
    // Set by activation: the edit window is the front window; set by the
    // drawing bracket: draw nothing now, the coming update will.
    bool frontWindow = false;
    bool noDraw = false;
    bool portalScroll = false;
    // The active portal's first shown record and the pixels its rows are
    // scrolled past it.
    int32_t portalFirstShown = 1;
    int32_t portalRemainder = 0;
    void* oleObject = nullptr;
    // A container's value while it is edited: the key of its stored object
    // (length-prefixed, empty for none) and the file that holds it (none:
    // the field's own). Set as the container's actions change it; leaving
    // the field stores it when the value-changed flag is set.
    std::array<uint8_t, 6> containerKey{};
    DocumentRecord* containerDocument = nullptr;
    int16_t droppedUndoKind = 0;
    uint32_t entryTicks = 0;
    uint32_t lastContainerClick = 0;
    // The last code the shared editor's error procedure was given.
    int32_t editorError = 0;
    int32_t scratchError = 0;
    // While set the error procedure only keeps the code (a load reports
    // once, after it has looked at the outcome).
    bool holdErrorReports = false;
};

FieldEditState& EditState();

// Start-up: starts the styled text editor and makes the shared field editor
// and the scratch editor off-screen with their procedures. False when the
// editor cannot start or memory runs out (nothing is left made).
bool InitFieldEditors();
void DisposeFieldEditors();
// The two editors (null before InitFieldEditors). The shared editor is made
// on first use when start-up has not made it (headless runs and tests).
QTEHandle SharedFieldEditor();
QTEHandle ScratchEditor();

// Binds the shared editor (or another) to window for the kind with the
// flags: display kind text, both editor copies set, update nesting cleared;
// for fields and layout text the window's text ruler is marked for update.
void SetEditState(DocumentRecord* window, QTEHandle editor, uint8_t editKind, uint16_t flags);
// Marks the ruler (fields and layout text) and clears the state.
void EndEditState();
// Clears the editor copies, display kind, flags, value-changed flag, OLE
// object and dropped-value undo kind; with all also the edit kind, window,
// relation, object position, portal index and record, and portal scroll.
void ClearEditState(bool all);
// An edit abandoned without committing.
inline void ResetFieldEditing() {
    ClearEditState(true);
}

// The window's text ruler drawn again for the text being edited: in Layout
// mode, or when the window shows its text ruler.
void MarkEditRuler(DocumentRecord* window);

// The shared editor's procedures (installed by InitFieldEditors; exposed for
// tests, which call them as the editor would).
Boolean FieldClickProc();
Boolean FieldBottomLimitProc(int16_t* bottom, uint8_t* permission);
void FieldRulerProc();
void FieldScrollProc(const Rect* target);
void FieldControlProc(int16_t code, int32_t range, int32_t position, Point point, int16_t active);
void FieldEditorErrorProc(int32_t code);
void ScratchEditorErrorProc(int32_t code);

// While it lives the editors have a port to measure and draw in: the
// program's current port, or in a run without one (headless) a memory port
// of the scope's own, with the styled text editor started on it for the
// scope when start-up did not start it. Scopes nest.
class EditorPortScope {
  public:
    EditorPortScope();
    ~EditorPortScope();
    EditorPortScope(const EditorPortScope&) = delete;
    EditorPortScope& operator=(const EditorPortScope&) = delete;

  private:
    void* dc_ = nullptr;
    GrafPort port_{};
    bool own_ = false;
    bool started_ = false;
};

// Tests: the state cleared and the editors disposed.
void ResetFieldEditStateForTest();
