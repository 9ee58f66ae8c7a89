// The web view set-up dialog, least form: the layout each web view shows,
// chosen on the Table View panel. The dialog builds the Layout pop-up
// (menu 650), the panels' context and the field list's level K252 of the
// file's third slot, and runs the panel's set-up, its Layout pop-up and
// Done; the record of choices is the caller's.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/layout/layout_objects.h"
#include "app/slots/key_paths.h"

struct DocumentRecord;

// The views' layout keys (length-prefixed; K255 for all fields), in panel
// order: Table View, Form View, Search.
struct WebViewLayouts {
    std::array<std::array<uint8_t, 6>, 3> keys{
        {KeyRoom<6>(kAllFieldsLayout), KeyRoom<6>(kAllFieldsLayout), KeyRoom<6>(kAllFieldsLayout)}};
};

// Runs the dialog for the file (none: nothing is listed, and Done chooses
// all fields); the layouts are read before and written back after each
// panel operation.
void WebViewSetupDialog(DocumentRecord* file, WebViewLayouts* layouts);
