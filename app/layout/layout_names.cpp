// Layouts by name and by number.
#include "app/layout/layout_names.h"

#include <array>

#include "app/files/documents.h"
#include "app/files/layout_records.h"
#include "app/layout/layout_queries.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "toolbox/strings.h"

namespace {

// The key of layout number (1 to the count), 256 bytes; false beyond it.
bool LayoutKeyAt(DocumentRecord* d, int32_t number, uint8_t* key) {
    // Cleared first, so a number out of range leaves an empty key.
    key[0] = 0;
    if (number < 1 || number > CountLayouts(d->workingFile)) return false;
    int16_t position = int16_t(number);
    HostQueryLayoutEntry(d, &position, key);
    // The query can change position, so the key counts only if it is still the number asked for.
    return position == number && key[0] != 0;
}

bool NameOfLayout(DocumentRecord* d, const uint8_t* key, uint8_t* name) {
    name[0] = 0;
    KeyPath path{catalog::top::kLayouts, catalog::kind::kItems};
    path.Add(KeyPathView::At(key)).Add(catalog::layout::kName);
    return path.ok() && SlotGet(d->workingFile, path.data(), name);
}

}  // namespace

// Goes from a layout's number to its name, by way of its key; name is empty if the number has no
// layout.
bool FindLayoutByName(DocumentRecord* d, int32_t number, uint8_t* name) {
    std::array<uint8_t, 256> key{};
    name[0] = 0;
    return LayoutKeyAt(d, number, key.data()) && NameOfLayout(d, key.data(), name);
}

bool FindLayoutIndexByName(DocumentRecord* d, const uint8_t* name, uint8_t* layoutKey) {
    std::array<uint8_t, 256> found{};
    const int32_t count = CountLayouts(d->workingFile);
    for (int32_t n = 1; n <= count; ++n) {
        // layoutKey is also the working buffer of the search and is overwritten on each turn.
        if (!LayoutKeyAt(d, n, layoutKey) || !NameOfLayout(d, layoutKey, found.data())) continue;
        // Case is ignored but accents count. Of several layouts with the same name, the lowest
        // number wins.
        if (EqualString(found.data(), name, false, true)) return true;
    }
    layoutKey[0] = 0;
    return false;
}
