// The header region of a new database file, laid out as header_region.h
// tells.
#include "database/header_region.h"

#include <cstring>

#include "base/block_format.h"

namespace engine {
namespace {

constexpr char kFiller[] = "Quindoral Pro database file -- do not edit. ";
constexpr char kCopyright[] = "(c) Orlesk Corp.  All rights reserved.";
constexpr uint32_t kFillerSize = sizeof kFiller - 1;
static_assert(kFillerSize == 44);
static_assert(sizeof kCopyright - 1 == 38);

constexpr uint32_t kFillerStart = 24;
constexpr uint32_t kCopyrightAt = 986;
constexpr uint32_t kZeroWordAt = 1024;

}  // namespace

// Level 1, previous 0, next 2, first 1, used 5; the empty key with the
// 2-byte child 2; close.
const uint8_t kOldRootStub[kOldRootStubSize] = {0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01,
                                                0x00, 0x05, 0x00, 0x02, 0x00, 0x02, 0xC0};

// Level 0, previous 0, next 0, first 1, used 29; the version record (empty
// key, 14 bytes); open sub-level 02; key 8 with "Pro 3.0"; close; close.
// clang-format off
const uint8_t kOldLeafStub[kOldLeafStubSize] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x1D,                    // header
    0x00, 0x0E, 0x00, 'V', 'E', 'Z', 'E', '2', '0', '1', '6', 'A', 'U', 'G', '9', '5',  // version
    0xC1, 0x02,                                                                    // open 02
    0x48, 0x07, 'P', 'r', 'o', ' ', '3', '.', '0',                                 // key 8
    0xC0, 0xC0,                                                                    // close, close
};
// clang-format on

void BuildHeaderRegion(uint8_t* region) {
    for (uint32_t p = 0; p < kHeaderRegionSize; ++p)
        region[p] = p < kFillerStart ? kFiller[p] : kFiller[(p - kFillerStart) % kFillerSize];
    std::memcpy(region, kOldRootStub, kOldRootStubSize);
    std::memcpy(region + kOldLeafStubAt, kOldLeafStub, kOldLeafStubSize);
    std::memcpy(region + kCopyrightAt, kCopyright, sizeof kCopyright - 1);
    region[kZeroWordAt] = 0;
    region[kZeroWordAt + 1] = 0;
}

}  // namespace engine
