// Field changes told to the layouts, recorded.
#include "app/layout/field_layout_updates.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Layout field changes are appended here in order, each with its own copy of the texts, until a
// take hands over the whole batch and leaves the list empty.
std::vector<LayoutFieldUpdate> g_updates;

void CopyText(const uint8_t* text, std::array<uint8_t, 256>* out) {
    (*out)[0] = 0;
    // The length byte is copied too, so a text of 255 fills exactly 256 bytes; a null text stays
    // empty.
    if (text) std::memcpy(out->data(), text, 1u + text[0]);
}

}  // namespace

void UpdateLayoutsForField(DocumentRecord* document, const uint8_t* field, uint8_t mode,
                           const uint8_t* newName, const uint8_t* oldName) {
    LayoutFieldUpdate u;
    u.document = document;
    std::memcpy(u.field.data(), field, std::min<size_t>(field[0], u.field.size() - 1) + 1u);
    u.mode = mode;
    CopyText(newName, &u.newName);
    CopyText(oldName, &u.oldName);
    g_updates.push_back(u);
}

std::vector<LayoutFieldUpdate> TakeLayoutFieldUpdates() {
    return std::exchange(g_updates, {});
}
