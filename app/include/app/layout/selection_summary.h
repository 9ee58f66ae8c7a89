// What the selected objects of a window's current layout have in common,
// as the menus read it, least form: the kinds, field types and flags of the
// selection (the common text attributes are not collected yet).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

struct SelectionSummary {
    uint16_t kinds = 0;        // bit k: an object of kind k is selected
    uint16_t fieldTypes = 0;   // bit t: a selected field of data type t
    uint16_t objectFlags = 0;  // the union of the selected objects' flag words (0x02 locked)
    uint16_t textFlags = 0;    // the union of the selected texts' flags (0x08 merge fields)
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
