// Global and local memory blocks. Both families share one heap, as on Win32:
// a fixed block's handle is its data pointer; a moveable block's handle is a
// separate value that GlobalLock turns into the data pointer. Failures set the
// thread's last error (win/errors.h).
//
// Thread: any thread, as on Win32 (the layer's state behind these calls is
// guarded).
#pragma once

#include "win/types.h"

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_NOCOMPACT 0x0010u
#define GMEM_NODISCARD 0x0020u
#define GMEM_ZEROINIT 0x0040u
#define GMEM_MODIFY 0x0080u
#define GMEM_DISCARDABLE 0x0100u
#define GMEM_SHARE 0x2000u
#define GMEM_DDESHARE 0x2000u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// GlobalFlags results
#define GMEM_LOCKCOUNT 0x00FFu
#define GMEM_DISCARDED 0x4000u
#define GMEM_INVALID_HANDLE 0x8000u

#define LMEM_FIXED 0x0000u
#define LMEM_MOVEABLE 0x0002u
#define LMEM_NOCOMPACT 0x0010u
#define LMEM_NODISCARD 0x0020u
#define LMEM_ZEROINIT 0x0040u
#define LMEM_MODIFY 0x0080u
#define LMEM_DISCARDABLE 0x0F00u
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define NONZEROLHND LMEM_MOVEABLE
#define NONZEROLPTR LMEM_FIXED

// LocalFlags results
#define LMEM_LOCKCOUNT 0x00FFu
#define LMEM_DISCARDED 0x4000u
#define LMEM_INVALID_HANDLE 0x8000u

#ifndef ERROR_DISCARDED
#define ERROR_DISCARDED 157L
#endif
#ifndef ERROR_NOT_LOCKED
#define ERROR_NOT_LOCKED 158L
#endif

extern "C" {

// A block of dwBytes (0 is allowed: a moveable block then starts discarded).
// GMEM_ZEROINIT clears it. NULL with ERROR_NOT_ENOUGH_MEMORY when it cannot be
// had (sizes above 0x7FFFFFFF, or above what GlobalCompact reports, are never
// had).
WINBASEAPI HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes);

// Resizes a block, keeping its contents; GMEM_ZEROINIT clears what it grows
// by. The block moves only when allowed: an unlocked moveable block always
// may, a locked or fixed one only with GMEM_MOVEABLE; otherwise the resize
// happens in place or fails with ERROR_NOT_ENOUGH_MEMORY, leaving the block as
// it was. A fixed block that moves gets a new handle. dwBytes 0 with
// GMEM_MOVEABLE discards an unlocked moveable block (its handle stays valid).
// GMEM_MODIFY changes only GMEM_DISCARDABLE and keeps the size.
WINBASEAPI HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);

// Data pointer of the block; a moveable block's lock count goes up by one.
// NULL for a discarded block (ERROR_DISCARDED).
WINBASEAPI LPVOID WINAPI GlobalLock(HGLOBAL hMem);

// TRUE while a moveable block stays locked; FALSE with NO_ERROR when this
// unlocked it, FALSE with ERROR_NOT_LOCKED when it was not locked. A fixed
// block has no lock count: TRUE.
WINBASEAPI BOOL WINAPI GlobalUnlock(HGLOBAL hMem);

// The size asked for; 0 for a discarded block or a bad handle.
WINBASEAPI SIZE_T WINAPI GlobalSize(HGLOBAL hMem);

// NULL when freed; the handle itself, with ERROR_INVALID_HANDLE, when it
// names no block.
WINBASEAPI HGLOBAL WINAPI GlobalFree(HGLOBAL hMem);

// Lock count in the low byte, GMEM_DISCARDABLE, GMEM_DISCARDED;
// GMEM_INVALID_HANDLE for a bad handle.
WINBASEAPI UINT WINAPI GlobalFlags(HGLOBAL hMem);

// The handle of the block whose data pointer this is (a fixed block's own
// pointer); NULL with ERROR_INVALID_HANDLE otherwise.
WINBASEAPI HGLOBAL WINAPI GlobalHandle(LPCVOID pMem);

// The same for the local family (LMEM_ flags).
WINBASEAPI HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes);
WINBASEAPI HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags);
WINBASEAPI LPVOID WINAPI LocalLock(HLOCAL hMem);
WINBASEAPI BOOL WINAPI LocalUnlock(HLOCAL hMem);
WINBASEAPI SIZE_T WINAPI LocalSize(HLOCAL hMem);
WINBASEAPI HLOCAL WINAPI LocalFree(HLOCAL hMem);
WINBASEAPI UINT WINAPI LocalFlags(HLOCAL hMem);
WINBASEAPI HLOCAL WINAPI LocalHandle(LPCVOID pMem);

// The largest block that could be had now, in bytes. Nothing is moved or
// discarded to make room (dwMinFree is not used): memory here is the host's,
// and the figure is the one the host set (plat::SetLargestFreeBlock),
// 0x7FFFFFFF unless set; GlobalAlloc refuses larger blocks.
WINBASEAPI SIZE_T WINAPI GlobalCompact(DWORD dwMinFree);

}  // extern "C"

#define GlobalDiscard(h) GlobalReAlloc((h), 0, GMEM_MOVEABLE)
#define LocalDiscard(h) LocalReAlloc((h), 0, LMEM_MOVEABLE)
