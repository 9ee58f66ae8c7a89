// Import Movie: choosing the file, storing poster and file reference, and
// starting and ending the movie platform.
#include "app/docwindow/movie_import.h"

#include <cstring>

#include "app/docwindow/clipboard_targets.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_movies.h"
#include "app/docwindow/undo_actions.h"
#include "app/docwindow/window_commands.h"
#include "app/docwindow/window_startup.h"
#include "app/files/document_record.h"
#include "app/files/documents.h"
#include "app/records/file_references.h"
#include "app/support/call_log.h"
#include "app/support/cursors.h"
#include "app/support/errors.h"
#include "app/support/file_dialogs.h"
#include "app/support/help_contexts.h"
#include "app/support/memory_calls.h"
#include "app/support/scrap_calls.h"
#include "app/support/script_services.h"
#include "app/support/toolbox_calls.h"
#include "app/support/toolbox_context.h"
#include "win/gdi_objects.h"
#include "win/memory.h"
#include "win/user.h"

namespace {

// Brings a movie into the active container field and starts and ends the movie platform.
// ImportMovie gets a file from the script step or the dialog, opens it and hands the movie to
// StoreMovieInField, which fills a flavour list with the poster picture, the file reference items
// and a path item and stores it under the import undo. The command that starts the import owns the
// list and disposes it. The platform's error from the last opening stays in the shared field movie
// state.
constexpr OSType kPictType = FourChars("PICT");
constexpr OSType kPathType = FourChars("PATH");
constexpr int16_t kStoreFailed = 2;
// The active field may not be changed.
constexpr int16_t kNotModifiable = 201;

DocumentRecord* ActiveWindow() {
    return EditState().editWindow;
}

// The title as the dialog takes it (length-prefixed).
void Title(uint8_t* title) {
    char text[256] = "";
    const int n = LoadStringA(ResourceInstance, kImportMovieTitle, text, sizeof text);
    // LoadStringA copies at most 255 characters here, so the length fits its one byte. A string
    // that cannot be loaded gives an empty title.
    title[0] = uint8_t(n > 0 ? n : 0);
    std::memcpy(title + 1, text, title[0]);
}

}  // namespace

void ImportQuickTimeCommand() {
    // A field that does not show a container ends the command silently, while a read-only one is
    // reported.
    if (EditState().displayKind != kDisplayContainer) return;
    if (EditState().flags & kEditReadOnly) {
        ReportError(kNotModifiable);
        return;
    }
    FlavorList list{};
    ImportMovie(ActiveWindow(), &list);
    DisposeFlavorList(&list);
}

bool ImportMovie(DocumentRecord* window, FlavorList* list) {
    FileSpec spec{};
    OSType format = 0;
    // The step's own file is taken only when there is no window. With a window the dialog is
    // shown, whatever the step's options say.
    if (!window && (Scripts().StepOptions() & kStepNamesFile)) {
        if (!Scripts().StepFile(&spec, &format)) return false;
    } else if (ChooseMovieFile(&spec) != 0) {
        return false;
    }
    XClearMoviesStickyError();
    char path[MAX_PATH + 1] = "";
    GetFileSpecPath(&spec, path);
    MovieFile file = 0;
    OSErr error = XOpenMovieFile(path, &file, kMovieReadPermission);
    // If the file opens without an error but yields no movie, this -1 remains, is reported below
    // and makes the import fail.
    int16_t stored = -1;
    if (error == noErr) {
        Movie movie = nullptr;
        int16_t resource = 0;
        error = XNewMovieFromFile(&movie, file, &resource, nullptr, 1, nullptr);
        if (error == noErr && movie) {
            stored = StoreMovieInField(movie, list, spec);
            // The movie was made from the open file, so it is disposed before the file is closed.
            XDisposeMovie(movie);
        }
        XCloseMovieFile(file);
    }
    FieldMovies().status = error;
    // A platform error is reported with its number. A failure while storing comes with no platform
    // error and is reported by its own code further down.
    if (error != noErr) {
        ReportErrorWithNumber(kMovieImportFailed, error);
        if (DocumentRecord* w = ActiveWindow(); w && w->window) UpdateWindow(w->window);
        return false;
    }
    if (stored != 0) ReportError(stored);
    return stored == 0;
}

int16_t ChooseMovieFile(FileSpec* spec) {
    uint8_t title[256];
    Title(title);
    StandardFileReply reply;
    PushHelpContext(kMovieDialogTemplate);
    StdFileDialog(0, title, nullptr, 1, kMovieFileTypes, nullptr, &reply, kMovieDialogTemplate, 0,
                  0);
    PopHelpContext();
    if (!reply.good) return 1;
    *spec = reply.spec;
    return 0;
}

// The poster is optional: without one the import goes on. A missing window, reference or path item
// fails with kStoreFailed, and what was already added stays in the list for the caller to dispose.
int16_t StoreMovieInField(Movie movie, FlavorList* list, const FileSpec& spec) {
    ClearFlavorList(list);
    if (Handle poster = MoviePosterToPict(movie);
        poster &&
        !AddScrapFlavor(list, kPictType, reinterpret_cast<uintptr_t>(poster), kFlavorHandle))
        DisposeHandle(poster);
    DocumentRecord* window = ActiveWindow();
    if (!window || !AddFileReferenceItems(window, &spec, list)) return kStoreFailed;
    // The file is found anew next time, not through a name remembered before.
    RemoveNamedFileEntry(window, FileSpecName(&spec), true);
    // The path item is four zero bytes. Once the list has accepted the handle it must not be
    // disposed here.
    Handle path = NewHandleClear(4);
    if (!path ||
        !AddScrapFlavor(list, kPathType, reinterpret_cast<uintptr_t>(path), kFlavorHandle)) {
        if (path) DisposeHandle(path);
        return kStoreFailed;
    }
    return StoreFlavoursInContainer(window, list, UndoByte(UndoKind::kImport));
}

// Goes from the movie's poster to a DIB and from there to a PICT. The caller owns the handle it
// gets, or null if a stage failed.
Handle MoviePosterToPict(Movie movie) {
    PushCursor(kWatchKind);
    Handle pict = nullptr;
    QTPicture poster = XGetMoviePosterPict(movie);
    HANDLE palette = poster ? XGetPicturePalette(poster) : nullptr;
    HANDLE dib = poster ? XPictureToDIB(poster) : nullptr;
    // The palette and the DIB are taken first, because both are drawn from this picture.
    if (poster) XDisposePicture(poster);
    if (dib) {
        pict = NewHandle(0);
        // A conversion that reports success but leaves the handle empty counts as a failure too.
        if (pict &&
            (DIBToPict(static_cast<HGLOBAL>(dib), static_cast<HPALETTE>(palette), pict) != noErr ||
             GetHandleSize(pict) == 0)) {
            DisposeHandle(pict);
            pict = nullptr;
        }
        GlobalFree(static_cast<HGLOBAL>(dib));
    }
    if (palette) DeleteObject(static_cast<HGDIOBJ>(palette));
    PopCursor();
    return pict;
}

// ---- The program's start and end ---------------------------------------------------------

void BeginMovies() {
    LogCall(__func__);
    FieldMovieState& m = FieldMovies();
    m.volume = 0x100;
    // XEnterMovies is tried only after InitMovies has answered 0.
    m.available = InitMovies() == 0 && XEnterMovies() == noErr;
    // A platform that started but cannot be used is let go again.
    if (!m.available) ExitMovies();
}

bool MoviesAvailable() {
    return FieldMovies().available;
}

void EndMovies() {
    LogCall(__func__);
    FieldMovieState& m = FieldMovies();
    // Clearing the flag at the end makes a second call do nothing.
    if (!m.available) return;
    XExitMovies();
    ExitMovies();
    m.available = false;
}

void ImportMovieCommand() {
    LogCall("ImportMovieCommand");
    ImportQuickTimeCommand();
}
