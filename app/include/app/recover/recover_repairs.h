// Recover's repair of layouts, scripts, the font table and the stores of
// named objects, run on the file the engine rebuilt. Whatever cannot be used
// is deleted or replaced; nothing here reports an error. Every step stops at
// its next entry once the run is aborted.
//
// Keys below: Kn is the catalogue key {2, 1, n}; Ka/Kb the entry Kb in level Ka.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/layout/layout_lists.h"
#include "app/records/flavor_lists.h"
#include "app/recover/recovery.h"
#include "app/slots/slots.h"

// ---- Layouts ---------------------------------------------------------------------

// Every layout of K4/K5 repaired, K4/K0 and the order K4/K3 made right; with
// no usable layout left, one new empty layout becomes the current one.
void RebuildLayouts(RecoveryRun& run);
// One layout's level (also a new, empty one): its name, setup record,
// levels K3/K5/K4, objects and K10 entries.
void RepairLayout(RecoveryRun& run, slots::Slot layout);
// The layout's object list: objects whose keys or pictures are gone are
// deleted, and unbalanced groups are dissolved.
void RepairLayoutObjects(RecoveryRun& run, slots::Slot layout);

// One object list being checked: its loaded list and the layout's K3.
struct LayoutObjectCheck {
    int16_t list = -1;
    slots::Slot objectRecords = slots::kNoSlot;
};
// A field object (kind 0) is kept when its field key is a serial key and its
// relationship key empty or one; otherwise it is deleted (its own key
// cleared first unless a serial key). Whether it was kept.
bool CheckFieldObject(const LayoutObjectCheck& check, int16_t position, LayoutObjectEntry entry);
// The object is kept when its own key is a serial key found in K3; otherwise
// deleted as above. Whether it was kept.
bool CheckObjectKey(const LayoutObjectCheck& check, int16_t position, LayoutObjectEntry entry);

// ---- Scripts and fonts -----------------------------------------------------------------

// Scripts of K17/K5 without name or steps go, with their order entries;
// K11/K12 of a script without Import/Export Records steps are emptied. K17
// goes when no script is left.
void RebuildScripts(RecoveryRun& run);
// K25: entries must rise by at most 100 and stay within 0..5000, with a
// name; K25/K0 becomes the last key kept.
void CheckFontTable(RecoveryRun& run);

// ---- Named objects ----------------------------------------------------------------------

// How a store of named objects is checked: its prefix id, whether it keeps
// an order (P/K3) and a directory of names (P/K31), whether its checksum
// index (P/K1) is rebuilt, and the check an object's entry must pass.
struct ObjectStoreRepair {
    uint8_t prefix;
    bool order;
    bool names;
    bool checksumIndex;
    bool (*check)(RecoveryRun& run, slots::Slot object, const uint8_t* name, FlavorList* entry);
};
// Pictures and container data (K31), relationships (K251), file
// references (K32), value lists (K33), in the order they are repaired.
extern const ObjectStoreRepair kObjectStoreRepairs[4];

void RebuildObjectKind(RecoveryRun& run, const ObjectStoreRepair& store);
// An object of K31 no value or layout named (no Lib entry) is unused:
// false. Otherwise its use counts become those counted, stored at K1 of the
// object's level when they differ; true.
bool CheckLibraryItem(RecoveryRun& run, slots::Slot object, const uint8_t* name, FlavorList* entry);
