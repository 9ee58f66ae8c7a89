// A stand-in for the outside movie platform (QTIM32.DLL) for the field
// movie tests: movie files are real files, opened when they exist (one
// whose name holds NOTAMOVIE holds no movie); one
// movie with a box the test sets; a controller that plays for a number
// of idle calls the test sets; a poster frame of 2 x 2 pixels. Every call
// is noted (with what matters of its arguments) for DoubleCalls.
#include <cstring>
#include <string>

#include "ui/movie_calls.h"
#include "win/files.h"
#include "win/memory.h"

namespace {

struct Player {
    std::string calls;
    RECT box{0, 0, 160, 120};
    int playingIdles = 0;  // idle calls left while the movie plays
    OSErr sticky = 0;
    bool playing = false;
    std::string opened;  // the last file opened
};
Player& P() {
    static Player player;
    return player;
}
std::string Text(const RECT* r) {
    if (!r) return "null";
    return std::to_string(r->left) + "," + std::to_string(r->top) + "," + std::to_string(r->right) +
           "," + std::to_string(r->bottom);
}
const auto kMovie = reinterpret_cast<Movie>(0x5000);
const auto kController = reinterpret_cast<MovieController>(0x6000);
const auto kPoster = reinterpret_cast<QTPicture>(0x7000);

}  // namespace

void NoteMovieCall(const std::string& call) {
    P().calls += call + "\n";
}

// ---- The test's controls ----------------------------------------------------------------
QX_EXPORT const char* DoubleCalls() {
    return P().calls.c_str();
}
QX_EXPORT void DoubleReset() {
    P() = Player{};
}
QX_EXPORT void DoubleSetMovieBox(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    P().box = RECT{left, top, right, bottom};
}
QX_EXPORT void DoubleSetPlayingIdles(int32_t idles) {
    P().playingIdles = idles;
}
QX_EXPORT void DoubleSetStickyError(int16_t error) {
    P().sticky = error;
}

// ---- The platform's entries -----------------------------------------------------------------
QX_EXPORT OSErr GetMoviesStickyError() {
    return P().sticky;
}
QX_EXPORT void ClearMoviesStickyError() {
    P().sticky = 0;
}
QX_EXPORT OSErr OpenMovieFile(const void* file, MovieFile* movieFile, int16_t flags) {
    const char* path = static_cast<const char*>(file);
    const bool there = GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
    NoteMovieCall(std::string("OpenMovieFile ") + path + " " + std::to_string(flags) +
                  (there ? "" : " missing"));
    if (!there) return -43;
    P().opened = path;
    *movieFile = 7;
    return 0;
}
QX_EXPORT OSErr NewMovieFromFile(Movie* movie, MovieFile file, int16_t* id, StringPtr,
                                 int16_t flags, uint8_t*) {
    NoteMovieCall("NewMovieFromFile " + std::to_string(file) + " id " +
                  std::to_string(id ? *id : -1) + " flags " + std::to_string(flags));
    // A file named as no movie holds none: the platform's "no movie found".
    if (P().opened.find("NOTAMOVIE") != std::string::npos) return -2048;
    *movie = kMovie;
    return 0;
}
QX_EXPORT void GetMovieBox(Movie, RECT* box) {
    *box = P().box;
}
QX_EXPORT QTPicture GetMoviePosterPict(Movie) {
    NoteMovieCall("GetMoviePosterPict");
    return kPoster;
}
// A packed 2 x 2 DIB of 24 bits, red pixels.
QX_EXPORT HANDLE PictureToDIB(QTPicture) {
    constexpr size_t kHeader = 40, kBits = 16;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kHeader + kBits);
    auto* b = static_cast<uint8_t*>(GlobalLock(block));
    const int32_t fields[] = {40, 2, 2};
    std::memcpy(b, fields, sizeof fields);
    b[12] = 1;   // planes
    b[14] = 24;  // bits per pixel
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 2; ++x) b[kHeader + row * 8 + x * 3 + 2] = 0xFF;
    GlobalUnlock(block);
    return block;
}
QX_EXPORT int32_t GetMoviePreferredRate(Movie) {
    return 0x10000;
}
QX_EXPORT MovieController NewMovieController(Movie, const RECT* frame, int32_t flags, HWND) {
    NoteMovieCall("NewMovieController " + Text(frame) + " " + std::to_string(flags));
    return kController;
}
QX_EXPORT ComponentResult MCSetVisible(MovieController, uint8_t visible) {
    NoteMovieCall("MCSetVisible " + std::to_string(visible));
    return 0;
}
QX_EXPORT ComponentResult MCPositionController(MovieController, RECT* movie, RECT* controller,
                                               int32_t flags) {
    NoteMovieCall("MCPositionController " + Text(movie) + " " + Text(controller) + " " +
                  std::to_string(flags));
    return 0;
}
QX_EXPORT ComponentResult MCGetControllerBoundsRect(MovieController, RECT* bounds) {
    *bounds = RECT{0, 0, 100, 16};
    return 0;
}
QX_EXPORT ComponentResult MCDoAction(MovieController, int16_t action, void* params) {
    const auto value = reinterpret_cast<intptr_t>(params);
    if (action == 8) {
        P().playing = value != 0;
        NoteMovieCall("MCDoAction play " + std::to_string(value));
    } else if (action == 15) {
        *static_cast<int16_t*>(params) = 0x80;
        NoteMovieCall("MCDoAction get volume");
    } else {
        NoteMovieCall("MCDoAction " + std::to_string(action) + " " + std::to_string(value));
    }
    return 0;
}
QX_EXPORT ComponentResult MCGetControllerInfo(MovieController, int32_t* flags) {
    *flags = 0x20 | (P().playing ? 0x40 : 0);
    return 0;
}
QX_EXPORT ComponentResult MCIdle(MovieController) {
    if (P().playing && --P().playingIdles <= 0) P().playing = false;
    return 0;
}
QX_EXPORT OSErr DrawPicture(HDC, QTPicture picture, const RECT* frame, void*) {
    NoteMovieCall("DrawPicture " + std::string(picture ? "block " : "none ") + Text(frame));
    return 0;
}
QX_EXPORT void QTTerminate() {
    NoteMovieCall("QTTerminate");
}
