// Reading and writing an open file from and into several pieces of memory
// with one call: a file layer that keeps its blocks in separate buffers moves
// a run of neighbouring blocks without copying them through one buffer
// first. Win32's own scatter/gather calls need overlapped, unbuffered files
// and page-sized pieces, which the callers here have not.
#pragma once

#include <cstdint>

#include "win/types.h"

namespace plat {

struct FilePiece {
    void* bytes;
    DWORD size;
};

// As SetFilePointer to `offset` from the start followed by one ReadFile or
// WriteFile of the pieces laid end to end: the same checks, errors, fault
// controls (counted as one read or one write), power watch and file times,
// and the position left after the bytes moved. A read that meets the end of
// the file succeeds with what there was (*done tells how much). At most 1024
// pieces; done may be null.
WINBASEAPI BOOL ReadFilePieces(HANDLE file, int64_t offset, const FilePiece* pieces, int count,
                               DWORD* done);
WINBASEAPI BOOL WriteFilePieces(HANDLE file, int64_t offset, const FilePiece* pieces, int count,
                                DWORD* done);

}  // namespace plat
