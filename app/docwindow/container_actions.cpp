// The active container field's actions: its content prepared and released,
// a new value stored, its keys, clicks and activation, sound recorded and
// played, and the movie or in-place object kept with the field.
#include "app/docwindow/container_actions.h"

#include <cstdlib>
#include <cstring>

#include "app/docwindow/active_field_display.h"
#include "app/docwindow/clipboard_targets.h"
#include "app/docwindow/container_kinds.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_events.h"
#include "app/docwindow/field_clicks.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_keys.h"
#include "app/docwindow/field_movie_calls.h"
#include "app/docwindow/field_movies.h"
#include "app/docwindow/field_selection.h"
#include "app/docwindow/field_store.h"
#include "app/docwindow/ole_objects.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/typing_undo.h"
#include "app/docwindow/undo_actions.h"
#include "app/layout/object_records.h"
#include "app/records/field_values.h"
#include "app/records/named_objects.h"
#include "app/records/record_edits.h"
#include "app/support/cursors.h"
#include "app/support/errors.h"
#include "app/support/help_contexts.h"
#include "app/support/memory_calls.h"
#include "app/support/sound_calls.h"
#include "toolbox/datetime.h"
#include "toolbox/os_utilities.h"
#include "toolbox/port_coords.h"
#include "win/windows.h"

namespace {

using kinds::kEmbedded;
using kinds::kMovie;
using kinds::kMoviePath;
using kinds::kSound;

constexpr uint8_t kBackspace = 8, kEnter = 3, kClear = 27, kSpace = 32, kDelete = 127;
constexpr uint8_t kNonBreakingSpace = 202;
constexpr uint8_t kEscapeKeyCode = 53;
// The recording quality asked of the sound recorder ("betr").
constexpr int32_t kRecordQuality = 0x62657472;
// Where the recorder's dialog puts its top-left corner.
constexpr int16_t kRecorderCorner = 50;
// What the edit flags say about the content; cleared when it is released.
constexpr uint16_t kContentFlags = kEditMovie | kEditMovieController | kEditMoviePlaying |
                                   kEditOleObject | kEditOleOpenInServer | kEditOleInPlace |
                                   kEditOleDeactivating;

bool IsContainer() {
    const FieldEditState& s = EditState();
    return s.displayKind == kDisplayContainer && s.editKind == kEditField;
}

// The file that holds the container's value.
DocumentRecord* ValueOwner() {
    return ActiveContainerOwner(EditState().editWindow);
}

// The value's kinds (no data read); false for an empty or unreadable one.
bool ReadValueKinds(FlavorList* kinds) {
    const FieldEditState& s = EditState();
    ClearFlavorList(kinds);
    if (s.containerKey[0] == 0) return false;
    return ReadObjectEntry(ValueOwner(), objects::kContainer, s.containerKey.data(), kinds);
}

bool Holds(const FlavorList& l, const ContainerKind& kind) {
    for (uint16_t i = 0; i < l.count; ++i)
        if (l.items[i].type == kind.list()) return true;
    return false;
}

bool ControllerShown() {
    return (EditState().flags & kEditMovieController) != 0;
}

void ScrollFieldIntoView() {
    ScrollSelectionIntoView(0, 0);
}

void RouteKey(DocumentRecord*, const WindowEvent* event) {
    ContainerKey(uint16_t(event->message), event);
}

// The movie code's calls, as the program uses them: the active
// container's stored entry opens its movie; a play opens it first when it
// is not open; clicks and keys go to the controller as window messages.
bool MoviesAvailable() {
    return FieldMovies().available;
}
void OpenContainerMovie(DocumentRecord*) {
    FlavorList kinds{};
    if (ReadValueKinds(&kinds)) PlayMovieInField(&kinds);
}
void PlayContainerMovie(const WindowEvent*) {
    if (!(EditState().flags & kEditMovie)) OpenContainerMovie(EditState().editWindow);
    if (EditState().flags & kEditMovie) TogglePlay();
}
bool ControllerClick(const WindowEvent* event) {
    return MovieEvent(WM_LBUTTONDOWN, MK_LBUTTON,
                      MAKELPARAM(PointH(event->where), PointV(event->where)));
}
bool ControllerKey(const WindowEvent* event) {
    return MovieEvent(WM_CHAR, WPARAM(event->message & 0xFF), 0);
}
// The rectangles start again from where the controller was made, moved by
// the window's origin, and the controller is placed there (an offset of
// nothing repositions it).
void FollowMovie(DocumentRecord*, bool) {
    RestoreMovieRects();
    MoveMovie(0, 0);
}

FieldMovieCalls g_movies{MoviesAvailable, OpenContainerMovie, PlayContainerMovie, CloseMovie,
                         DrawMovie,       ControllerClick,    ControllerKey,      FollowMovie};

}  // namespace

FieldMovieCalls InstallFieldMovieCalls(const FieldMovieCalls& calls) {
    const FieldMovieCalls previous = g_movies;
    g_movies = calls;
    return previous;
}

const FieldMovieCalls& FieldMovieCallsInUse() {
    return g_movies;
}

// ---- The value ---------------------------------------------------------------------------

void PrepareContainerField() {
    FieldEditState& s = EditState();
    if (!IsContainer()) return;
    s.flags = uint16_t(s.flags & ~kContentFlags);
    FlavorList kinds{};
    if (!ReadValueKinds(&kinds)) return;
    if (Holds(kinds, kMoviePath) || Holds(kinds, kMovie)) {
        if (g_movies.open) g_movies.open(s.editWindow);
    }
    if (Holds(kinds, kEmbedded)) {
        s.flags |= kEditOleObject;
        void* object = nullptr;
        if (LoadOleObjectFromContainer(s.editWindow, ValueOwner(), objects::kContainer,
                                       s.containerKey.data(), 0, &object))
            s.oleObject = object;
    }
}

bool ActiveContainerHolds(const ContainerKind& kind) {
    FlavorList kinds{};
    return ReadValueKinds(&kinds) && Holds(kinds, kind);
}

bool ActiveContainerHoldsMovie() {
    FlavorList kinds{};
    return ReadValueKinds(&kinds) && (Holds(kinds, kMoviePath) || Holds(kinds, kMovie));
}

void ReleaseContainerContent() {
    FieldEditState& s = EditState();
    if (s.flags & (kEditMovie | kEditMovieController)) {
        if (g_movies.close) g_movies.close();
        InvalidateActiveField(false);
    }
    if (s.oleObject) (void)DisposeOleObject(static_cast<QxOleObject*>(s.oleObject));
    s.oleObject = nullptr;
    s.flags = uint16_t(s.flags & ~kContentFlags);
}

int16_t PasteFlavorsIntoContainer(FlavorList* list, uint8_t undoKind) {
    const FieldEditState& s = EditState();
    if (!IsContainer() || (s.flags & kEditReadOnly) || !s.editWindow) return kNotModifiable;
    WatchCursor watch;
    return StoreFlavoursInContainer(s.editWindow, list, undoKind);
}

int16_t ReadActiveFieldValue(FieldValueAccessor* accessor) {
    const FieldEditState& s = EditState();
    const ActiveFieldState& a = ActiveField();
    if (s.editKind != kEditField || !a.fieldActive) return kNoActiveValue;
    if (s.displayKind == kDisplayContainer) {
        FieldRefRecord ref = s.field;
        if (!s.relation || GetFieldValue(s.relation, &ref, accessor) != 0) return kNoActiveValue;
        return 0;
    }
    if (!s.editor) return kNoActiveValue;
    return ReadEditorValueInto(accessor, true) == 0 ? int16_t(0) : kNoActiveValue;
}

// ---- Sound -------------------------------------------------------------------------------

void PlayContainerSound() {
    const FieldEditState& s = EditState();
    if (!IsContainer() || s.containerKey[0] == 0) return;
    WatchCursor watch;
    FlavorList value{};
    if (!ReadContainerValue(ValueOwner(), objects::kContainer, s.containerKey.data(), &value))
        return;
    if (const auto sound = Handle(FindFlavor(value, kSound.list())))
        (void)SndPlay(nullptr, sound, false);
    DisposeFlavorList(&value);
}

bool CanRecordIntoContainer() {
    const SoundCapabilities& caps = SoundCaps();
    return IsContainer() && caps.available && caps.recording &&
           !(EditState().flags & kEditReadOnly);
}

void RecordSoundIntoContainer() {
    if (!CanRecordIntoContainer()) return;
    Handle sound = nullptr;
    OSErr recorded = noErr;
    {
        WatchCursor watch;
        PushHelpContext(kRecordSoundHelp);
        recorded =
            SndRecord(nullptr, MakePoint(kRecorderCorner, kRecorderCorner), kRecordQuality, &sound);
        PopHelpContext();
    }
    if (recorded != noErr || !sound) {
        // A cancelled or failed recording stores nothing.
        if (sound) DisposeHandle(sound);
        return;
    }
    FlavorList list{};
    ClearFlavorList(&list);
    if (!AddScrapFlavor(&list, kSound.list(), reinterpret_cast<uint64_t>(sound), kFlavorHandle)) {
        DisposeHandle(sound);
        return;
    }
    ReportError(PasteFlavorsIntoContainer(&list, UndoByte(UndoKind::kPaste)));
    DisposeFlavorList(&list);
}

// ---- Keys and clicks ---------------------------------------------------------------------

void ActivateContainer(const WindowEvent* event) {
    FieldEditState& s = EditState();
    if (!IsContainer()) return;
    if (s.containerKey[0] == 0) {
        RecordSoundIntoContainer();
    } else if (ActiveContainerHoldsMovie()) {
        // The record shows as it stands before the movie takes the field.
        if (s.editWindow && s.editWindow->window) UpdateWindow(s.editWindow->window);
        if (g_movies.play) g_movies.play(event);
    } else if (s.flags & kEditOleObject) {
        // The open verb and the primary verb alike: the OLE library runs
        // no verb yet, so neither opens a server.
        (void)OpenActiveObject(s.editWindow, static_cast<QxOleObject*>(s.oleObject));
    } else {
        PlayContainerSound();
    }
}

void ContainerKey(uint16_t key, const WindowEvent* event) {
    FieldEditState& s = EditState();
    if (!IsContainer()) return;
    ScrollFieldIntoView();
    const uint8_t c = CharacterOf(key);
    const bool escapeKey = KeyCodeOf(key) == kEscapeKeyCode;
    if (c == kBackspace || c == kDelete || (c == kClear && !escapeKey)) {
        ClearActiveField(kUndoKindDelete, true);
        return;
    }
    if (c == kSpace || c == kNonBreakingSpace) {
        ActivateContainer(event);
        return;
    }
    if (ControllerShown() && g_movies.key) {
        (void)g_movies.key(event);
        return;
    }
    if (c == kEnter && (event->modifiers & kOptionModifier) && (s.flags & kEditOleObject)) {
        (void)OpenActiveObject(s.editWindow, static_cast<QxOleObject*>(s.oleObject));
        return;
    }
    if (s.flags & kEditOleInPlace) {
        if (escapeKey) s.flags = uint16_t(s.flags & ~kEditOleInPlace);
        return;
    }
    SysBeep(1);
}

void ContainerClick(const WindowEvent* event) {
    FieldEditState& s = EditState();
    if (!IsContainer()) return;
    if (ControllerShown() && g_movies.click && g_movies.click(event)) return;
    ScrollFieldIntoView();
    // A last click time of 0 stands for none since the field was entered.
    const uint32_t apart = s.lastContainerClick == 0
                               ? GetDblTime()
                               : uint32_t(std::abs(int64_t(event->when) - s.lastContainerClick));
    const bool twice = apart < GetDblTime();
    if (twice)
        ActivateContainer(event);
    else
        (void)TrackSelectionDrag(event);
    s.lastContainerClick = event->when;
}

void InstallContainerRoutes() {
    (void)InstallFieldKeyHandler(FieldKeyRoute::kContainer, RouteKey);
}

// ---- Drawing and following the window ----------------------------------------------------

bool DrawContainerForUpdate(bool draw) {
    const FieldEditState& s = EditState();
    if (!IsContainer()) return false;
    if (!(s.flags & kEditMovie)) {
        // Anything else (a turned field too) is drawn by the record
        // drawing with the rest of the record.
        return false;
    }
    if (draw && g_movies.draw) g_movies.draw();
    return true;
}

void FollowContainerOnResize(DocumentRecord* window) {
    const FieldEditState& s = EditState();
    if (window && window == s.editWindow && ControllerShown() && g_movies.follow)
        g_movies.follow(window, false);
}

void FollowContainerOnMove(DocumentRecord* window) {
    const FieldEditState& s = EditState();
    if (!window || window != s.editWindow) return;
    if (ControllerShown() && g_movies.follow) g_movies.follow(window, true);
    if ((s.flags & kEditOleInPlace) && window->window) {
        // The in-place object's rectangles are the OLE library's; the
        // window shows the object again where it now lies.
        InvalidateRect(window->window, nullptr, TRUE);
    }
}

// ---- Layout objects ----------------------------------------------------------------------

void SetLayoutObjectCurrent(DocumentRecord* window, void* oleObject,
                            const LayoutObjectRecord& object) {
    FieldEditState& s = EditState();
    s.displayKind = kDisplayLayoutObject;
    s.editKind = kEditLayoutText;
    s.editWindow = window;
    s.object = object;
    s.containerKey.fill(0);
    std::memcpy(s.containerKey.data(), object.entry.ownKey, sizeof object.entry.ownKey);
    s.containerDocument = window;
    s.flags = kLayoutObjectFlags;
    const Rect& b = object.entry.bounds;
    const auto zoom = [window](int16_t v) { return int16_t(ZoomedLength(window, v)); };
    s.frame = Rect{zoom(b.left), zoom(b.top), zoom(b.right), zoom(b.bottom)};
    s.textRect = s.frame;
    s.oleObject = oleObject;
}

void GetOleDisplayValue(uint16_t* value) {
    *value = EditState().object.entry.flags;
}
