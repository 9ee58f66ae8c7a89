// An open multimedia I/O stream (internal to the platform layer): a file or
// a memory block read and written at a position, with the chunks descended
// into.
#pragma once

#include <cstdint>
#include <vector>

#include "win/mmsystem.h"

namespace plat::winmm {

class MmioStream {
  public:
    static MmioStream* OpenFile(LPCSTR path, DWORD flags, UINT* error);
    // Over `buffer` (not owned, a fixed size) or, when null, a block of its own
    // of `size` bytes that grows by `growBy` (0: never).
    static MmioStream* OpenMemory(char* buffer, LONG size, DWORD growBy);
    ~MmioStream();

    LONG Position() const { return pos_; }
    LONG Size() const;
    bool Seek(LONG to);
    // Bytes read at the position (up to the end of the innermost chunk
    // descended into when inside it), or -1.
    LONG Read(char* out, LONG count);
    // Bytes written at the position, or -1 (nothing written).
    LONG Write(const char* bytes, LONG count);
    bool Flush();

    // Chunks descended into, innermost last: their data's end.
    std::vector<uint64_t> chunkEnds;

  private:
    MmioStream() = default;
    LONG ReadAt(LONG at, char* out, LONG count);

    HANDLE file_ = nullptr;
    char* memory_ = nullptr;
    std::vector<char> own_;
    LONG memorySize_ = 0;
    DWORD growBy_ = 0;
    bool owned_ = false;
    LONG pos_ = 0;
};

// The stream of a handle, or null.
MmioStream* FindMmio(HMMIO h);

}  // namespace plat::winmm
