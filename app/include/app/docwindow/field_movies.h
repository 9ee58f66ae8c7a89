// Movies in container fields. A container keeps a movie's poster frame as
// its "PICT" and the movie's file as a reference ("PATH" with the
// file-reference items); the movie itself stays in its file. While its
// field is active the movie is opened through the toolbox's movie wrapper
// (toolbox/movies.h) with a controller bar 16 pixels high directly below
// the field; closing the field disposes both. At most one movie is open:
// the active container field's.
//
// The movie file is handed to the movie platform as its full Windows path
// (zero-terminated) and opened for reading only.
//
// Units: rectangles in window pixels unless said.
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/records/flavor_lists.h"
#include "toolbox/movies.h"
#include "toolbox/types.h"
#include "win/types.h"

struct DocumentRecord;

// Height of the controller bar; the least width and height of a movie.
constexpr int16_t kControllerHeight = 16;
constexpr int16_t kLeastMovieSide = 5;
// Permission the movie platform opens a movie file with: read only.
constexpr int16_t kMovieReadPermission = 1;
// Controller actions and information bits the program uses.
enum : int16_t {
    kActionPlay = 8,
    kActionSetVolume = 14,
    kActionGetVolume = 15,
    kActionControllerChanged = 26,
    kActionSetKeysEnabled = 32,
};
enum : int32_t { kControllerHasSound = 0x20, kControllerPlaying = 0x40 };
// Controller creation and positioning flags.
constexpr int32_t kControllerFlags = 0x0A, kRepositionFlags = 2;

// Movie errors besides the platform's own.
constexpr int16_t kMovieNotFound = -43;       // a reference that names no file
constexpr int16_t kMovieGaveUp = -1;          // not opened, not located anew
constexpr int16_t kMovieDamagedItem = -2010;  // a "PATH" item that is neither form
constexpr OSErr kMovieOutOfMemory = -108;     // the platform's sticky out-of-memory error
constexpr int16_t kMovieImportFailed = 709;   // ^0 the platform's error number
constexpr int16_t kMovieFileMissing = 100;    // ^0 the file's name
constexpr int16_t kMovieMemoryReported = 2;

// The program's movie state (one record, reset by start-up's end).
struct FieldMovieState {
    bool available = false;  // the platform started and entered movies
    Movie movie = nullptr;
    MovieController controller = nullptr;
    OSErr status = 0;  // the last call's
    Rect controllerRect{}, movieRect{};
    Rect madeControllerRect{}, madeMovieRect{};  // as when the controller was made
    bool controllerVisible = false;
    bool controllerChanged = false;  // set by the action filter
    int16_t volume = 0x100;          // kept from a movie with sound when it closes
};
FieldMovieState& FieldMovies();

// ---- Opening ------------------------------------------------------------------------------
// The movie of the active container, whose stored entry (lengths in place
// of data) is list: opened through its "PATH" item, again after the file
// was located anew (value re-read), three attempts at most. Nothing when
// movies are off or the list has no "PATH".
void PlayMovieInField(const FlavorList* list);
// Opens the movie of the item index of list; true when the file had to be
// located anew (the container's value was replaced, nothing is open). On
// an open movie without a controller the controller is made.
bool OpenFieldMovie(const FlavorList* list, int16_t index);
// Opens the movie that the container name of window names by reference:
// 0 with *movie; kMovieNotFound when nothing of the reference could be
// read; a file that cannot be opened reports 100 and is asked for again
// (not while a script captures its errors):
// *relocated then says whether the user located it (kMovieGaveUp either way).
int16_t OpenReferencedMovie(DocumentRecord* window, Movie* movie, bool* relocated,
                            const uint8_t* name);
// Opens the movie that an older record names (the "PATH" item's bytes);
// a record that is not usable or a file that does not open is asked for
// again as above.
int16_t OpenMovieFromRecord(Movie* movie, const uint8_t* item, size_t size, bool* relocated);
// Asks the user for the movie's file again (dialog 519 shown meanwhile),
// storing the new reference into the active container; false when the
// file of the active field is read-only or the user gave up.
bool RelocateMovie();

// ---- The controller ---------------------------------------------------------------------
// The movie's rectangle in frame: its box at (0, 0), zoomed (percent),
// placed by the picture format, at least kLeastMovieSide each way.
Rect MovieRectangle(const Rect& box, int16_t zoom, const Rect& frame, uint16_t format);
// Makes the controller of the open movie below the active field (hidden
// while a script runs); false when the platform made none.
bool MakeMovieController();
// Disposes controller and movie; the field is its own height again.
void CloseMovie();
void MovieIdle();
void DrawMovie();
// Whether the message was the controller's (then the idle time is given).
bool MovieEvent(UINT message, WPARAM wParam, LPARAM lParam);
void PlayMovie(MovieController controller, Movie movie, bool play);
void StopPlayingMovie();
void ResumePlayingMovie();
// A click on the movie: stops a playing movie, else plays it; while a
// script runs it plays to its end or until Escape.
void TogglePlay();
void HideController();
void ShowController();
void MoveMovie(int16_t dh, int16_t dv);
void RestoreMovieRects();
void OffsetMovieRects(int16_t dv);

// Tests: the state as at start, nothing disposed.
void ResetFieldMoviesForTest();
