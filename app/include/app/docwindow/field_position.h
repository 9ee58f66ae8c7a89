// Where the user is in a document window: the position of the field being
// edited, which a mode change takes along into the other mode.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

// A position on the window's layout as record_commits.h gives it: the
// 1-based portal row (1 outside portals), the layout object (-1: no
// field), the 1-based repetition.
struct FieldPosition {
    int32_t row = 1;
    int16_t object = -1;
    int16_t repetition = 1;
};

// forFind clear: the active field of the window (object -1 when none is
// active). forFind set: for the window in Find mode, the first field of
// the layout's tab order (object -1 when the layout has none).
FieldPosition GetActiveFieldPosition(DocumentRecord* window, bool forFind);
