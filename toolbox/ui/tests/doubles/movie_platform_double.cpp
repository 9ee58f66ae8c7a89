// A stand-in for the outside movie platform's QTIM32.DLL: every entry the
// movie exports bind, each recording its call (and what it was given where
// the exports convert) for the tests to read through DoubleCalls. Built
// without QTTerminate as the platform that lacks an entry.
#include <cstdio>
#include <string>

#include "ui/movie_calls.h"

namespace {

// A static inside the function is built at its first use, whichever entry is called first. Nothing
// here empties it, so the text holds every call noted since then, one to a line and in order.
std::string& Calls() {
    static std::string calls;
    return calls;
}
void Note(const std::string& call) {
    Calls() += call + "\n";
}
// A null rectangle is written as "null" so that it differs from one of zeros. The buffer has room
// to spare: four 32-bit numbers of at most 11 characters, three commas and the end come to 48.
std::string Text(const RECT* r) {
    if (!r) return "null";
    char text[80];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", int(r->left), int(r->top), int(r->right),
                  int(r->bottom));
    return text;
}

}  // namespace

// The pointer leads into the live string, and a later Note may move its text, so a caller copies
// what it needs before calling another entry.
QX_EXPORT const char* DoubleCalls() {
    return Calls().c_str();
}

// The pass-through entries only record that they were called.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define QX_DOUBLE_PASS(result, exported, entry, params, args) \
    QX_EXPORT result entry params {                           \
        Note(#entry);                                         \
        return result();                                      \
    }
// Each entry made here notes its own name and returns result(), which is zero or null for plain
// types and is also valid for void, so one macro serves them all.
QX_MOVIE_PASS_THROUGH(QX_DOUBLE_PASS)
#undef QX_DOUBLE_PASS

QX_EXPORT OSErr NewMovieFromFile(Movie* movie, MovieFile file, int16_t* id, StringPtr name,
                                 int16_t flags, uint8_t* changed) {
    // The id is logged as the caller passed it, so this has to come before 129 is stored below. A
    // null id shows as -1.
    Note("NewMovieFromFile " + std::to_string(file) + " id " + std::to_string(id ? *id : -1) +
         (name ? " name buffer" : " no name") + " flags " + std::to_string(flags));
    // A made-up handle: the entries here never look behind it.
    if (movie) *movie = reinterpret_cast<Movie>(0x5000);
    if (id) *id = 129;
    if (changed) *changed = 1;
    return 0;
}
QX_EXPORT uint8_t GetMovieActive(Movie) {
    return 1;
}
// Booleans are declared wide here, so that what the caller put in the whole
// register shows.
QX_EXPORT void SetMovieActive(Movie, int32_t active) {
    Note("SetMovieActive " + std::to_string(active));
}
QX_EXPORT int32_t GetMoviePreferredVolume(Movie) {
    // Wider than 16 bits on purpose of comparison: cut to a signed 16-bit number it would read -1.
    return 0x1FFFF;
}
// Three of the four values do not fit 16 bits, so a narrowing shows: 0x10005 would become 5,
// -0x10001 would become -1 and 70000 would become 4464.
QX_EXPORT void GetMovieBox(Movie, RECT* box) {
    *box = RECT{0x10005, -0x10001, 70000, 300};
}
QX_EXPORT void SetMovieBox(Movie, const RECT* box) {
    Note("SetMovieBox " + Text(box));
}
QX_EXPORT void NormalizeRect(RECT* r) {
    // Noted before the swaps, so the log has the rectangle as it was given and the caller's copy
    // has the ordered one.
    Note("NormalizeRect " + Text(r));
    if (r->left > r->right) std::swap(r->left, r->right);
    if (r->top > r->bottom) std::swap(r->top, r->bottom);
}
QX_EXPORT uint8_t PtInMovie(Movie, POINT p) {
    Note("PtInMovie " + std::to_string(p.x) + "," + std::to_string(p.y));
    return 1;
}
QX_EXPORT OSErr GetPictureFileHeader(PictureFile, RECT* frame, void*) {
    Note("GetPictureFileHeader " + Text(frame));
    return 0;
}
QX_EXPORT OSErr DrawPicture(HDC, QTPicture, const RECT* frame, void*) {
    Note("DrawPicture " + Text(frame));
    return 0;
}
QX_EXPORT OSErr DrawPictureFile(HDC, PictureFile, const RECT* frame, void*) {
    Note("DrawPictureFile " + Text(frame));
    return 0;
}
QX_EXPORT MovieController NewMovieController(Movie, const RECT* frame, int32_t flags, HWND) {
    Note("NewMovieController " + Text(frame) + " " + std::to_string(flags));
    return reinterpret_cast<MovieController>(0x6000);
}
QX_EXPORT ComponentResult MCActivate(MovieController, HWND, int32_t activate) {
    Note("MCActivate " + std::to_string(activate));
    return 0;
}
QX_EXPORT ComponentResult MCSetControllerAttached(MovieController, int32_t attach) {
    Note("MCSetControllerAttached " + std::to_string(attach));
    return 0;
}
QX_EXPORT ComponentResult MCSetVisible(MovieController, int32_t visible) {
    Note("MCSetVisible " + std::to_string(visible));
    return 0;
}
QX_EXPORT ComponentResult MCGetControllerBoundsRect(MovieController, RECT* bounds) {
    // The incoming bounds are noted before they are overwritten, so both directions can be
    // checked.
    Note("MCGetControllerBoundsRect " + Text(bounds));
    *bounds = RECT{1, 2, 3, 4};
    return 0;
}
QX_EXPORT ComponentResult MCSetControllerBoundsRect(MovieController, const RECT* bounds) {
    Note("MCSetControllerBoundsRect " + Text(bounds));
    return 0;
}
QX_EXPORT ComponentResult MCPositionController(MovieController, RECT* movie, RECT* controller,
                                               int32_t) {
    Note("MCPositionController " + Text(movie) + " " + Text(controller));
    // Exchanging the two changes both whenever they differ, which shows whether each result gets
    // back to its own rectangle.
    std::swap(*movie, *controller);
    return 0;
}
QX_EXPORT MovieController MCNewAttachedController(MovieController mc, Movie, HWND, POINT p) {
    Note("MCNewAttachedController " + std::to_string(p.x) + "," + std::to_string(p.y));
    return mc;
}
QX_EXPORT ComponentResult MCSetMovie(MovieController, Movie, HWND, POINT p) {
    Note("MCSetMovie " + std::to_string(p.x) + "," + std::to_string(p.y));
    return 0;
}
#ifndef QX_DOUBLE_INCOMPLETE
QX_EXPORT void QTTerminate() {
    Note("QTTerminate");
}
#endif
