// Menus of named objects from the stored order and the name directory.
#include "app/records/object_menu.h"

#include <array>

#include "app/files/host_locks.h"
#include "app/records/named_objects.h"
#include "records/object_store.h"
#include "toolbox/strings.h"

using namespace objstore;

void FillObjectMenu(DocumentRecord* d, uint8_t kind, MenuHandle menu, const uint8_t* markKey,
                    int16_t* item) {
    if (item) *item = 0;
    if (IsCachedDoc(d)) {
        RefreshObjectOrder(d, kind);
        RefreshObjectNames(d, kind);
    }
    WorkSlot order, names;
    OpenObjectLevel(d, kind, false, order.slot);
    OpenObjectNames(d, kind, false, names.slot);
    // A placeholder first, then the name as it is: no character of a name
    // is read as item syntax.
    static const unsigned char kPlaceholder[] = {1, 'x'};
    std::array<uint8_t, 256> entry{}, key{}, name{};
    while (SlotNext(order.slot, entry.data(), key.data())) {
        name[0] = 0;
        SlotGet(names.slot, key.data(), name.data());
        M_AppendMenu(menu, kPlaceholder);
        const int16_t added = CountMItems(menu);
        SetItem(menu, added, name.data());
        if (item && markKey && EqualString(markKey, key.data(), true, true)) *item = added;
    }
}
