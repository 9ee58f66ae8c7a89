// The pictures of the current layout's graphic objects: their use counts
// when a layout is duplicated or deleted, and a walk over their names. The
// layout layer walks the objects (records/layout_services.h).
#include <optional>

#include "app/records/layout_services.h"
#include "records/object_store.h"

using namespace objstore;

bool AdjustLayoutPictureUses(DocumentRecord* d, bool add) {
    std::optional<CountLock> held;  // taken before the first change
    int16_t position = 0;
    uint8_t picture[6];
    while (Layouts().NextGraphicObject(d, &position, picture)) {
        if (!held) held.emplace(d, objects::kLayoutPicture);
        if (!held->granted()) return false;
        FlavorList entry;
        ClearFlavorList(&entry);
        if (add)
            AddNameIndexEntry(d, objects::kLayoutPicture, picture, &entry, false);
        else
            RemoveNameIndexEntry(d, objects::kLayoutPicture, picture, &entry, true, false);
    }
    return true;
}

bool NextLayoutPictureName(DocumentRecord* d, int16_t* position, uint8_t* name, bool restart) {
    if (restart) *position = 0;
    uint8_t picture[6];
    if (!Layouts().NextGraphicObject(d, position, picture)) return false;
    CopyKey(PathRoom(name), picture);
    return true;
}
