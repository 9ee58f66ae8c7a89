// A file's page set-up as a new file gets it, least form until the
// printing code lands: the print options and the page header with a
// device mode, stored under {2}{2} (docs/FILE_FORMAT.md). No printer is
// asked: the device mode is the blank one a file gets where no printer is
// set up, portrait and one copy.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "app/slots/slots.h"

constexpr size_t kPrintOptionsBytes = 24, kPageHeaderBytes = 26, kDeviceModeBytes = 124;

// The default print options, as stored (big-endian): records being
// browsed, as formatted, all scripts, pages 1 to 9999, one copy, scale
// 100, portrait, all pages, not to a file, collated.
std::array<uint8_t, kPrintOptionsBytes> DefaultPrintOptionsBytes();
// The default header (as stored, little-endian: no flags, the printable
// page 0, 0, 540, 720 points, links not updated) followed by the blank
// device mode.
std::array<uint8_t, kPageHeaderBytes + kDeviceModeBytes> DefaultPageDeviceBytes();
// Both written into the file's level {2}{2}, made when missing.
void StoreDefaultPageSetup(slots::Slot file);
