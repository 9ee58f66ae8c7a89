// What the record layer asks of layouts: the changes of a field's
// definition that the layouts showing it must follow, Define Fields' hold on
// the current layout of the window (read again, locked, brought up to date
// and written back), and of the current layout's objects the graphic
// objects' pictures and the part an object sits in. The layout layer
// installs its answers at start-up (layout/layout_layer.h).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/installed_services.h"

struct DocumentRecord;

// What happened to a field (UpdateLayoutsForField).
enum : uint8_t {
    kLayoutFieldDeleted = 0,
    kLayoutFieldRenamed = 1,  // new and old name given
    kLayoutFieldRetyped = 2,  // class or type changed
    kLayoutFieldSummary = 3,  // became a summary field
};

class LayoutServices {
  public:
    virtual ~LayoutServices() = default;

    // ---- A field's definition changed ------------------------------------------------

    // Names are length-prefixed, none when not given.
    virtual void UpdateLayoutsForField(DocumentRecord* document, const uint8_t* field, uint8_t mode,
                                       const uint8_t* newName, const uint8_t* oldName) = 0;

    // ---- The current layout around Define Fields (layout/layout_editing.h) ----------

    virtual void LoadCurrentLayout(DocumentRecord* document, const uint8_t* layoutKey) = 0;
    virtual void SaveCurrentLayout(DocumentRecord* document, int16_t reserved) = 0;
    virtual bool LockLayoutForEditing(DocumentRecord* document) = 0;
    virtual void RefreshLayoutObjects(DocumentRecord* document, int16_t type,
                                      const uint8_t* highestBefore) = 0;
    virtual void RefreshLayoutAccess(DocumentRecord* document, int16_t reserved) = 0;

    // ---- The current layout's objects ----------------------------------------------

    // The own key (6 bytes, the picture's name) of the next graphic object
    // from *position on; *position moves past it, or to the object count
    // when none is left (false; also without a current layout).
    virtual bool NextGraphicObject(DocumentRecord* document, int16_t* position,
                                   uint8_t* ownKey) = 0;
    // The part of the current layout that holds the object (a
    // LayoutObjectRecord); -1 when none does.
    virtual int16_t LayoutPartAt(const DocumentRecord* document, const void* layoutObject) = 0;
};

// The installed services; Install gives back the ones it replaces.
inline LayoutServices& Layouts() {
    return InstalledServices<LayoutServices>::Get();
}
inline LayoutServices* InstallLayoutServices(LayoutServices* services) {
    return InstalledServices<LayoutServices>::Install(services);
}
