// What the field definitions tell the layouts: a field deleted, renamed or
// changed in class or type. The layout objects that show a field follow it
// when the layout code takes these in; until then each call is recorded.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "app/records/layout_services.h"

struct DocumentRecord;

// The change is kLayoutFieldDeleted to kLayoutFieldSummary
// (records/layout_services.h). Names are length-prefixed, none when not given.
void UpdateLayoutsForField(DocumentRecord* document, const uint8_t* field, uint8_t mode,
                           const uint8_t* newName, const uint8_t* oldName);

struct LayoutFieldUpdate {
    DocumentRecord* document = nullptr;
    std::array<uint8_t, 8> field{};
    uint8_t mode = 0;
    std::array<uint8_t, 256> newName{};
    std::array<uint8_t, 256> oldName{};
};
// The calls since the last take (and forgets them).
std::vector<LayoutFieldUpdate> TakeLayoutFieldUpdates();
