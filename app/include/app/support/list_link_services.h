// What the list control asks of the layer that owns its rows' data links
// (the record layer): a linked row's data and display text, and the
// link's release when the list goes. A list without a link, or with no
// services installed, shows its stored rows.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/installed_services.h"
#include "app/support/list_control.h"

class ListLinkServices {
  public:
    virtual ~ListLinkServices() = default;
    // The row's data (length-prefixed, 256 bytes): the stored key, or the
    // entry the link reads for it. False for a row outside the list.
    virtual bool RowData(shell::ListRecord& list, int32_t row, uint8_t* data) = 0;
    // What the row shows (length-prefixed, 256 bytes).
    virtual bool RowText(shell::ListRecord& list, int32_t row, uint8_t* text) = 0;
    // Frees the link (its walk slots) and clears list.dataLink.
    virtual void Release(shell::ListRecord& list) = 0;
};

inline void InstallListLinkServices(ListLinkServices* services) {
    InstalledServices<ListLinkServices>::Install(services);
}
