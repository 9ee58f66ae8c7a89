// The movie exports: the outside movie platform bound at run time, and each
// export's call with its conversions.
#include <cstring>
#include <vector>

#include "ui/movie_calls.h"
#include "win/file_versions.h"
#include "win/modules.h"
#include "win/start_up.h"

namespace {

// Loads the movie platform's two libraries on request, looks up its entries by name and forwards
// the exported calls to them. XQTInitialize runs Start, which fills gBound; the exports then call
// through gBound by way of CallBound, which gives zero while nothing is bound. Exports that take
// rectangles or points first convert them into shared globals. XQTTerminate shuts the platform
// down and empties gBound, after which XQTInitialize can start it again.
constexpr char kMovieLibrary[] = "QTIM32.DLL";
constexpr char kComponentLibrary[] = "CMGR32.DLL";
constexpr char kComponentStart[] = "CMInitialize";
constexpr int32_t kStarted = 0, kLibraryMissing = 1, kEntryMissing = 2, kNotTried = -1;

// One pointer per listed entry, null until bound, plus the module handles that keep that code
// loaded. Copying a Binding adds no library reference, so only one copy may be given to Release.
struct Binding {
    HMODULE movies = nullptr, components = nullptr;
#define QX_PASS_FIELD(result, exported, entry, params, args) result(*entry) params = nullptr;
    QX_MOVIE_PASS_THROUGH(QX_PASS_FIELD)
#undef QX_PASS_FIELD
#define QX_CONVERTED_FIELD(result, entry, params) result(*entry) params = nullptr;
    QX_MOVIE_CONVERTED(QX_CONVERTED_FIELD)
#undef QX_CONVERTED_FIELD
};

Binding gBound;
int32_t gStartResult = kNotTried;
// The rectangles handed to the platform (main thread only).
RECT gRect, gSecondRect;
POINT gPoint;
Str255 gName;

template <class F>
bool Bind(HMODULE module, const char* name, F* out) {
    *out = QxProcAs<F>(GetProcAddress(module, name));
    return *out != nullptr;
}

bool BindAll(Binding& b) {
    bool all = true;
// Bind stands left of && so that it still runs after an earlier lookup has failed. #entry makes
// the export name from the field name, so the two cannot differ.
#define QX_BIND_PASS(result, exported, entry, params, args) \
    all = Bind(b.movies, #entry, &b.entry) && all;
    QX_MOVIE_PASS_THROUGH(QX_BIND_PASS)
#undef QX_BIND_PASS
#define QX_BIND_CONVERTED(result, entry, params) all = Bind(b.movies, #entry, &b.entry) && all;
    QX_MOVIE_CONVERTED(QX_BIND_CONVERTED)
#undef QX_BIND_CONVERTED
    return all;
}

// The major << 16 | minor version of the loaded module's file, 0 when it has none.
uint32_t FileVersion(HMODULE module) {
    char path[MAX_PATH];
    if (!GetModuleFileNameA(module, path, sizeof path)) return 0;
    DWORD unused = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &unused);
    if (size == 0) return 0;
    std::vector<unsigned char> block(size);
    void* fixed = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoA(path, 0, size, block.data()) ||
        !VerQueryValueA(block.data(), "\\", &fixed, &length) || length < sizeof(VS_FIXEDFILEINFO))
        return 0;
    // fixed points into block, so it is read while block still exists. Major 2, minor 1 gives
    // 0x00020001.
    return static_cast<const VS_FIXEDFILEINFO*>(fixed)->dwFileVersionMS;
}

// Frees in the reverse of the load order. The reset then nulls the pointers into unloaded code, so
// later exports take CallBound's zero path.
void Release(Binding& b) {
    if (b.components) FreeLibrary(b.components);
    if (b.movies) FreeLibrary(b.movies);
    b = Binding{};
}

// Works on a local Binding and copies it to gBound only after full success, so a failed start
// leaves the exports unbound and *version unwritten.
int32_t Start(uint32_t* version) {
    Binding b;
    // Keeps Windows from showing its own error box when a library cannot be loaded.
    const UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    b.movies = LoadLibraryA(kMovieLibrary);
    b.components = b.movies ? LoadLibraryA(kComponentLibrary) : nullptr;
    SetErrorMode(mode);
    if (!b.movies || !b.components) {
        Release(b);
        return kLibraryMissing;
    }
    int32_t(WINAPI * startComponents)() = nullptr;
    // The component library is started only once each entry has been found. A nonzero result from
    // it is also reported as kEntryMissing.
    if (!BindAll(b) || !Bind(b.components, kComponentStart, &startComponents) ||
        startComponents() != 0) {
        Release(b);
        return kEntryMissing;
    }
    if (version) *version = FileVersion(b.movies);
    gBound = b;
    return kStarted;
}

// The bound entry's result, or the result type's zero before a start.
template <class R, class F, class... A>
R CallBound(F entry, A... args) {
    // For an OSErr this zero reads as no error, so callers must learn from XQTInitialize whether
    // the platform is there.
    if (!entry) return R();
    return entry(args...);
}

RECT* In(RECT* to, const Rect* from) {
    if (from) *to = RECT{from->left, from->top, from->right, from->bottom};
    return to;
}
void Out(Rect* to, const RECT& from) {
    if (to)
        *to = Rect{static_cast<int16_t>(from.left), static_cast<int16_t>(from.top),
                   static_cast<int16_t>(from.right), static_cast<int16_t>(from.bottom)};
}
// The low half of a Point is x, the high half y. The int16_t casts restore the sign: 0x0014FFF6
// gives x = -10, y = 20, where the bare low half would be 65526.
POINT AsPoint(Point p) {
    gPoint = POINT{static_cast<int16_t>(p & 0xFFFF), static_cast<int16_t>(p >> 16)};
    return gPoint;
}
uint8_t Byte(int32_t b) {
    return static_cast<uint8_t>(b);
}

}  // namespace

QXTOOLS_API int32_t XQTInitialize(uint32_t* version) {
    // A repeated call while started only reads the version again and keeps no count, so a single
    // XQTTerminate ends the platform.
    if (gStartResult == kStarted) {
        if (version) *version = FileVersion(gBound.movies);
        return kStarted;
    }
    gStartResult = Start(version);
    return gStartResult;
}

QXTOOLS_API void XQTTerminate(void) {
    if (gStartResult != kStarted) return;
    // Must come before Release, which unloads the code called here. The pointer is not null,
    // because Start succeeds only with each entry bound.
    gBound.QTTerminate();
    Release(gBound);
    gStartResult = kNotTried;
}

#define QX_PASS_EXPORT(result, exported, entry, params, args)     \
    QXTOOLS_API result exported params {                          \
        return CallBound<result>(gBound.entry QX_ARGS_TAIL args); \
    }
// Puts a comma before the arguments only if there are any: (movie, time) becomes , movie, time and
// () becomes nothing, so entries without parameters still form a valid call.
#define QX_ARGS_TAIL(...) __VA_OPT__(, ) __VA_ARGS__
QX_MOVIE_PASS_THROUGH(QX_PASS_EXPORT)
#undef QX_PASS_EXPORT

QXTOOLS_API OSErr XNewMovieFromFile(Movie* movie, MovieFile movieFile, int16_t* resourceId,
                                    StringPtr, int16_t flags, Boolean* changed) {
    // The platform works on local copies. Without a resourceId it is given 0; before a start the
    // caller's id comes back unchanged.
    int16_t id = resourceId ? *resourceId : 0;
    uint8_t changedByte = 0;
    const OSErr result = CallBound<OSErr>(gBound.NewMovieFromFile, movie, movieFile, &id, gName,
                                          flags, changed ? &changedByte : nullptr);
    if (resourceId) *resourceId = id;
    if (changed) *changed = changedByte;
    return result;
}

QXTOOLS_API Boolean XGetMovieActive(Movie movie) {
    return CallBound<uint8_t>(gBound.GetMovieActive, movie);
}
QXTOOLS_API void XSetMovieActive(Movie movie, int32_t active) {
    CallBound<void>(gBound.SetMovieActive, movie, Byte(active));
}
QXTOOLS_API int16_t XGetMoviePreferredVolume(Movie movie) {
    return static_cast<int16_t>(CallBound<int32_t>(gBound.GetMoviePreferredVolume, movie));
}
QXTOOLS_API void XGetMovieBox(Movie movie, Rect* box) {
    // Cleared first so that an unbound call yields an empty box, not the rectangle of an earlier
    // export.
    gRect = RECT{};
    CallBound<void>(gBound.GetMovieBox, movie, &gRect);
    Out(box, gRect);
}
QXTOOLS_API void XSetMovieBox(Movie movie, const Rect* box) {
    CallBound<void>(gBound.SetMovieBox, movie, static_cast<const RECT*>(In(&gRect, box)));
}
QXTOOLS_API void XNormalizeRect(Rect* rect) {
    CallBound<void>(gBound.NormalizeRect, In(&gRect, rect));
    Out(rect, gRect);
}
QXTOOLS_API Boolean XPtInMovie(Movie movie, Point point) {
    return CallBound<uint8_t>(gBound.PtInMovie, movie, AsPoint(point));
}
QXTOOLS_API OSErr XGetPictureFileHeader(PictureFile pictureFile, Rect* frame, void* header) {
    const OSErr result =
        CallBound<OSErr>(gBound.GetPictureFileHeader, pictureFile, In(&gRect, frame), header);
    Out(frame, gRect);
    return result;
}
QXTOOLS_API OSErr XQTDrawPicture(HDC dc, QTPicture picture, const Rect* frame, void* flags) {
    return CallBound<OSErr>(gBound.DrawPicture, dc, picture,
                            static_cast<const RECT*>(In(&gRect, frame)), flags);
}
QXTOOLS_API OSErr XQTDrawPictureFile(HDC dc, PictureFile pictureFile, const Rect* frame,
                                     void* flags) {
    return CallBound<OSErr>(gBound.DrawPictureFile, dc, pictureFile,
                            static_cast<const RECT*>(In(&gRect, frame)), flags);
}
QXTOOLS_API MovieController XNewMovieController(Movie movie, const Rect* frame, int32_t flags,
                                                HWND window) {
    return CallBound<MovieController>(gBound.NewMovieController, movie,
                                      static_cast<const RECT*>(In(&gRect, frame)), flags, window);
}
QXTOOLS_API ComponentResult XMCActivate(MovieController mc, HWND window, int32_t activate) {
    return CallBound<ComponentResult>(gBound.MCActivate, mc, window, Byte(activate));
}
QXTOOLS_API ComponentResult XMCSetControllerAttached(MovieController mc, int32_t attach) {
    return CallBound<ComponentResult>(gBound.MCSetControllerAttached, mc, Byte(attach));
}
QXTOOLS_API ComponentResult XMCSetVisible(MovieController mc, int32_t visible) {
    return CallBound<ComponentResult>(gBound.MCSetVisible, mc, Byte(visible));
}
QXTOOLS_API ComponentResult XMCGetControllerBoundsRect(MovieController mc, Rect* bounds) {
    const ComponentResult result =
        CallBound<ComponentResult>(gBound.MCGetControllerBoundsRect, mc, In(&gRect, bounds));
    Out(bounds, gRect);
    return result;
}
QXTOOLS_API ComponentResult XMCSetControllerBoundsRect(MovieController mc, const Rect* bounds) {
    return CallBound<ComponentResult>(gBound.MCSetControllerBoundsRect, mc,
                                      static_cast<const RECT*>(In(&gRect, bounds)));
}
QXTOOLS_API ComponentResult XMCPositionController(MovieController mc, Rect* movieRect,
                                                  Rect* controllerRect, int32_t flags) {
    // Both rectangles are in use during one call, hence the second buffer; with gRect for both,
    // the two arguments would be the same rectangle.
    const ComponentResult result =
        CallBound<ComponentResult>(gBound.MCPositionController, mc, In(&gRect, movieRect),
                                   In(&gSecondRect, controllerRect), flags);
    Out(movieRect, gRect);
    Out(controllerRect, gSecondRect);
    return result;
}
QXTOOLS_API MovieController XMCNewAttachedController(MovieController mc, Movie movie, HWND window,
                                                     Point where) {
    return CallBound<MovieController>(gBound.MCNewAttachedController, mc, movie, window,
                                      AsPoint(where));
}
QXTOOLS_API ComponentResult XMCSetMovie(MovieController mc, Movie movie, HWND window, Point where) {
    return CallBound<ComponentResult>(gBound.MCSetMovie, mc, movie, window, AsPoint(where));
}
