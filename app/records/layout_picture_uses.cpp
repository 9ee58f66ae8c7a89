// The pictures of the current layout's graphic objects: their use counts
// when a layout is duplicated or deleted, and a walk over their names.
#include <optional>

#include "app/layout/current_layout.h"
#include "app/layout/layout_lists.h"
#include "records/object_store.h"

using namespace objstore;

namespace {

// Graphic objects whose own key names a picture of the layout-picture kind.
constexpr uint8_t kGraphicObject = 2;

// The current layout's object array, locked while this lives.
class LockedLayout {
  public:
    explicit LockedLayout(DocumentRecord* d) : d_(d) { LockLayout(d_, &objects_, &count_); }
    ~LockedLayout() {
        if (objects_) UnlockLayout(d_);
    }
    LockedLayout(const LockedLayout&) = delete;
    LockedLayout& operator=(const LockedLayout&) = delete;

    int16_t count() const { return count_; }
    const LayoutObjectEntry& at(int16_t position) const {
        return *LayoutObjectAt(objects_, position);
    }

  private:
    DocumentRecord* d_;
    Handle objects_ = nullptr;
    int16_t count_ = 0;
};

}  // namespace

void AdjustLayoutPictureUses(DocumentRecord* d, bool add) {
    const LockedLayout layout(d);
    std::optional<CountLock> held;  // taken before the first change
    for (int16_t i = 0; i < layout.count(); ++i) {
        const LayoutObjectEntry& object = layout.at(i);
        if (object.kind != kGraphicObject) continue;
        if (!held) held.emplace(d, objects::kLayoutPicture);
        FlavorList entry;
        ClearFlavorList(&entry);
        if (add)
            AddNameIndexEntry(d, objects::kLayoutPicture, object.ownKey, &entry, false);
        else
            RemoveNameIndexEntry(d, objects::kLayoutPicture, object.ownKey, &entry, true, false);
    }
}

bool NextLayoutPictureName(DocumentRecord* d, int16_t* position, uint8_t* name, bool restart) {
    if (restart) *position = 0;
    const LockedLayout layout(d);
    for (; *position < layout.count(); ++*position) {
        const LayoutObjectEntry& object = layout.at(*position);
        if (object.kind != kGraphicObject) continue;
        CopyName(name, object.ownKey);
        ++*position;
        return true;
    }
    return false;
}
