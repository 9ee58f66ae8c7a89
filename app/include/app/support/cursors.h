// The cursor stack and the cursor kinds. Long operations push a kind and
// pop it when done; the stack's first entry is the arrow. Kinds 0, 1, 2 and
// 4 are the system's arrow, I-beam, cross and watch; kind k of 3 and 5 to
// 12 is the run of cursors of the resource library from id 1000 + 100 x k
// (3: the busy cursor, 5: the progress cursor, 6: flushing, 7: waiting for
// a lock). A kind with more than one frame animates: a full cycle takes
// about 30 ticks whatever its number of frames.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "win/types.h"

constexpr int16_t kCursorKinds = 13;
constexpr int16_t kArrowKind = 0, kWatchKind = 4;

// A kind's animation frames and the id of its first frame's cursor (a
// system cursor id for the system kinds). Frames 0: the first cursor did not
// load.
struct CursorKind {
    int16_t frames = 1;
    int16_t firstId = 0;
};
using CursorKindTable = std::array<CursorKind, kCursorKinds>;
// Counts each resource kind's frames by loading its cursors from library
// until one fails; once at start-up.
void BuildCursorKindTable(HINSTANCE library);
const CursorKindTable& CursorKinds();

// The stack back to its first entry, the arrow.
void ResetCursorStack();
// The top entry becomes kind (from its first frame) and is shown.
void SetCursorKind(int16_t kind);
void PushCursor(int16_t kind);
void PopCursor();
// The top entry's next frame once 30 / frames ticks have passed since the
// last change (nothing for a kind of one frame); an entry waiting for its
// show time is shown once that time has passed.
void AnimateCursor();
// The kind on top (0 for the arrow) and its animation frame (from 1).
int16_t CurrentCursorKind();
int16_t CursorFrame();
// Tests: the stack back to its first entry and the table as before start-up.
void ResetCursorsForTest();
