// The active container's movie: opening it from its file reference or an
// older record, asking for a moved file again, and the controller's life:
// made below the field, idled, drawn, moved with the field, disposed.
#include "app/docwindow/field_movies.h"

#include <algorithm>
#include <cstring>

#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/movie_import.h"
#include "app/docwindow/movie_path_items.h"
#include "app/files/document_record.h"
#include "app/files/documents.h"
#include "app/layout/picture_placement.h"
#include "app/records/file_references.h"
#include "app/records/named_objects.h"
#include "app/support/cursors.h"
#include "app/support/dialog_manager.h"
#include "app/support/drawing_calls.h"
#include "app/support/error_state.h"
#include "app/support/errors.h"
#include "app/support/memory_calls.h"
#include "app/support/port_stack.h"
#include "app/support/progress.h"
#include "app/support/script_services.h"
#include "win/user.h"

namespace {

// Shared state for one open movie and its controller, used together with the flags in EditState.
// PlayMovieInField picks the path item, OpenFieldMovie opens it through a stored reference or an
// older record, and MakeMovieController then puts a controller below the field.
// kEditMovieController says that a controller exists, kEditMovie that it is fully set up, and the
// calls that idle, move or play the movie test these flags first. CloseMovie undoes all of it, and
// MovieIdle may call it when memory runs out, so the flags must be tested again after idling.
FieldMovieState gMovies;

constexpr OSType kPathType = FourChars("PATH");
// Bounds the open, relocate and read again cycle in PlayMovieInField, so a file that keeps failing
// cannot hold the user in it.
constexpr int kRelocationAttempts = 3;
// The dialog shown while the user looks for a moved movie file.
constexpr int16_t kLocateMovieDialog = 519;

bool ScriptRuns() {
    return Scripts().ScriptRunning();
}

// The document that holds the active container's value.
DocumentRecord* ContainerOwner() {
    const FieldEditState& s = EditState();
    // The document recorded with the container value wins, then the one the field resolved to, and
    // the edited window's own document comes last.
    if (s.containerDocument) return s.containerDocument;
    return s.field.resolved ? s.field.resolved : s.editWindow;
}

// The active container's stored entry (lengths in place of data).
bool ReadActiveContainer(FlavorList* list) {
    DocumentRecord* owner = ContainerOwner();
    const uint8_t* name = EditState().containerKey.data();
    // A first name byte of 0 means there is no entry to look up, so the read is not tried.
    return owner && name[0] != 0 && ReadObjectEntry(owner, objects::kContainer, name, list);
}

int16_t FindPathItem(const FlavorList& list) {
    // The count is capped at kMaxFlavors, so a larger stored count cannot carry the search past
    // that many items.
    for (int16_t i = 0; i < int16_t(std::min(list.count, kMaxFlavors)); ++i)
        if (list.items[i].type == kPathType) return i;
    return -1;
}

// Opens the file read-only and makes its movie, active; the file is
// closed again. The platform's error, 0 with *movie.
OSErr OpenMovieAt(const FileSpec& spec, Movie* movie) {
    *movie = nullptr;
    char path[MAX_PATH + 1] = "";
    GetFileSpecPath(&spec, path);
    MovieFile file = 0;
    OSErr error = XOpenMovieFile(path, &file, kMovieReadPermission);
    if (error != noErr) return error;
    int16_t resource = 0;
    error = XNewMovieFromFile(movie, file, &resource, nullptr, 1, nullptr);
    // Closed before the error is looked at, so success and failure both release the file exactly
    // once.
    XCloseMovieFile(file);
    if (error != noErr) *movie = nullptr;
    return error;
}

// A file that did not open: 100 with its name, then the user asked for it
// (not while a script captures its errors: no one is there to answer).
int16_t AskAgain(const FileSpec& spec, bool* relocated) {
    // The parameters go in before the report, which takes the file's name from them.
    SetErrorParams(&spec, 0);
    ReportError(kMovieFileMissing);
    *relocated = !ErrorCaptureOn() && RelocateMovie();
    // The result is a failure even when the user found the file: the new value is only stored, not
    // opened. The caller learns of it through *relocated and starts again.
    return kMovieGaveUp;
}

HWND EditWindowHandle() {
    DocumentRecord* w = EditState().editWindow;
    return w ? w->window : nullptr;
}

// The window's content port current (the caller pops it).
HDC ContentPort() {
    // The push happens even without an edit window, so every call needs its one PopPort, on
    // failure paths too.
    PushPort();
    DocumentRecord* w = EditState().editWindow;
    if (w) SetWindowPort(&w->drawing, kWholeWindowPart);
    GrafPtr port = nullptr;
    GetPort(&port);
    return port ? port->dc : nullptr;
}

// Works on a copy, so the stored rectangles stay in logical coordinates and only the controller
// calls see device ones. Without a device context the rectangle comes back unconverted.
Rect Device(HDC dc, Rect r) {
    if (dc) LPtoDPRect(dc, &r);
    return r;
}

// Sets the controller-changed flag on the controller's change notice and
// handles nothing itself.
Boolean ActionFilter(MovieController, int16_t action, void*, int32_t) {
    if (action == kActionControllerChanged) gMovies.controllerChanged = true;
    return 0;
}

uint16_t FieldPictureFormat() {
    uint16_t format = 0;
    // Copied bytewise because the format lies at a byte offset inside the attributes, where a
    // direct uint16_t read might be misaligned.
    std::memcpy(&format, EditState().object.attributes + kFieldPictureFormatOffset, sizeof format);
    return format;
}

int16_t Zoom() {
    DocumentRecord* w = EditState().editWindow;
    // A missing window or a zoom of 0 or less counts as 100 percent, so the movie is not scaled
    // down to nothing.
    return w && w->drawing.zoom > 0 ? int16_t(w->drawing.zoom) : int16_t(100);
}

}  // namespace

FieldMovieState& FieldMovies() {
    return gMovies;
}

// ---- Opening --------------------------------------------------------------------------------

void PlayMovieInField(const FlavorList* list) {
    if (!gMovies.available || !list) return;
    // A private copy, because each relocation overwrites it with the newly stored entry while the
    // caller's list stays as it was.
    FlavorList current = *list;
    for (int attempt = 0; attempt < kRelocationAttempts; ++attempt) {
        const int16_t index = FindPathItem(current);
        // True from OpenFieldMovie means that the file was relocated, not that a movie opened.
        // Both a successful open and a final failure therefore end the loop here.
        if (index < 0 || !OpenFieldMovie(&current, index)) return;
        // Located anew: the container holds a new value.
        if (!ReadActiveContainer(&current)) return;
    }
}

// Returns whether the container got a new value and should be read again; the outcome of the open
// itself is left in gMovies.status.
bool OpenFieldMovie(const FlavorList* list, int16_t index) {
    // One movie at a time: the one opened last.
    if (gMovies.movie) CloseMovie();
    gMovies.status = kMovieGaveUp;
    PushCursor(kWatchKind);
    bool relocated = false;
    Movie movie = nullptr;
    DocumentRecord* owner = ContainerOwner();
    const uint8_t* name = EditState().containerKey.data();
    const FlavorItem& item = list->items[index];
    // The length alone tells the two PATH forms apart: an item of exactly kReferenceSize is a file
    // reference, any other length is read as an older record.
    if (item.type == kPathType && item.data == movie_path::kReferenceSize) {
        gMovies.status = OpenReferencedMovie(owner, &movie, &relocated, name);
    } else if (item.type == kPathType) {
        Handle bytes = nullptr;
        int32_t length = 0;
        if (owner &&
            ReadObjectFlavor(owner, objects::kContainer, name, kPathType, &bytes, &length) &&
            bytes) {
            // Locked because a raw pointer into the block is handed down through calls that can
            // allocate memory or put up a dialog, during which an unlocked block could move.
            HLock(bytes);
            gMovies.status = OpenMovieFromRecord(&movie, reinterpret_cast<uint8_t*>(*bytes),
                                                 size_t(std::max<int32_t>(length, 0)), &relocated);
            DisposeHandle(bytes);
        } else {
            relocated = RelocateMovie();
            gMovies.status = kMovieDamagedItem;
        }
    } else {
        relocated = RelocateMovie();
        gMovies.status = kMovieDamagedItem;
    }
    if (gMovies.status == noErr && movie) {
        // From here gMovies owns the movie, and CloseMovie disposes of it.
        gMovies.movie = movie;
        if (!(EditState().flags & kEditMovieController)) MakeMovieController();
    }
    PopCursor();
    return relocated;
}

int16_t OpenReferencedMovie(DocumentRecord* window, Movie* movie, bool* relocated,
                            const uint8_t* name) {
    *relocated = false;
    *movie = nullptr;
    // Clears an error left by an earlier movie; otherwise the next MovieIdle could take an old
    // out-of-memory error for this movie's and close it.
    XClearMoviesStickyError();
    FileSpec spec{};
    if (!window ||
        !ResolveFileReference(window, objects::kContainer, name, &spec, false, true, false))
        return kMovieNotFound;
    if (OpenMovieAt(spec, movie) == noErr) return noErr;
    return AskAgain(spec, relocated);
}

int16_t OpenMovieFromRecord(Movie* movie, const uint8_t* item, size_t size, bool* relocated) {
    *relocated = false;
    *movie = nullptr;
    XClearMoviesStickyError();
    const MoviePathItem read = ReadMoviePathItem({item, size});
    // A reference is not resolved here, and the user is not asked. Only an item that is neither a
    // reference nor an old record counts as damaged.
    if (read.kind == MoviePathKind::kReference) return kMovieGaveUp;
    if (read.kind != MoviePathKind::kOldRecord) {
        *relocated = RelocateMovie();
        return kMovieDamagedItem;
    }
    FileSpec spec{};
    MakeFileSpec(read.path.c_str(), &spec);
    if (OpenMovieAt(spec, movie) == noErr) return noErr;
    return AskAgain(spec, relocated);
}

bool RelocateMovie() {
    DocumentRecord* owner = ContainerOwner();
    // A read-only document cannot store the new location, so the user is not asked at all.
    if (!owner || owner->readOnly) return false;
    // Covers the watch cursor that OpenFieldMovie pushed, while the user works in the dialog.
    PushCursor(kArrowKind);
    DialogPtr note = OpenDialogShown(kLocateMovieDialog, 0);
    FlavorList list{};
    const bool stored = ImportMovie(EditState().editWindow, &list);
    // Only the yes or no is passed on; PlayMovieInField reads the stored entry back from the
    // document.
    DisposeFlavorList(&list);
    if (note) DisposeDialog(&note);
    PopCursor();
    return stored;
}

// ---- The controller -------------------------------------------------------------------------

Rect MovieRectangle(const Rect& box, int16_t zoom, const Rect& frame, uint16_t format) {
    // Computed in 32 bits because the product can exceed int16_t: 640 wide at zoom 200 gives
    // 128000 before the division and 1280 after it. Fractions are dropped, so 5 at zoom 50 becomes
    // 2.
    const int32_t w = int32_t(box.right - box.left) * zoom / 100;
    const int32_t h = int32_t(box.bottom - box.top) * zoom / 100;
    Rect r = PlacePicture(Rect{0, 0, int16_t(w), int16_t(h)}, frame, format);
    // A side that is too short grows to the right or downward; the placed top left corner stays.
    r.right = std::max<int16_t>(r.right, int16_t(r.left + kLeastMovieSide));
    r.bottom = std::max<int16_t>(r.bottom, int16_t(r.top + kLeastMovieSide));
    return r;
}

bool MakeMovieController() {
    FieldEditState& s = EditState();
    if (!gMovies.movie) return false;
    HDC dc = ContentPort();
    Rect box{};
    XGetMovieBox(gMovies.movie, &box);
    gMovies.movieRect = MovieRectangle(box, Zoom(), s.frame, FieldPictureFormat());
    gMovies.controllerVisible = !ScriptRuns();
    // The enlarged rectangle is a copy. The field's frame itself changes only after the controller
    // exists, so a failure leaves it untouched.
    Rect made = s.frame;
    if (gMovies.controllerVisible) made.bottom = int16_t(made.bottom + kControllerHeight);
    const Rect device = Device(dc, made);
    gMovies.controller =
        XNewMovieController(gMovies.movie, &device, kControllerFlags, EditWindowHandle());
    // On failure the movie stays open without a controller and without either flag; DrawMovie
    // still updates it and CloseMovie still disposes of it.
    if (!gMovies.controller) {
        PopPort();
        return false;
    }
    s.flags |= kEditMovieController;
    // Detached, so that the movie and its control strip can be given separate rectangles below.
    XMCSetControllerAttached(gMovies.controller, 0);
    // Must be taken before the frame grows, since the strip starts at the field's original bottom
    // edge.
    gMovies.controllerRect = Rect{s.frame.left, s.frame.bottom, s.frame.right,
                                  int16_t(s.frame.bottom + kControllerHeight)};
    if (gMovies.controllerVisible) s.frame.bottom = gMovies.controllerRect.bottom;
    // Kept as the fixed starting point from which RestoreMovieRects works out later positions.
    gMovies.madeControllerRect = gMovies.controllerRect;
    gMovies.madeMovieRect = gMovies.movieRect;
    XMCSetActionFilter(gMovies.controller, reinterpret_cast<void*>(&ActionFilter), 0);
    Rect movieDevice = Device(dc, gMovies.movieRect);
    Rect controllerDevice = Device(dc, gMovies.controllerRect);
    XMCPositionController(gMovies.controller, &movieDevice, &controllerDevice, kControllerFlags);
    // Set only now that the controller is placed: MovieIdle, TogglePlay and the volume reading in
    // CloseMovie depend on this flag.
    s.flags |= kEditMovie;
    int32_t volume = gMovies.volume;
    XMCDoAction(gMovies.controller, kActionSetVolume, reinterpret_cast<void*>(intptr_t(volume)));
    XMCSetVisible(gMovies.controller, gMovies.controllerVisible);
    FrameRect(&s.frame);
    PopPort();
    // Paints what is pending in the window before the movie becomes active and draws there itself.
    if (HWND window = EditWindowHandle()) UpdateWindow(window);
    XSetMovieActive(gMovies.movie, 1);
    XMCDoAction(gMovies.controller, kActionSetKeysEnabled, reinterpret_cast<void*>(intptr_t(1)));
    return true;
}

void CloseMovie() {
    FieldEditState& s = EditState();
    if (s.flags & kEditMovie) {
        s.flags &= uint16_t(~kEditMovie);
        int32_t info = 0;
        // The volume has to be read while the controller still exists. It is kept for the next
        // movie, and a movie without sound leaves the earlier value in place.
        XMCGetControllerInfo(gMovies.controller, &info);
        if (info & kControllerHasSound) {
            int16_t volume = gMovies.volume;
            XMCDoAction(gMovies.controller, kActionGetVolume, &volume);
            gMovies.volume = volume;
        }
    }
    if (s.flags & kEditMovieController) {
        // The filter comes off first, so that disposing of the controller cannot call back into
        // ActionFilter.
        XMCSetActionFilter(gMovies.controller, nullptr, 0);
        XDisposeMovieController(gMovies.controller);
        gMovies.controller = nullptr;
        PushPort();
        if (s.editWindow) SetWindowPort(&s.editWindow->drawing, kWholeWindowPart);
        EraseRect(&gMovies.controllerRect);
        PopPort();
        if (HWND window = EditWindowHandle()) {
            const Rect& c = gMovies.controllerRect;
            const RECT r{c.left, c.top, c.right, c.bottom};
            InvalidateRect(window, &r, FALSE);
        }
        if (gMovies.controllerVisible && !ScriptRuns())
            s.frame.bottom = int16_t(s.frame.bottom - kControllerHeight);
    }
    if (gMovies.movie) XDisposeMovie(gMovies.movie);
    gMovies.movie = nullptr;
    // Clearing the playing flag too keeps ResumePlayingMovie from starting a movie that is gone.
    s.flags &= uint16_t(~(kEditMovie | kEditMovieController | kEditMoviePlaying));
}

void MovieIdle() {
    if (XGetMoviesStickyError() == kMovieOutOfMemory) {
        // Cleared before closing and reporting, so one shortage is reported once and not again at
        // each idle.
        XClearMoviesStickyError();
        CloseMovie();
        ReportError(kMovieMemoryReported);
        return;
    }
    FieldEditState& s = EditState();
    if (!(s.flags & kEditMovie)) return;
    const bool visible = !ScriptRuns();
    if (visible != gMovies.controllerVisible) {
        gMovies.controllerVisible = visible;
        // The frame includes the strip only while it shows: with a strip from 200 to 216, the
        // bottom is 216 when visible and 200 while a script runs.
        s.frame.bottom = visible ? gMovies.controllerRect.bottom : gMovies.controllerRect.top;
        XMCSetVisible(gMovies.controller, visible);
    }
    XMCIdle(gMovies.controller);
}

void DrawMovie() {
    if (EditState().flags & kEditMovieController) XMCDraw(gMovies.controller, EditWindowHandle());
    if (gMovies.movie) XUpdateMovie(gMovies.movie);
}

bool MovieEvent(UINT message, WPARAM wParam, LPARAM lParam) {
    bool taken = false;
    // The controller sees the message before the idle below, which may close the movie and dispose
    // of the controller.
    if (EditState().flags & kEditMovieController)
        taken = XMCIsPlayerMessage(gMovies.controller, EditWindowHandle(), message, wParam,
                                   lParam) != 0;
    MovieIdle();
    return taken;
}

void PlayMovie(MovieController controller, Movie movie, bool play) {
    // The play action takes a rate, carried by value in the pointer argument; a rate of 0 stops
    // the movie.
    const int32_t rate = play ? XGetMoviePreferredRate(movie) : 0;
    XMCDoAction(controller, kActionPlay, reinterpret_cast<void*>(intptr_t(rate)));
}

void StopPlayingMovie() {
    // The playing flag stays set, and that is how ResumePlayingMovie knows to start the movie
    // again.
    if (EditState().flags & kEditMoviePlaying) PlayMovie(gMovies.controller, gMovies.movie, false);
}

void ResumePlayingMovie() {
    if (EditState().flags & kEditMoviePlaying) PlayMovie(gMovies.controller, gMovies.movie, true);
}

void TogglePlay() {
    FieldEditState& s = EditState();
    if (!(s.flags & kEditMovie)) return;
    int32_t info = 0;
    XMCGetControllerInfo(gMovies.controller, &info);
    // A movie that reached its end leaves the flag set. Dropping it here makes this call start the
    // movie instead of stopping one that already stands still.
    if (!(info & kControllerPlaying)) s.flags &= uint16_t(~kEditMoviePlaying);
    if (s.flags & kEditMoviePlaying) {
        PlayMovie(gMovies.controller, gMovies.movie, false);
        s.flags &= uint16_t(~kEditMoviePlaying);
        return;
    }
    PlayMovie(gMovies.controller, gMovies.movie, true);
    s.flags |= kEditMoviePlaying;
    if (!ScriptRuns()) {
        MovieIdle();
        return;
    }
    // A script waits for the movie: to its end, or until Escape.
    for (;;) {
        MovieIdle();
        // The idle may have closed the movie for lack of memory, and then there is no controller
        // left to ask.
        if (!(s.flags & kEditMovie)) break;
        info = 0;
        XMCGetControllerInfo(gMovies.controller, &info);
        if (!(info & kControllerPlaying)) break;
        if (CheckEscapeKey()) {
            PlayMovie(gMovies.controller, gMovies.movie, false);
            break;
        }
    }
    s.flags &= uint16_t(~kEditMoviePlaying);
}

void HideController() {
    // gMovies.controllerVisible and the frame stay as they are, so MovieIdle sees no change and
    // does not show the strip again by itself.
    if (EditState().flags & kEditMovieController) XMCSetVisible(gMovies.controller, 0);
}

void ShowController() {
    if (EditState().flags & kEditMovieController) XMCSetVisible(gMovies.controller, 1);
}

void MoveMovie(int16_t dh, int16_t dv) {
    if (!(EditState().flags & kEditMovieController)) return;
    OffsetRect(&gMovies.movieRect, dh, dv);
    OffsetRect(&gMovies.controllerRect, dh, dv);
    // Reset before the move, so that only a notice arriving from here on ends the wait below.
    gMovies.controllerChanged = false;
    HDC dc = ContentPort();
    Rect movieDevice = Device(dc, gMovies.movieRect);
    Rect controllerDevice = Device(dc, gMovies.controllerRect);
    PopPort();
    XMCPositionController(gMovies.controller, &movieDevice, &controllerDevice, kRepositionFlags);
    Rect bounds{};
    XMCGetControllerBoundsRect(gMovies.controller, &bounds);
    // Bounds with an area mean the move has taken effect. Otherwise the wait below is limited to
    // 100 idles, in case no notice comes.
    if (bounds.right > bounds.left && bounds.bottom > bounds.top) return;
    // The platform answers the move later: idle until its notice.
    for (int i = 0; i < 100 && !gMovies.controllerChanged; ++i) XMCIdle(gMovies.controller);
}

void RestoreMovieRects() {
    // Starts from the rectangles as made, not the current ones, so repeated calls do not add up.
    // With a made left edge of 100 and scrollH 30, the result is 70 each time.
    gMovies.movieRect = gMovies.madeMovieRect;
    gMovies.controllerRect = gMovies.madeControllerRect;
    DocumentRecord* w = EditState().editWindow;
    if (!w) return;
    const int16_t h = int16_t(-w->drawing.scrollH), v = int16_t(-w->drawing.scrollV);
    OffsetRect(&gMovies.movieRect, h, v);
    OffsetRect(&gMovies.controllerRect, h, v);
}

void OffsetMovieRects(int16_t dv) {
    // Shifts the stored rectangles only, and only vertically; the controller itself is not
    // repositioned, unlike in MoveMovie.
    gMovies.movieRect.top = int16_t(gMovies.movieRect.top + dv);
    gMovies.movieRect.bottom = int16_t(gMovies.movieRect.bottom + dv);
    gMovies.controllerRect.top = int16_t(gMovies.controllerRect.top + dv);
    gMovies.controllerRect.bottom = int16_t(gMovies.controllerRect.bottom + dv);
}

void ResetFieldMoviesForTest() {
    // Forgets the movie and controller without disposing of them and leaves the EditState flags as
    // they are.
    gMovies = FieldMovieState{};
}
