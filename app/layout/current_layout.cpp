// Locking the current layout's object list around its use.
#include "app/layout/current_layout.h"

#include "app/files/documents.h"
#include "app/layout/layout_lists.h"
#include "app/support/memory_calls.h"

void LockLayout(DocumentRecord* doc, Handle* objects, int16_t* count) {
    *objects = GetLayoutObjectList(doc->currentLayout, count);
    // Both outputs are cleared together and nothing is locked, so a caller's loop over count
    // objects does nothing.
    if (!*objects || *count < 0) {
        *objects = nullptr;
        *count = 0;
        return;
    }
    HLock(*objects);
}

void UnlockLayout(DocumentRecord* doc) {
    int16_t count = 0;
    // The list is looked up again, so the document's current layout must still be the one
    // LockLayout saw.
    if (Handle objects = GetLayoutObjectList(doc->currentLayout, &count)) HUnlock(objects);
}
