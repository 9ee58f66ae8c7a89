// The toolbox's shared types, in the Macintosh manner the rest of the system
// is written against.
#pragma once

#include <cstdint>

#define QXTOOLS_API extern "C" __attribute__((visibility("default")))

typedef char* Ptr;
typedef Ptr* Handle;    // *h is the block's data (see toolbox/memory.h)
typedef int16_t OSErr;  // 0 no error, negative Macintosh codes
typedef unsigned char Boolean;
typedef int32_t Fixed;    // 16.16 signed fixed point
typedef uint32_t OSType;  // four-character code
typedef OSType ResType;

// Length-prefixed strings: a length byte and up to 255 bytes of text in the
// Macintosh character set.
typedef unsigned char Str255[256];
typedef unsigned char Str63[64];
typedef unsigned char Str31[32];
typedef unsigned char* StringPtr;
typedef const unsigned char* ConstStr255Param;
typedef StringPtr* StringHandle;

// Four signed 16-bit fields, left, top, right, bottom (the Windows order).
struct Rect {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};

// 32 bits: horizontal coordinate in the low 16 bits, vertical in the high 16.
typedef int32_t Point;

enum : OSErr {
    noErr = 0,
    paramErr = -50,
    eofErr = -39,
    memFullErr = -108,
    nilHandleErr = -109,
    memWZErr = -111,
    dskFulErr = -34,
    nsvErr = -35,
    bdNamErr = -37,
    tmfoErr = -42,
    fnfErr = -43,
    wPrErr = -44,
    fLckdErr = -45,
    vLckdErr = -46,
    permErr = -54,
    dirNFErr = -120,
};
