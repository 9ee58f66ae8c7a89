/*
 * Gives the fuzz targets bounded reads of their input, handles made from its bytes, a check that
 * aborts, and the setup that must run before a target allocates handles.
 */
#include "fuzz_machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/support/memory_calls.h"
#include "plat/control.h"
#include "toolbox/memory.h"

std::span<const uint8_t> FuzzReader::Bytes(size_t n) {
    const size_t at = std::min(at_, size_);
    // Comparing with the bytes left, instead of adding n to the position, keeps a huge n from
    // overflowing.
    n = std::min(n, size_ - at);
    at_ += n;
    return {data_ + at, n};
}

Handle HandleOfBytes(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return nullptr;
    Handle h = NewHandle(uint32_t(bytes.size()));
    if (h) std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

void PutWord(FuzzInput& in, uint16_t v) {
    in.push_back(uint8_t(v));
    in.push_back(uint8_t(v >> 8));
}

void FuzzCheck(bool condition, const char* target, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}

void StartFuzzMemory() {
    plat::ResetForTest(MakeFuzzRoot());
    WriteSeedsIfAsked();
    if (MemInitZone() != noErr) std::abort();
}
