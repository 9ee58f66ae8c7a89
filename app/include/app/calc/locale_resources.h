// Locale-dependent choices among resources, and the beep that refuses an
// operation while the program is busy.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

// The base id plus the offset the resource library's "CTRY" 1 gives for the
// system's region code (its 4-byte entries, a region code and a signed
// offset, 16-bit little-endian each, searched from the last); the base id
// alone when the region is not listed or the resource is missing.
int16_t CountryResourceId(int16_t baseId);
// The same for a given region code.
int16_t CountryResourceIdFor(int16_t region, int16_t baseId);

// While the program is busy: beeps and answers true.
bool BeepIfBusy();
