// The cursor stack and the cursor kinds. Long operations push a kind and
// pop it when done; the stack starts at depth 1 with the arrow (the shell
// shows the watch there during start-up). Kinds 0, 1, 2 and 4 are the
// system's arrow, I-beam, cross and watch; kind k of 3 and 5 to 12 is the
// run of cursors of the resource library from id 1000 + 100 x k (3: the
// busy cursor of a cancellable operation, 5: the progress cursor, 6:
// flushing, 7: waiting for a lock). A kind with more than one frame
// animates: a full cycle takes about 30 ticks whatever its number of
// frames. The busy kinds 3, 4 and 5 appear only 45 ticks after their push,
// so that a short operation shows no busy cursor at all.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "win/types.h"
#include "win/user.h"

constexpr int16_t kCursorKinds = 13;
constexpr int16_t kArrowKind = 0, kWatchKind = 4;
// Entries of the stack; a push beyond them is counted and its pop does
// nothing, so the outer operations keep their cursors.
constexpr int16_t kCursorStackDepth = 20;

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

// The stack back to depth 1, the arrow.
void ResetCursorStack();
// Pushes kind with its delay: kinds 5 and 7 as given; while a script runs
// every other kind becomes 4 (the script lets no user cancel it) or 3;
// outside a script a 4 over a 3 stays 3 (a cancellable busy state stays
// cancellable). Delay 45 ticks for kinds 3, 4 and 5, else none.
void PushCursor(int16_t kind);
// Pushes kind shown after delay ticks (0: at once).
void PushCursorKind(int16_t kind, int16_t delay);
// The top entry becomes kind: the same kind keeps its frame and timing;
// another starts at frame 1, shown after delay ticks or at once.
void SetTopCursor(int16_t kind, int32_t delay);
// Back to the entry below, with what is left of its delay.
void PopCursor();
// The watch (PushCursor of kWatchKind) for the life of the object.
class WatchCursor {
  public:
    WatchCursor() { PushCursor(kWatchKind); }
    ~WatchCursor() { PopCursor(); }
    WatchCursor(const WatchCursor&) = delete;
    WatchCursor& operator=(const WatchCursor&) = delete;
};
// Replaces the top kind without pushing (kinds mapped while a script runs
// as by PushCursor), shown at once.
void SetCursorKind(int16_t kind);
// Shows the top kind's current frame again.
void RefreshCursor();
// Shows frame (from 1) of the top kind: a system cursor or the resource
// library's id + frame - 1. On a system without a mouse a busy kind (3 to
// 7) makes the cursor visible while the program is active, and the next
// other kind hides it again.
void ShowCursorFrame(int16_t frame);
// The first frame's cursor of a kind (resource 1000 + 100 x kind); null
// for none.
HCURSOR GetKindCursor(int16_t kind);
// The top entry shown once its show time has passed; else its next frame
// once 30 / frames ticks have passed since the last change (nothing for a
// kind of one frame).
void AnimateCursor();
// The kind on top (0 for the arrow), its animation frame (from 1), the
// depth and whether the top kind is still waiting for its show time.
int16_t CurrentCursorKind();
int16_t CursorFrame();
int16_t CursorDepth();
bool CursorWaiting();
// Tests: the stack back to depth 1 and the table as before start-up.
void ResetCursorsForTest();
