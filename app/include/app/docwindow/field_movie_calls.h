// The movie an active container field shows: the container actions open,
// play, draw and close the field's movie and hand its controller the clicks
// and keys it takes through this table; by default it holds the movie code's own calls
// (field_movies.h), and tests put stand-ins in their place.
//
// Thread: the program's main thread only.
#pragma once

#include "app/support/window_events.h"

struct DocumentRecord;

struct FieldMovieCalls {
    // Whether movies can be played on this machine (the context menu's
    // Play Movie item is enabled by it).
    bool (*available)() = nullptr;
    // Opens the movie of the active container (its "PATH" or "moov"
    // flavour) for the field: the controller shown, the edit flags set.
    void (*open)(DocumentRecord* window) = nullptr;
    // Plays the field's movie (a double click, Space, the context menu).
    void (*play)(const WindowEvent* event) = nullptr;
    // Controller and movie disposed (the field is left, or its value is
    // about to change).
    void (*close)() = nullptr;
    // Draws the movie in the field's frame (the background is filled).
    void (*draw)() = nullptr;
    // The controller's share of a click and a key: true when it took it.
    bool (*click)(const WindowEvent* event) = nullptr;
    bool (*key)(const WindowEvent* event) = nullptr;
    // The controller placed again after the window's layout moved; with
    // moved also a playing movie clipped again.
    void (*follow)(DocumentRecord* window, bool moved) = nullptr;
};

// Installs the calls; answers the ones they replace.
FieldMovieCalls InstallFieldMovieCalls(const FieldMovieCalls& calls);
const FieldMovieCalls& FieldMovieCallsInUse();
