// What the JPEG calls hand to libjpeg: the error manager (errors jump back
// to the caller's recovery point, warnings are counted), the source over a
// locked handle's bytes and the destination that grows a handle, and the
// working memory limit.
//
// The recovery point is a setjmp in the function that calls the library;
// that function keeps every object with a destructor outside its own frame,
// since a longjmp passes over destructors.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// libjpeg's headers need size_t and FILE declared before them.
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "toolbox/types.h"

namespace graphics {

// The library's error record with the recovery point right after it: the
// error routines reach the jump buffer from the record the library holds.
struct JpegErrors {
    jpeg_error_mgr manager;
    jmp_buf recovery;
};

// Fills the record with this library's routines (no message table, trace
// level 0) and answers the manager to place in the coder's err field.
jpeg_error_mgr* InitJpegErrors(JpegErrors& errors);

// The last formatted message ("JPEG error #" and the library's message
// code), length-prefixed; process-wide.
ConstStr255Param JpegLastMessage();

// Working memory the library may hold for one coder: large enough that
// progressive images and two-pass quantization decode in memory (the
// library has no backing store), small enough that a hostile header
// cannot allocate without bound.
void LimitJpegMemory(j_common_ptr coder);

// The source: `size` bytes that stay valid until the decompressor is
// destroyed. Reading past them gives the library's premature-end warning
// and a fake end-of-image marker.
void UseJpegMemorySource(j_decompress_ptr coder, const uint8_t* bytes, size_t size);

// The destination: `out` (an empty handle) grows by 1024 bytes at a time;
// a handle that cannot grow raises JERR_FILE_WRITE.
void UseJpegHandleDestination(j_compress_ptr coder, Handle out);

}  // namespace graphics
