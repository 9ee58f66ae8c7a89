// A drag's flavors: offering them to its data object in the clipboard
// blocks they travel in, rendering promised ones through the send
// procedure, and fetching them back with a cache of the last one.
#include <cstring>

#include "toolbox/scrap.h"
#include "ui/drag_internal.h"
#include "ui/scrap_internal.h"
#include "win/clipboard.h"
#include "win/memory.h"

namespace qxtools::drag {
namespace {

// The type's clipboard format and whether its blocks carry a 32-bit count.
struct Format {
    UINT format;
    bool prefixed;
};

Format FormatOf(FlavorType type) {
    Boolean prefixed = false;
    const UINT format = ML_MapMacToWinType(ScrapTypeOf(type), &prefixed);
    return {format, prefixed != 0};
}

// The formats whose data is an OLE object rather than bytes.
bool TakesOleObject(UINT format) {
    static constexpr const char* kNames[] = {"Embedded Object", "Embed Source", "FileName",
                                             "Link Source"};
    for (const char* name : kNames)
        if (RegisterClipboardFormatA(name) == format) return true;
    return false;
}

// Offers a block of `length` zero-filled bytes that `fill` writes.
template <class Fill>
OSErr OfferBlock(DragReference drag, UINT format, size_t length, Fill fill) {
    if (length > UINT32_MAX) return memFullErr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, length);
    auto* at = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (!at) {
        if (block) GlobalFree(block);
        return memFullErr;
    }
    fill(at);
    const int32_t taken = State().ole.SetData(drag->dataObject, format, at, uint32_t(length));
    GlobalUnlock(block);
    GlobalFree(block);
    if (!taken) return memFullErr;
    return noErr;
}

// The blocks are twice the data (zero-filled past what they use), as the
// receivers of earlier versions expect. A picture's trailer keeps its
// first two bytes; pictures it cannot name (below two bytes, or too long
// for the 16-bit offset) go as they are.
OSErr OfferFlavor(DragReference drag, Format f, const void* data, int32_t size) {
    if (size < 0) return paramErr;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const size_t n = size_t(size);
    if (bytes && f.prefixed)
        return OfferBlock(drag, f.format, 2 * n + 4, [&](uint8_t* at) {
            std::memcpy(at, &size, 4);
            if (n) std::memcpy(at + 4, bytes, n);
        });
    if (bytes && f.format == scrap::MacPictFormat() && scrap::TakesTrailer(n))
        return OfferBlock(drag, f.format, 2 * n + scrap::kTrailerBytes,
                          [&](uint8_t* at) { scrap::WriteMacPict(at, bytes, n); });
    if (!State().ole.SetData(drag->dataObject, f.format, bytes, uint32_t(n))) return memFullErr;
    return noErr;
}

// Brings the flavor into the cache: kDragFlavorMissing when the data object
// cannot give it, memFullErr when its block cannot be had.
OSErr FetchFlavor(DragReference drag, FlavorType type) {
    if (drag->cachedBlock && drag->cachedType != type) ReleaseCache(drag);
    if (drag->cachedBlock) return noErr;
    const Format f = FormatOf(type);
    if (!State().ole.QueryGetData(drag->dataObject, f.format)) return kDragFlavorMissing;
    HGLOBAL block = State().ole.GetData(drag->dataObject, f.format);
    if (!block) return memFullErr;
    // An empty block has no memory to lock: it holds no data.
    const size_t length = GlobalSize(block);
    auto* at = length ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (length && !at) {
        GlobalFree(block);
        return memFullErr;
    }
    const uint8_t* data = at;
    size_t size = length;
    if (!length) {
        size = 0;
    } else if (f.prefixed) {
        // The count may come from another program's block: never past it.
        size = scrap::PrefixedCount(at, length);
        data = at + (length < 4 ? length : 4);
    } else if (f.format == scrap::MacPictFormat()) {
        if (const auto end = scrap::MacPictTrailerAt(at, length)) {
            at[0] = at[*end + 4];
            at[1] = at[*end + 5];
            size = *end;
        }
    }
    drag->cachedBlock = block;
    drag->cachedData = data;
    drag->cachedSize = uint32_t(size);
    drag->cachedType = type;
    return noErr;
}

}  // namespace

void ReleaseCache(DragReference drag) {
    if (drag->cachedBlock) {
        if (drag->cachedData) GlobalUnlock(drag->cachedBlock);
        GlobalFree(drag->cachedBlock);
    }
    drag->cachedBlock = nullptr;
    drag->cachedData = nullptr;
    drag->cachedSize = 0;
    drag->cachedType = 0;
}

BOOL WINAPI RenderFlavor(UINT format, intptr_t reference) {
    auto* drag = reinterpret_cast<DragReference>(reference);
    if (!drag || !drag->sendProc) return FALSE;
    OSType scrapType = 0;
    Boolean prefixed = false;
    ML_MapWinToMacType(format, &scrapType, &prefixed);
    return drag->sendProc(FlavorTypeOf(scrapType), drag->sendRefCon, 1, drag) == noErr;
}

}  // namespace qxtools::drag

using namespace qxtools::drag;

QXTOOLS_API OSErr AddDragItemFlavor(DragReference drag, ItemReference, FlavorType type,
                                    const void* data, int32_t size, FlavorFlags) {
    if (!drag) return paramErr;
    const Format f = FormatOf(type);
    if (TakesOleObject(f.format)) {
        if (!data) return paramErr;
        if (!State().ole.SetOleData(drag->dataObject, data)) return memFullErr;
        return noErr;
    }
    return OfferFlavor(drag, f, data, size);
}

QXTOOLS_API OSErr SetDragItemFlavorData(DragReference drag, ItemReference, FlavorType type,
                                        const void* data, int32_t size, uint32_t) {
    if (!drag) return paramErr;
    const Format f = FormatOf(type);
    if (TakesOleObject(f.format)) return paramErr;
    return OfferFlavor(drag, f, data, size);
}

QXTOOLS_API OSErr GetFlavorFlags(DragReference drag, ItemReference, FlavorType type,
                                 FlavorFlags* flags) {
    if (!drag || !flags) return paramErr;
    *flags = 0;
    if (!State().ole.QueryGetData(drag->dataObject, FormatOf(type).format))
        return kDragFlavorMissing;
    return noErr;
}

QXTOOLS_API OSErr GetFlavorDataSize(DragReference drag, ItemReference, FlavorType type,
                                    int32_t* size) {
    if (!drag || !size) return paramErr;
    if (State().ole.IsOleFormat(FormatOf(type).format)) {
        *size = -1;
        return noErr;
    }
    const OSErr err = FetchFlavor(drag, type);
    *size = err == noErr ? int32_t(drag->cachedSize) : 0;
    return err;
}

QXTOOLS_API OSErr GetFlavorData(DragReference drag, ItemReference, FlavorType type, void* buffer,
                                int32_t* size, uint32_t) {
    if (!drag || !size || (*size > 0 && !buffer)) return paramErr;
    const OSErr err = FetchFlavor(drag, type);
    if (err != noErr) return err;
    const uint32_t wanted = *size > 0 ? uint32_t(*size) : 0;
    const uint32_t n = wanted < drag->cachedSize ? wanted : drag->cachedSize;
    if (n) std::memcpy(buffer, drag->cachedData, n);
    *size = int32_t(n);
    ReleaseCache(drag);
    return noErr;
}
