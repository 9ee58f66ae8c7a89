// Movies: thin exports over the outside movie platform (QTIM32.DLL with its
// component manager CMGR32.DLL), loaded by XQTInitialize when movies are
// first used. Each export makes the platform's call of the same name without
// the X (XQT for the ones whose plain names the toolbox uses itself) with
// the same arguments, converting on the way:
// - a toolbox Rect goes in as a RECT kept in a process-wide static (a
//   second one for XMCPositionController's second rectangle) and comes back
//   with each field cut to 16 bits;
// - a toolbox Point (h low, v high) goes as a POINT by value;
// - Booleans are cut to their low byte;
// - everything else passes unchanged, and so do the platform's results.
//
// Where no movie platform is installed XQTInitialize answers 1 and movies
// stay off; the other exports may be called only after it answered 0 (before
// that they do nothing and answer 0).
//
// Thread: the program's main thread only (the static rectangles).
#pragma once

#include <cstdint>

#include "toolbox/types.h"
#include "win/gdi_objects.h"
#include "win/types.h"

typedef struct MovieRecord* Movie;
typedef struct MovieControllerRecord* MovieController;
typedef struct MoviePictureRecord* QTPicture;
typedef struct UserDataRecord* UserData;
typedef struct TrackRecord* Track;
typedef struct TimeRecord TimeRecord;  // the platform's: value, scale, base
typedef int16_t MovieFile;
typedef int16_t PictureFile;
typedef int32_t TimeValue;
typedef int32_t TimeScale;
typedef int32_t ComponentResult;
typedef uint32_t QTOSType;

// Loads both libraries (critical-error boxes suppressed), binds their entry
// points and starts the component manager: 0, with *version the file
// version of QTIM32.DLL (its major << 16 | minor) when version is not null;
// 1 when a library is missing; 2 when an entry point is missing or the
// component manager fails to start (the libraries are let go again). The
// result is kept for XQTTerminate.
QXTOOLS_API int32_t XQTInitialize(uint32_t* version);
// The platform's terminate call, only when XQTInitialize answered 0; the
// libraries are let go. Nothing otherwise.
QXTOOLS_API void XQTTerminate(void);

// ---- Pass-through exports --------------------------------------------------------
QXTOOLS_API void XAddTime(TimeRecord* dst, const TimeRecord* src);
QXTOOLS_API void XSubtractTime(TimeRecord* dst, const TimeRecord* src);
QXTOOLS_API void XConvertTimeScale(TimeRecord* time, TimeScale newScale);
QXTOOLS_API OSErr XEnterMovies(void);
QXTOOLS_API void XExitMovies(void);
QXTOOLS_API OSErr XGetMoviesError(void);
QXTOOLS_API OSErr XGetMoviesStickyError(void);
QXTOOLS_API void XClearMoviesStickyError(void);
QXTOOLS_API OSErr XOpenMovieFile(const void* file, MovieFile* movieFile, int16_t flags);
QXTOOLS_API OSErr XCloseMovieFile(MovieFile movieFile);
QXTOOLS_API OSErr XDeleteMovieFile(const void* file);
QXTOOLS_API void XDisposeMovie(Movie movie);
QXTOOLS_API OSErr XUpdateMovie(Movie movie);
QXTOOLS_API OSErr XPrerollMovie(Movie movie, TimeValue time, int32_t rate);
QXTOOLS_API void XGetMovieActiveSegment(Movie movie, TimeValue* start, TimeValue* duration);
QXTOOLS_API uint32_t XGetMovieCreationTime(Movie movie);
QXTOOLS_API uint32_t XGetMovieModificationTime(Movie movie);
QXTOOLS_API int32_t XGetMovieDataSize(Movie movie, TimeValue start, TimeValue duration);
QXTOOLS_API TimeValue XGetMovieDuration(Movie movie);
QXTOOLS_API TimeValue XGetMovieTime(Movie movie, TimeRecord* now);
QXTOOLS_API TimeScale XGetMovieTimeScale(Movie movie);
QXTOOLS_API TimeValue XGetMoviePosterTime(Movie movie);
QXTOOLS_API int32_t XGetMoviePreferredRate(Movie movie);
QXTOOLS_API ComponentResult XGetMovieStatus(Movie movie, Track* firstProblemTrack);
QXTOOLS_API QTPicture XGetMoviePict(Movie movie, TimeValue time);
QXTOOLS_API QTPicture XGetMoviePosterPict(Movie movie);
QXTOOLS_API void XSetMovieCoverProcs(Movie movie, void* uncoverProc, void* coverProc,
                                     int32_t refCon);
QXTOOLS_API UserData XGetMovieUserData(Movie movie);
QXTOOLS_API int16_t XCountUserDataType(UserData data, QTOSType type);
QXTOOLS_API QTOSType XGetNextUserDataType(UserData data, QTOSType type);
QXTOOLS_API OSErr XGetUserData(UserData data, Handle item, QTOSType type, int32_t index);
QXTOOLS_API OSErr XGetUserDataText(UserData data, Handle item, QTOSType type, int32_t index,
                                   int16_t regionTag);
QXTOOLS_API OSErr XGetSoundInfo(Movie movie, void* info);
QXTOOLS_API OSErr XGetVideoInfo(Movie movie, void* info);
QXTOOLS_API OSErr XQTOpenPictureFile(const void* file, PictureFile* pictureFile, int16_t flags);
QXTOOLS_API OSErr XQTClosePictureFile(PictureFile pictureFile);
QXTOOLS_API QTPicture XGetPictureFromFile(PictureFile pictureFile);
QXTOOLS_API OSErr XGetPictureFileInfo(PictureFile pictureFile, void* info);
QXTOOLS_API OSErr XGetPictureInfo(QTPicture picture, void* info);
QXTOOLS_API HANDLE XGetPicturePalette(QTPicture picture);
QXTOOLS_API OSErr XDisposePicture(QTPicture picture);
QXTOOLS_API HANDLE XPictureToDIB(QTPicture picture);
QXTOOLS_API void XDisposeMovieController(MovieController mc);
QXTOOLS_API ComponentResult XMCDoAction(MovieController mc, int16_t action, void* params);
QXTOOLS_API ComponentResult XMCDraw(MovieController mc, HWND window);
QXTOOLS_API ComponentResult XMCDrawBadge(MovieController mc, void* region, void** badgeRegion);
QXTOOLS_API ComponentResult XMCGetControllerInfo(MovieController mc, int32_t* flags);
QXTOOLS_API TimeValue XMCGetCurrentTime(MovieController mc, TimeScale* scale);
QXTOOLS_API Movie XMCGetMovie(MovieController mc);
QXTOOLS_API ComponentResult XMCGetVisible(MovieController mc);
QXTOOLS_API ComponentResult XMCIdle(MovieController mc);
QXTOOLS_API ComponentResult XMCIsControllerAttached(MovieController mc);
QXTOOLS_API ComponentResult XMCIsPlayerMessage(MovieController mc, HWND window, UINT message,
                                               WPARAM wParam, LPARAM lParam);
QXTOOLS_API ComponentResult XMCKey(MovieController mc, int8_t key, int32_t modifiers);
QXTOOLS_API ComponentResult XMCRemoveMovie(MovieController mc);
QXTOOLS_API ComponentResult XMCSetActionFilter(MovieController mc, void* filter, int32_t refCon);

// ---- Exports that convert ------------------------------------------------------------
// The resource id goes through a local copy and is written back; the name
// argument is not passed on (the platform writes into a buffer of the
// wrapper's own); *changed, when asked for, is the platform's byte.
QXTOOLS_API OSErr XNewMovieFromFile(Movie* movie, MovieFile movieFile, int16_t* resourceId,
                                    StringPtr name, int16_t flags, Boolean* changed);
QXTOOLS_API Boolean XGetMovieActive(Movie movie);
QXTOOLS_API void XSetMovieActive(Movie movie, int32_t active);
QXTOOLS_API int16_t XGetMoviePreferredVolume(Movie movie);
QXTOOLS_API void XGetMovieBox(Movie movie, Rect* box);
QXTOOLS_API void XSetMovieBox(Movie movie, const Rect* box);
QXTOOLS_API void XNormalizeRect(Rect* rect);
QXTOOLS_API Boolean XPtInMovie(Movie movie, Point point);
QXTOOLS_API OSErr XGetPictureFileHeader(PictureFile pictureFile, Rect* frame, void* header);
QXTOOLS_API OSErr XQTDrawPicture(HDC dc, QTPicture picture, const Rect* frame, void* flags);
QXTOOLS_API OSErr XQTDrawPictureFile(HDC dc, PictureFile pictureFile, const Rect* frame,
                                     void* flags);
QXTOOLS_API MovieController XNewMovieController(Movie movie, const Rect* frame, int32_t flags,
                                                HWND window);
QXTOOLS_API ComponentResult XMCActivate(MovieController mc, HWND window, int32_t activate);
QXTOOLS_API ComponentResult XMCSetControllerAttached(MovieController mc, int32_t attach);
QXTOOLS_API ComponentResult XMCSetVisible(MovieController mc, int32_t visible);
// The caller's rectangle goes in too and the platform's comes back.
QXTOOLS_API ComponentResult XMCGetControllerBoundsRect(MovieController mc, Rect* bounds);
QXTOOLS_API ComponentResult XMCSetControllerBoundsRect(MovieController mc, const Rect* bounds);
QXTOOLS_API ComponentResult XMCPositionController(MovieController mc, Rect* movieRect,
                                                  Rect* controllerRect, int32_t flags);
QXTOOLS_API MovieController XMCNewAttachedController(MovieController mc, Movie movie, HWND window,
                                                     Point where);
QXTOOLS_API ComponentResult XMCSetMovie(MovieController mc, Movie movie, HWND window, Point where);
