#include "app/support/memory_calls.h"

#include "toolbox/memory.h"

Handle NewHandle(uint32_t size) {
    Handle h = nullptr;
    return MemNewHandle(&h, size, 0) == 0 ? h : nullptr;
}

Handle NewHandleClear(uint32_t size) {
    Handle h = nullptr;
    return MemNewHandle(&h, size, 1) == 0 ? h : nullptr;
}

Ptr NewPtr(uint32_t size) {
    Ptr p = nullptr;
    return MemNewPtr(&p, size, 0) == 0 ? p : nullptr;
}

void DisposeHandle(Handle h) {
    if (h) MemDisposeHandle(h);
}
void DisposePtr(Ptr p) {
    if (p) MemDisposePtr(p);
}
void HLock(Handle h) {
    MemSetHandleLock(h, 1);
}
void HUnlock(Handle h) {
    MemSetHandleLock(h, 0);
}

uint32_t GetHandleSize(Handle h) {
    uint32_t size = 0;
    MemGetHandleSize(h, &size);
    return size;
}

void SetHandleSize(Handle h, uint32_t size) {
    MemSetHandleSize(h, size);
}
void BlockMove(const void* source, void* destination, int32_t count) {
    MemBlockMove(source, destination, count);
}
OSErr MemError() {
    return MemLastError();
}

bool NewOrDisposeHandle(Handle* h, uint32_t size) {
    if (size == 0) {
        DisposeHandle(*h);
        *h = nullptr;
        return true;
    }
    if (!*h) return (*h = NewHandle(size)) != nullptr;
    return int16_t(MemSetHandleSize(*h, size)) == 0;
}
