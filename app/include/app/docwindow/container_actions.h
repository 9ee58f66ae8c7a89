// What an active container field does: it has no text editor, so its keys,
// clicks and double clicks act on its content. Delete empties it, Space or
// a double click activates it (an empty field records a sound, a movie
// plays, an OLE object runs its verb, a sound plays), a single click may
// start a drag of the whole value. The movie or OLE object it shows is
// prepared when the field becomes active and released before its value
// changes and when it is left.
//
// The container's value is named by the edit state's container key (a
// named object of kind 2 of the owner's file, empty for an empty field);
// the edit flags say what it shows (kEditMovie, kEditOleObject ...).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/docwindow/container_kinds.h"
#include "app/records/flavor_lists.h"
#include "app/support/window_events.h"
#include "toolbox/types.h"

struct DocumentRecord;
struct FieldValueAccessor;
struct LayoutObjectRecord;

// ---- The value -----------------------------------------------------------------------
// Reads the kinds of the container's stored value into the edit flags: a
// movie ("PATH" or "moov") is opened for the field through the movie
// calls, an embedded object ("EMBO") marks the field as holding one and is
// loaded when the OLE library makes objects. A value that cannot be read
// leaves the field showing nothing.
void PrepareContainerField();
// Whether the active container's value holds an item of the kind.
bool ActiveContainerHolds(const ContainerKind& kind);
// Whether it holds a movie (a "PATH" or "moov" flavour), open or not.
bool ActiveContainerHoldsMovie();
// Before the value changes and when the field is left: an open movie is
// closed (the field drawn again), an OLE object disposed; the content
// flags are cleared. PrepareContainerField builds them again.
void ReleaseContainerContent();
// Stores the list as the active container's value with the undo kind
// (the value before it kept for Undo), under the watch cursor, and draws
// the field again. 0; 201 when the active field is no container or may
// not be changed; else the store's code (nothing changed). The caller's
// list keeps its memory.
int16_t PasteFlavorsIntoContainer(FlavorList* list, uint8_t undoKind);
// The active field's value for a drag out: a container's stored value, or
// the selected text of the editor. 0, or 3000 when none can be had.
constexpr int16_t kNoActiveValue = 3000;
int16_t ReadActiveFieldValue(FieldValueAccessor* accessor);

// ---- Sound ---------------------------------------------------------------------------
// Plays the value's "snd " item (synchronously, under the watch cursor); a
// value without one, or one that cannot be read, plays nothing and
// reports nothing.
void PlayContainerSound();
// Whether a sound can be recorded into the active container: a recording
// device, and a field that may be changed.
bool CanRecordIntoContainer();
// The Sound Record dialog (help context 0xF301); a recording kept becomes
// the value as one "snd " item (undo kind Paste), its store's error
// reported. Nothing when recording is not possible, or the user cancels.
constexpr int16_t kRecordSoundHelp = int16_t(0xF301);
void RecordSoundIntoContainer();

// ---- Keys and clicks -----------------------------------------------------------------
// Activation by Space, a double click or Select All (an all-zero event):
// an empty value records a sound, a movie plays (the window updated
// first), an OLE object runs its verb (with Option opens in its server),
// anything else plays its sound.
void ActivateContainer(const WindowEvent* event);
// A key: Backspace, Clear and Delete empty the field (undo kind Delete);
// Space and the non-breaking space (202) activate it; a shown movie
// controller takes the other keys; Option-Enter opens an OLE object in its
// server; with an object active in place, the Escape key deactivates it
// and other keys do nothing; any other key beeps.
void ContainerKey(uint16_t key, const WindowEvent* event);
// A click in the field: a shown controller takes it first; a second click
// within the double-click time (GetDblTime, ticks) of the last one
// activates the field, otherwise the click may start a drag of the value.
void ContainerClick(const WindowEvent* event);
// The container's keys reach ContainerKey through the field key routes.
void InstallContainerRoutes();

// ---- Drawing and following the window ------------------------------------------------
// While the record area is drawn: a movie (drawn when draw is set) must
// be clipped out of the record drawing: true then. Other content is the
// record drawing's.
bool DrawContainerForUpdate(bool draw);
// The movie controller follows the window's layout (a resize); a move
// also clips a playing movie again and places an in-place object anew.
void FollowContainerOnResize(DocumentRecord* window);
void FollowContainerOnMove(DocumentRecord* window);

// ---- Layout objects ------------------------------------------------------------------
// A layout OLE object made the current container object in Layout mode:
// display kind 5, edit kind 2, a copy of the object's record, its own key
// as the container key, the window as the container's document, flags
// kEditOleObject, frame and text rectangles from its zoomed bounds.
void SetLayoutObjectCurrent(DocumentRecord* window, void* oleObject,
                            const LayoutObjectRecord& object);
// For the OLE glue: the current layout object's flag word, or the active
// field's object's.
void GetOleDisplayValue(uint16_t* value);
