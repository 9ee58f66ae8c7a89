// The installed owner-drawn menu item handlers.
#include "app/support/owner_menu_items.h"

namespace {
OwnerMenuItemHandlers g_handlers;
}  // namespace

void InstallOwnerMenuItemHandlers(const OwnerMenuItemHandlers& handlers) {
    g_handlers = handlers;
}

const OwnerMenuItemHandlers& OwnerMenuItems() {
    return g_handlers;
}
