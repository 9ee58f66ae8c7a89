// Copies between handles, pointers and Windows global memory, over the
// memory manager.
#include "toolbox/handle_copies.h"

#include <cstring>

#include "toolbox/memory.h"
#include "win/memory.h"

namespace {

OSErr Result(int32_t memoryResult) {
    return static_cast<OSErr>(memoryResult);
}

// A new handle holding size bytes of source (source may be null for 0).
OSErr NewHandleFrom(const void* source, uint32_t size, Handle* out) {
    OSErr err = Result(MemNewHandle(out, size, 0));
    if (err == noErr && size) std::memcpy(**out, source, size);
    return err;
}

// Appends size bytes at source to destination. source is read after the
// resize, so it must not point into destination's own block.
OSErr Append(Handle destination, const void* source, uint32_t size) {
    uint32_t old = 0;
    OSErr err = Result(MemGetHandleSize(destination, &old));
    if (err != noErr) return err;
    if (size > kMaxHandleSize - old) return memFullErr;
    err = Result(MemSetHandleSize(destination, old + size));
    if (err == noErr && size) std::memcpy(*destination + old, source, size);
    return err;
}

}  // namespace

QXTOOLS_API OSErr HandToHand(Handle* handle) {
    Handle source = *handle;
    *handle = nullptr;
    if (!source) return nilHandleErr;
    uint32_t size = 0;
    OSErr err = Result(MemGetHandleSize(source, &size));
    if (err != noErr) return err;
    Handle copy = nullptr;
    err = Result(MemNewHandle(&copy, size, 0));
    if (err != noErr) return err;
    if (size) std::memcpy(*copy, *source, size);  // after the allocation: source may have moved
    *handle = copy;
    return noErr;
}

QXTOOLS_API OSErr PtrToHand(const void* source, Handle* destination, int32_t size) {
    *destination = nullptr;
    if (!source) return nilHandleErr;
    if (size < 0) return memFullErr;
    return NewHandleFrom(source, static_cast<uint32_t>(size), destination);
}

QXTOOLS_API OSErr PtrToXHand(const void* source, Handle destination, int32_t size) {
    if (!destination) return memWZErr;
    if (!source) return nilHandleErr;
    if (size < 0) return memFullErr;
    OSErr err = Result(MemSetHandleSize(destination, static_cast<uint32_t>(size)));
    if (err == noErr && size) std::memcpy(*destination, source, static_cast<size_t>(size));
    return err;
}

QXTOOLS_API OSErr HandAndHand(Handle source, Handle destination) {
    if (!source || !destination) return nilHandleErr;
    uint32_t size = 0;
    OSErr err = Result(MemGetHandleSize(source, &size));
    if (err != noErr) return err;
    uint32_t old = 0;
    err = Result(MemGetHandleSize(destination, &old));
    if (err != noErr) return err;
    if (size > kMaxHandleSize - old) return memFullErr;
    err = Result(MemSetHandleSize(destination, old + size));
    // *source is read after the resize: it may be the destination itself.
    if (err == noErr && size) std::memcpy(*destination + old, *source, size);
    return err;
}

QXTOOLS_API OSErr PtrAndHand(const void* source, Handle destination, int32_t size) {
    if (!source || !destination) return nilHandleErr;
    if (size < 0) return memFullErr;
    return Append(destination, source, static_cast<uint32_t>(size));
}

QXTOOLS_API OSErr PtrToHGlobal(const void* source, HGLOBAL* destination, int32_t size) {
    *destination = nullptr;
    if (!source) return nilHandleErr;
    if (size < 0) return memFullErr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(size));
    if (!block) return memFullErr;
    if (size > 0) {  // a moveable block of 0 bytes has no data to lock
        void* data = GlobalLock(block);
        if (!data) {
            GlobalFree(block);
            return memFullErr;
        }
        std::memcpy(data, source, static_cast<size_t>(size));
        GlobalUnlock(block);
    }
    *destination = block;
    return noErr;
}

QXTOOLS_API OSErr HGlobalToHand(HGLOBAL source, Handle* destination) {
    *destination = nullptr;
    if (!source) return nilHandleErr;
    const SIZE_T size = GlobalSize(source);
    if (size > kMaxHandleSize) return memFullErr;
    if (size == 0) return NewHandleFrom(nullptr, 0, destination);
    const void* data = GlobalLock(source);
    if (!data) return nilHandleErr;
    OSErr err = NewHandleFrom(data, static_cast<uint32_t>(size), destination);
    GlobalUnlock(source);
    return err;
}
