// What the selected objects of a window's current layout have in common,
// as the menus read it, least form: the kinds, field types and flags of the
// selection (the common text attributes are not collected yet).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

// The pen and fill the selection has in common (the window's own when
// nothing is selected: what the next object drawn takes), with a mixed
// bit per attribute where the selected objects differ.
enum : uint8_t {
    kMixedPenPattern = 1u << 0,
    kMixedPenWidth = 1u << 1,
    kMixedPenColour = 1u << 2,
    kMixedFillPattern = 1u << 3,
    kMixedFillColour = 1u << 4,
};
struct GraphicAttributes {
    int8_t penPattern = 1;  // pattern list 128; 1 none (transparent)
    int8_t penWidth = 0;    // 0 none, -1 hairline, else points
    uint32_t penColour = 0;
    int8_t fillPattern = 1;
    uint32_t fillColour = 0;
    uint8_t mixed = 0;
    uint32_t otherColour = 0;  // the second colour a colour choice with Alt sets
};

struct SelectionSummary {
    uint16_t kinds = 0;        // bit k: an object of kind k is selected
    uint16_t fieldTypes = 0;   // bit t: a selected field of data type t
    uint16_t objectFlags = 0;  // the union of the selected objects' flag words (0x02 locked)
    uint16_t textFlags = 0;    // the union of the selected texts' flags (0x08 merge fields)
    // The objects keep no pen or fill of their own yet: the window's.
    GraphicAttributes graphic{};
};

// The summary as last collected.
const SelectionSummary& CurrentSelectionSummary();
// Collects the summary from the selected objects of the window's current
// layout (deleted ones skipped); an empty summary without a layout.
// primaryIndex (the object to take first, -1 none) matters only to the
// text attributes, which are not collected yet.
void CollectSelectionAttributes(DocumentRecord* window, int16_t primaryIndex);
// Tests: an empty summary.
void ResetSelectionSummaryForTest();
// Tests and benchmarks: the summary as given is kept by every collection
// (none: collected from the layout again).
void SetSelectionSummaryForTest(const SelectionSummary* summary);

// The 48-byte object record of the single selected layout object when it
// is an OLE object: kind byte at 16 (2), flags at 18 (0x02 locked).
// Least form: no layout object carries an OLE object yet, false.
bool GetSelectedOleObject(DocumentRecord* window, uint8_t* objectRecord);
