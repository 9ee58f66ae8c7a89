// Sets of records kept as levels of record keys without values: the
// combinations a find makes of the sets its criteria and requests found.
// Each call positions both slots at their level's start first.
//
// Thread: the program's main thread only.
#pragma once

#include "app/slots/slots.h"

// Deletes from a every key that b does not hold; whether a kept any key.
bool IntersectKeyLists(slots::Slot a, slots::Slot b);
// Writes every key of b into a.
void AddKeyList(slots::Slot a, slots::Slot b);
// Deletes every key of b from a.
void SubtractKeyList(slots::Slot a, slots::Slot b);
