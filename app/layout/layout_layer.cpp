// The layout layer's answers to the record layer.
#include "app/layout/layout_layer.h"

#include "app/layout/field_layout_updates.h"
#include "app/layout/layout_access.h"
#include "app/layout/layout_editing.h"
#include "app/layout/layout_objects.h"
#include "app/records/layout_services.h"

namespace {

// Passes the record layer's layout requests on to the free functions of the layout layer, so that
// the record layer needs only the LayoutServices interface. The methods have the same names as the
// functions they call, and the leading :: is what reaches the function; without it a method would
// call itself without end. InstallLayoutLayer hands the one shared object over.
class LayoutLayerServices final : public LayoutServices {
  public:
    void UpdateLayoutsForField(DocumentRecord* d, const uint8_t* field, uint8_t mode,
                               const uint8_t* newName, const uint8_t* oldName) override {
        ::UpdateLayoutsForField(d, field, mode, newName, oldName);
    }

    void LoadCurrentLayout(DocumentRecord* d, const uint8_t* layoutKey) override {
        ::LoadCurrentLayout(d, layoutKey);
    }
    void SaveCurrentLayout(DocumentRecord* d, int16_t reserved) override {
        ::SaveCurrentLayout(d, reserved);
    }
    bool LockLayoutForEditing(DocumentRecord* d) override { return ::LockLayoutForEditing(d); }
    void RefreshLayoutObjects(DocumentRecord* d, int16_t type,
                              const uint8_t* highestBefore) override {
        ::RefreshLayoutObjects(d, type, highestBefore);
    }
    void RefreshLayoutAccess(DocumentRecord* d, int16_t reserved) override {
        ::RefreshLayoutAccess(d, reserved);
    }

    bool NextGraphicObject(DocumentRecord* d, int16_t* position, uint8_t* ownKey) override {
        return ::NextGraphicObject(d, position, ownKey);
    }
    int16_t LayoutPartAt(const DocumentRecord* d, const void* layoutObject) override {
        return ::LayoutPartAt(d, layoutObject);
    }
};

// It has static lifetime, so the address given out below stays valid while the program runs.
LayoutLayerServices g_layoutLayer;

}  // namespace

void InstallLayoutLayer() {
    InstallLayoutServices(&g_layoutLayer);
    // The access overview has a service object of its own, installed here so that one call sets up
    // both.
    InstallLayoutAccessServices();
}
