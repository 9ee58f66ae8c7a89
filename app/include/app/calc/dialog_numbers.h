// Numbers in dialog items, written and read in the system's notation (its
// decimal separator in the item, "." inside the program).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

// The item's text as a number; in an item with decimals d (0 to 18) the
// text is cut d characters after its separator, so "2.718" with 2 decimals
// is 2.71 (cut, not rounded).
double GetItemNumber(int16_t item);
// The number with the item's decimals (2 when they are not set; nothing
// for an item without them) when useItemDecimals, else with 18.
void SetItemNumber(int16_t item, double value, bool useItemDecimals);
// The range and decimals stored, and value shown with those decimals.
void SetItemNumberRange(int16_t item, double value, double minimum, double maximum,
                        int16_t decimals);
