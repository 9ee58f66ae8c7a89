// The movie player double's entries that the field tests need only to
// have been called: each notes its name and answers the result type's
// zero. Weak, so that movie_player_double.cpp's own entries stand.
#include <string>

#include "ui/movie_calls.h"

void NoteMovieCall(const std::string& call);

#pragma GCC diagnostic ignored "-Wunused-parameter"
#define QX_DEFAULT_PASS(result, exported, entry, params, args)                    \
    extern "C" __attribute__((weak, visibility("default"))) result entry params { \
        NoteMovieCall(#entry);                                                    \
        return result();                                                          \
    }
QX_MOVIE_PASS_THROUGH(QX_DEFAULT_PASS)
#undef QX_DEFAULT_PASS

#define QX_DEFAULT_CONVERTED(result, entry, params)                               \
    extern "C" __attribute__((weak, visibility("default"))) result entry params { \
        NoteMovieCall(#entry);                                                    \
        return result();                                                          \
    }
QX_MOVIE_CONVERTED(QX_DEFAULT_CONVERTED)
#undef QX_DEFAULT_CONVERTED
