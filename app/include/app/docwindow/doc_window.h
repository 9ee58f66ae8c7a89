// The document window, headless: its mode and sets (held in the document
// record), the one active field of the program (its text lives in the
// shared field editor, field_edit_state.h; tests type through
// TypeIntoActiveField), and the steps the record layer asks of the window
// code around an edit.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/docwindow/window_modes.h"
#include "app/files/documents.h"
#include "app/layout/layout_lists.h"
#include "app/records/relation_instance.h"
#include "app/records/value_accessors.h"
#include "toolbox/text_editor.h"

// Active editor kinds.
constexpr uint8_t kEditorNone = 0, kEditorField = 1, kEditorPortalRow = 6;
// Active object kinds: a field edited as text, a field selected as a
// whole (no text editor), a whole portal row.
constexpr uint8_t kObjectNone = 0, kObjectText = 1, kObjectWhole = 2, kObjectPortalRow = 6;

struct ActiveFieldState {
    uint8_t editorKind = kEditorNone;
    uint8_t objectKind = kObjectNone;
    uint8_t fieldActive = 0;
    DocumentRecord* document = nullptr;
    RelationInstance* editInstance = nullptr;
    RelationInstance* portalInstance = nullptr;
    int16_t object = -1;     // layout object index
    int16_t repetition = 1;  // 1-based
    int32_t portalRow = 0;   // 1-based; 0 outside portals
    int16_t portalObject = -1;
    std::array<uint8_t, 6> portalRelation{};
    uint16_t portalOptions = 0;
    FieldRefRecord field{};  // its layoutObject is always none here
    uint8_t fieldClass = 0, fieldType = 0;
    uint8_t editorState = 0;  // bit 0: read only
    uint8_t editLock = 0;     // while set no commit is allowed
    // Whether anything was typed since the field was entered.
    bool typed = false;
    // The menu and clipboard code's copy of the editor in use (the shared
    // field editor while a field is edited as text, else null); set with
    // the edit state's. Deactivated while a dialog works on the field.
    QTEHandle editor = nullptr;
    // The field's text style: font as an index of the file's font table,
    // size in points.
    int16_t textFont = 0, textSize = 0;
    int16_t undoKind = 0;
    DocumentRecord* undoDocument = nullptr;
    // The field's flags (kFieldRestrictsMenus ...) and the further flag
    // byte beside them.
    uint16_t fieldFlags = 0;
    uint8_t moreFieldFlags = 0;
    // Where keys go while set, over the window's mode (kKeyTarget*); 0
    // lets the mode decide.
    uint8_t keyTarget = 0;
    // Pixels the field's rectangles moved down with its list row since it
    // was entered (OffsetActiveField).
    int32_t rowShift = 0;
};
// Key targets: Browse and Find, Layout, the status area, the Size
// palette's value, layout text while a modeless dialog is current.
enum : uint8_t {
    kKeyTargetBrowse = 1,
    kKeyTargetLayout = 2,
    kKeyTargetStatusArea = 3,
    kKeyTargetSizePalette = 4,
    kKeyTargetLayoutText = 5,
};

// A field whose flag word holds kFieldRestrictsMenus and whose further
// byte holds kMoreFieldRestrictsMenus keeps the menus while it is edited.
constexpr uint16_t kFieldRestrictsMenus = 0x0800;
constexpr uint8_t kMoreFieldRestrictsMenus = 0x08;

ActiveFieldState& ActiveField();
// Whether the document holds the active field: a field or portal row
// entered and its record's edit not ended (the editor may be closed).
bool DocumentHoldsActiveField(const DocumentRecord* document);
// The field being edited restricts the menus: the menu update leaves the
// document menus as they are.
bool ActiveFieldRestrictsMenus();

// The headless window: the main instance on all records (K13) at the
// first record, the request instance on the find requests (K6/K5), Browse
// mode. False when the instances cannot be opened.
bool OpenDocWindow(DocumentRecord* document);
void CloseDocWindow(DocumentRecord* document);

// The user types text into the active field's editor (it replaces what the
// editor held). False when no field is edited as text, or the field may
// not be modified.
bool TypeIntoActiveField(const std::string& text);
// The text of the field being edited (Macintosh set); empty when none.
std::string ActiveFieldText();

// Leaves the active in-place edit (field_exit.cpp). A field is stored with
// its checks and ended; with commit its record is committed too. False
// when refused: a failed check or a refused store keeps the field active
// with its text. Small boxes and layout text just end.
bool ExitCurrentField(uint8_t commit);
// StoreActiveFieldValue (field_store.h) under the name older callers use.
int16_t StoreActiveField(uint8_t finish, uint8_t validate, uint8_t quiet);
void CloseFieldEditor();
void EndFieldEdit();
void BeginFieldEdit(DocumentRecord* document);
// ref: resolved from an object of the current layout (its layoutObject set).
void ActivateFieldEditor(const FieldRefRecord* ref, int16_t* extra, int32_t row);
void SelectWholePortalRow(DocumentRecord* document, int16_t repetition, int16_t object,
                          int16_t* extra);
// Records the undo kind with the snapshot of what it changes, the active
// text editor taken when it edits in document (undo_actions.h); 0, or 2
// when the snapshot could not be taken and the action must not be done.
int16_t SetUndoAction(DocumentRecord* document, int16_t kind);
bool IsRecordRowValid(DocumentRecord* document, const LayoutObjectEntry& entry);

// The tab order of a layout: (object, repetition) pairs kept in the order
// of their keys under catalogue key 21 of the layout's level; a position
// before the first entry stands for no current field.
struct TabOrder {
    std::array<int16_t, 2>* entries = nullptr;
    int16_t count = 0;
    int16_t at = -1;
    Handle storage = nullptr;
};
// Reads the tab order of the loaded layout list; a layout that stores none
// tabs through its field objects top to bottom, then left to right.
void LoadTabOrder(int16_t layout, TabOrder* order);
void DisposeTabOrder(TabOrder* order);
// Writes the pairs as the layout's tab order (design tools; tests).
void SaveTabOrder(int16_t layout, const std::array<int16_t, 2>* entries, int16_t count);
// Positions on the entry of (object, repetition), or before the first one
// when the object is -1 or the pair is not there.
void SetTabOrderPosition(TabOrder* order, uint8_t backward, int16_t* object, int16_t* repetition);
// Steps to the next (previous) entry, wrapping round; false when empty.
bool NextTabOrderEntry(TabOrder* order, uint8_t backward, int16_t* object, int16_t* repetition);

// Tests: no active field, no undo, no current document.
void ResetActiveFieldForTest();
