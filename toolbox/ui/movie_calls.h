// The movie platform's entry points the movie exports call, with the
// platform's own signatures (RECT, POINT and byte Booleans where the exports
// convert). Each list item: result, export name, entry name, parameters,
// arguments.
#pragma once

#include "toolbox/movies.h"
#include "win/types.h"

// Entries whose export passes everything through.
#define QX_MOVIE_PASS_THROUGH(X)                                                                  \
    X(void, XAddTime, AddTime, (TimeRecord * dst, const TimeRecord* src), (dst, src))             \
    X(void, XSubtractTime, SubtractTime, (TimeRecord * dst, const TimeRecord* src), (dst, src))   \
    X(void, XConvertTimeScale, ConvertTimeScale, (TimeRecord * time, TimeScale newScale),         \
      (time, newScale))                                                                           \
    X(OSErr, XEnterMovies, EnterMovies, (void), ())                                               \
    X(void, XExitMovies, ExitMovies, (void), ())                                                  \
    X(OSErr, XGetMoviesError, GetMoviesError, (void), ())                                         \
    X(OSErr, XGetMoviesStickyError, GetMoviesStickyError, (void), ())                             \
    X(void, XClearMoviesStickyError, ClearMoviesStickyError, (void), ())                          \
    X(OSErr, XOpenMovieFile, OpenMovieFile,                                                       \
      (const void* file, MovieFile* movieFile, int16_t flags), (file, movieFile, flags))          \
    X(OSErr, XCloseMovieFile, CloseMovieFile, (MovieFile movieFile), (movieFile))                 \
    X(OSErr, XDeleteMovieFile, DeleteMovieFile, (const void* file), (file))                       \
    X(void, XDisposeMovie, DisposeMovie, (Movie movie), (movie))                                  \
    X(OSErr, XUpdateMovie, UpdateMovie, (Movie movie), (movie))                                   \
    X(OSErr, XPrerollMovie, PrerollMovie, (Movie movie, TimeValue time, int32_t rate),            \
      (movie, time, rate))                                                                        \
    X(void, XGetMovieActiveSegment, GetMovieActiveSegment,                                        \
      (Movie movie, TimeValue * start, TimeValue * duration), (movie, start, duration))           \
    X(uint32_t, XGetMovieCreationTime, GetMovieCreationTime, (Movie movie), (movie))              \
    X(uint32_t, XGetMovieModificationTime, GetMovieModificationTime, (Movie movie), (movie))      \
    X(int32_t, XGetMovieDataSize, GetMovieDataSize,                                               \
      (Movie movie, TimeValue start, TimeValue duration), (movie, start, duration))               \
    X(TimeValue, XGetMovieDuration, GetMovieDuration, (Movie movie), (movie))                     \
    X(TimeValue, XGetMovieTime, GetMovieTime, (Movie movie, TimeRecord * now), (movie, now))      \
    X(TimeScale, XGetMovieTimeScale, GetMovieTimeScale, (Movie movie), (movie))                   \
    X(TimeValue, XGetMoviePosterTime, GetMoviePosterTime, (Movie movie), (movie))                 \
    X(int32_t, XGetMoviePreferredRate, GetMoviePreferredRate, (Movie movie), (movie))             \
    X(ComponentResult, XGetMovieStatus, GetMovieStatus, (Movie movie, Track * firstProblemTrack), \
      (movie, firstProblemTrack))                                                                 \
    X(QTPicture, XGetMoviePict, GetMoviePict, (Movie movie, TimeValue time), (movie, time))       \
    X(QTPicture, XGetMoviePosterPict, GetMoviePosterPict, (Movie movie), (movie))                 \
    X(void, XSetMovieCoverProcs, SetMovieCoverProcs,                                              \
      (Movie movie, void* uncoverProc, void* coverProc, int32_t refCon),                          \
      (movie, uncoverProc, coverProc, refCon))                                                    \
    X(UserData, XGetMovieUserData, GetMovieUserData, (Movie movie), (movie))                      \
    X(int16_t, XCountUserDataType, CountUserDataType, (UserData data, QTOSType type),             \
      (data, type))                                                                               \
    X(QTOSType, XGetNextUserDataType, GetNextUserDataType, (UserData data, QTOSType type),        \
      (data, type))                                                                               \
    X(OSErr, XGetUserData, GetUserData,                                                           \
      (UserData data, Handle item, QTOSType type, int32_t index), (data, item, type, index))      \
    X(OSErr, XGetUserDataText, GetUserDataText,                                                   \
      (UserData data, Handle item, QTOSType type, int32_t index, int16_t regionTag),              \
      (data, item, type, index, regionTag))                                                       \
    X(OSErr, XGetSoundInfo, GetSoundInfo, (Movie movie, void* info), (movie, info))               \
    X(OSErr, XGetVideoInfo, GetVideoInfo, (Movie movie, void* info), (movie, info))               \
    X(OSErr, XQTOpenPictureFile, OpenPictureFile,                                                 \
      (const void* file, PictureFile* pictureFile, int16_t flags), (file, pictureFile, flags))    \
    X(OSErr, XQTClosePictureFile, ClosePictureFile, (PictureFile pictureFile), (pictureFile))     \
    X(QTPicture, XGetPictureFromFile, GetPictureFromFile, (PictureFile pictureFile),              \
      (pictureFile))                                                                              \
    X(OSErr, XGetPictureFileInfo, GetPictureFileInfo, (PictureFile pictureFile, void* info),      \
      (pictureFile, info))                                                                        \
    X(OSErr, XGetPictureInfo, GetPictureInfo, (QTPicture picture, void* info), (picture, info))   \
    X(HANDLE, XGetPicturePalette, GetPicturePalette, (QTPicture picture), (picture))              \
    X(OSErr, XDisposePicture, DisposePicture, (QTPicture picture), (picture))                     \
    X(HANDLE, XPictureToDIB, PictureToDIB, (QTPicture picture), (picture))                        \
    X(void, XDisposeMovieController, DisposeMovieController, (MovieController mc), (mc))          \
    X(ComponentResult, XMCDoAction, MCDoAction,                                                   \
      (MovieController mc, int16_t action, void* params), (mc, action, params))                   \
    X(ComponentResult, XMCDraw, MCDraw, (MovieController mc, HWND window), (mc, window))          \
    X(ComponentResult, XMCDrawBadge, MCDrawBadge,                                                 \
      (MovieController mc, void* region, void** badgeRegion), (mc, region, badgeRegion))          \
    X(ComponentResult, XMCGetControllerInfo, MCGetControllerInfo,                                 \
      (MovieController mc, int32_t * flags), (mc, flags))                                         \
    X(TimeValue, XMCGetCurrentTime, MCGetCurrentTime, (MovieController mc, TimeScale * scale),    \
      (mc, scale))                                                                                \
    X(Movie, XMCGetMovie, MCGetMovie, (MovieController mc), (mc))                                 \
    X(ComponentResult, XMCGetVisible, MCGetVisible, (MovieController mc), (mc))                   \
    X(ComponentResult, XMCIdle, MCIdle, (MovieController mc), (mc))                               \
    X(ComponentResult, XMCIsControllerAttached, MCIsControllerAttached, (MovieController mc),     \
      (mc))                                                                                       \
    X(ComponentResult, XMCIsPlayerMessage, MCIsPlayerMessage,                                     \
      (MovieController mc, HWND window, UINT message, WPARAM wParam, LPARAM lParam),              \
      (mc, window, message, wParam, lParam))                                                      \
    X(ComponentResult, XMCKey, MCKey, (MovieController mc, int8_t key, int32_t modifiers),        \
      (mc, key, modifiers))                                                                       \
    X(ComponentResult, XMCRemoveMovie, MCRemoveMovie, (MovieController mc), (mc))                 \
    X(ComponentResult, XMCSetActionFilter, MCSetActionFilter,                                     \
      (MovieController mc, void* filter, int32_t refCon), (mc, filter, refCon))

// Entries whose export converts: result, entry name, parameter types.
#define QX_MOVIE_CONVERTED(X)                                                               \
    X(OSErr, NewMovieFromFile, (Movie*, MovieFile, int16_t*, StringPtr, int16_t, uint8_t*)) \
    X(uint8_t, GetMovieActive, (Movie))                                                     \
    X(void, SetMovieActive, (Movie, uint8_t))                                               \
    X(int32_t, GetMoviePreferredVolume, (Movie))                                            \
    X(void, GetMovieBox, (Movie, RECT*))                                                    \
    X(void, SetMovieBox, (Movie, const RECT*))                                              \
    X(void, NormalizeRect, (RECT*))                                                         \
    X(uint8_t, PtInMovie, (Movie, POINT))                                                   \
    X(OSErr, GetPictureFileHeader, (PictureFile, RECT*, void*))                             \
    X(OSErr, DrawPicture, (HDC, QTPicture, const RECT*, void*))                             \
    X(OSErr, DrawPictureFile, (HDC, PictureFile, const RECT*, void*))                       \
    X(MovieController, NewMovieController, (Movie, const RECT*, int32_t, HWND))             \
    X(ComponentResult, MCActivate, (MovieController, HWND, uint8_t))                        \
    X(ComponentResult, MCSetControllerAttached, (MovieController, uint8_t))                 \
    X(ComponentResult, MCSetVisible, (MovieController, uint8_t))                            \
    X(ComponentResult, MCGetControllerBoundsRect, (MovieController, RECT*))                 \
    X(ComponentResult, MCSetControllerBoundsRect, (MovieController, const RECT*))           \
    X(ComponentResult, MCPositionController, (MovieController, RECT*, RECT*, int32_t))      \
    X(MovieController, MCNewAttachedController, (MovieController, Movie, HWND, POINT))      \
    X(ComponentResult, MCSetMovie, (MovieController, Movie, HWND, POINT))                   \
    X(void, QTTerminate, (void))
