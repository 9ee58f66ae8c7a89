/*
 * Turns a container's value, a list of typed items, into the forms that Windows and the clipboard
 * use, and builds such lists from those forms. The builders append to the caller's list handles
 * that the list then owns, while the renderers only read a list and return a new handle or bitmap
 * that the caller must free. The stored-value functions near the end load a value by name, pass
 * its list to a renderer and report the handle with its size. Between them, the byte-layout
 * functions check an item's length before they read its fields.
 */
#include "app/docwindow/container_kinds.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "app/files/document_record.h"
#include "app/records/named_objects.h"
#include "app/support/memory_calls.h"
#include "app/support/owned_handle.h"
#include "app/support/scrap_calls.h"
#include "app/support/sound_calls.h"
#include "toolbox/image_pictures.h"
#include "win/memory.h"

namespace {

// Copies the bytes because an item's fields may lie at odd addresses. The value is read in the
// machine's own byte order, unlike Big16.
int16_t Get16(const uint8_t* p) {
    int16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
int32_t Get32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
// The high byte comes first and the result is signed: 01 02 gives 258, and FF FE gives -2.
int16_t Big16(const uint8_t* p) {
    return int16_t(uint16_t(p[0] << 8 | p[1]));
}
// Keeps only the low 16 bits of the value, so -2 is written as FF FE and reads back through Big16
// as -2.
void PutBig16(uint8_t* p, int32_t v) {
    p[0] = uint8_t(uint32_t(v) >> 8);
    p[1] = uint8_t(v);
}

// Mapping modes a metafile picture may name (MM_TEXT .. MM_ANISOTROPIC).
constexpr int32_t kFirstMapMode = 1, kLastMapMode = 8;

// An empty span still gives a handle, of length zero; null means that the memory could not be had.
Handle HandleOf(std::span<const uint8_t> bytes) {
    Handle h = NewHandle(uint32_t(bytes.size()));
    if (h && !bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// Appends a handle the list then owns; the handle is freed when the list
// is full.
OSErr Append(FlavorList* list, ContainerKind kind, Handle h) {
    // A null handle counts as a failed allocation, so callers can pass the result of HandleOf
    // straight in.
    if (!h) return kKindMemory;
    if (!AddScrapFlavor(list, kind.list(), reinterpret_cast<uint64_t>(h), kFlavorHandle)) {
        DisposeHandle(h);
        return kKindMemory;
    }
    return noErr;
}

// The list as it was before a builder began: items appended since are
// taken off and freed.
class ListMark {
  public:
    explicit ListMark(FlavorList* list) : list_(list), count_(list->count) {}
    // Runs on every early return of a builder. If the list held 2 items and a builder added a
    // third before failing, the third is freed and the count goes back to 2.
    ~ListMark() {
        if (kept_) return;
        for (uint16_t i = count_; i < list_->count; ++i) {
            // The kind recorded beside the item decides how it is freed, since toolbox handles and
            // global memory blocks come from different allocators.
            if (list_->kinds[i] == kFlavorHandle)
                DisposeHandle(reinterpret_cast<Handle>(list_->items[i].data));
            else
                GlobalFree(reinterpret_cast<HGLOBAL>(list_->items[i].data));
            list_->items[i] = {};
        }
        list_->count = count_;
    }
    // A copy would free the same items a second time when it went out of scope.
    ListMark(const ListMark&) = delete;
    ListMark& operator=(const ListMark&) = delete;
    // Hands the result back unchanged so that a builder can end with it. An error leaves the mark
    // unkept, and the destructor then takes the new items off.
    OSErr Keep(OSErr result) {
        kept_ = result == noErr;
        return result;
    }

  private:
    FlavorList* list_;
    uint16_t count_;
    bool kept_ = false;
};

// Gives a view of the first item of this kind that has data, not a copy: it holds only while the
// list keeps the item and its memory stays put. A missing item and a zero-length one both come
// back as an empty span.
std::span<const uint8_t> ItemBytes(const FlavorList& value, ContainerKind kind) {
    for (uint16_t i = 0; i < value.count && i < kMaxFlavors; ++i) {
        if (value.items[i].type != kind.list() || value.items[i].data == 0) continue;
        const uint32_t size = FlavorDataSize(value.items[i].data, value.kinds[i]);
        if (value.kinds[i] == kFlavorHandle) {
            Handle h = reinterpret_cast<Handle>(value.items[i].data);
            return {reinterpret_cast<const uint8_t*>(*h), size};
        }
        // A global block stays locked while the list owns it; its address
        // does not move.
        auto* at =
            static_cast<const uint8_t*>(GlobalLock(reinterpret_cast<HGLOBAL>(value.items[i].data)));
        GlobalUnlock(reinterpret_cast<HGLOBAL>(value.items[i].data));
        return {at, size};
    }
    return {};
}

// A decoded JPEG or GIF item as a new PICT; null when it does not decode.
Handle DecodedPicture(const FlavorList& value) {
    // JPEG goes first and its answer is final: once its bytes are copied, a JPEG that fails to
    // decode gives null and a GIF beside it is not tried.
    if (auto jpeg = ItemBytes(value, kinds::kJpeg); !jpeg.empty()) {
        OwnedHandle raw(HandleOf(jpeg));
        if (raw.get()) return JPEGtoPICT(raw.get(), nullptr, nullptr);
    }
    if (auto gif = ItemBytes(value, kinds::kGif); !gif.empty()) {
        OwnedHandle raw(HandleOf(gif));
        if (raw.get()) return GIFtoPICT(raw.get());
    }
    return nullptr;
}

// A metafile made from a stored "META" item; null when it cannot be.
HMETAFILE MetafileOfFlat(std::span<const uint8_t> item, MetafileFields* fields) {
    // The parser accepts an item only if data follows the header, so the subtraction below cannot
    // wrap. Windows copies the bits, so the metafile outlives the item, and the caller must delete
    // it.
    size_t header = 0;
    if (!ParseFlatMetaHeader(item, fields, &header)) return nullptr;
    return SetMetaFileBitsEx(UINT(item.size() - header), item.data() + header);
}

// Common ending of the stored-value functions. The handle passes to the caller, the size may be
// left out by passing null, and a null handle reports size 0 and false.
bool Answer(Handle h, Handle* out, int32_t* size) {
    *out = h;
    if (size) *size = h ? int32_t(GetHandleSize(h)) : 0;
    return h != nullptr;
}

}  // namespace

bool ReadContainerValue(DocumentRecord* owner, uint8_t objectKind, const uint8_t* name,
                        FlavorList* value) {
    // On true the caller owns the loaded data and must dispose of the list; on each false return
    // the list is left cleared.
    ClearFlavorList(value);
    if (!owner || !name || name[0] == 0) return false;
    // The entry names the kinds with their stored lengths; the load puts
    // a handle (or nothing) in place of each length.
    if (!ReadObjectEntry(owner, objectKind, name, value)) {
        // The items may hold stored lengths here rather than handles, so the list is only cleared;
        // disposing of it would treat those lengths as handles.
        ClearFlavorList(value);
        return false;
    }
    if (LoadObjectData(owner, objectKind, name, value)) return true;
    // Some lengths may already have been replaced by handles, so this failure disposes of the list
    // before clearing it.
    DisposeFlavorList(value);
    ClearFlavorList(value);
    return false;
}

// The option is a negative one, so a clear bit means yes, and so does having no document at all.
bool StoresCompatibleGraphics(const DocumentRecord* w) {
    return !w || (w->documentOptions & kNoCompatibleGraphics) == 0;
}

// ---- Byte layouts ---------------------------------------------------------------------------

bool ParseFlatMetaHeader(std::span<const uint8_t> item, MetafileFields* fields,
                         size_t* headerLength) {
    if (item.size() < kOldFlatMetaHeaderBytes) return false;
    MetafileFields f;
    size_t length = 0;
    // The two bytes at offset 10 tell the layouts apart. With the marker there, three 32-bit
    // fields follow from offset 12; without it, three 16-bit fields start at offset 12 and are
    // widened.
    if (uint16_t(Get16(item.data() + 10)) == kFlatMetaMarker) {
        if (item.size() < kFlatMetaHeaderBytes) return false;
        f = {Get32(item.data() + 12), Get32(item.data() + 16), Get32(item.data() + 20)};
        length = kFlatMetaHeaderBytes;
    } else {
        f = {Get16(item.data() + 12), Get16(item.data() + 14), Get16(item.data() + 16)};
        length = kOldFlatMetaHeaderBytes;
    }
    // A header with nothing after it is refused, as are map modes such as 0 or 9. The outputs are
    // written only after this test, so a failed parse leaves the caller's variables alone.
    if (item.size() <= length || f.mapMode < kFirstMapMode || f.mapMode > kLastMapMode)
        return false;
    *fields = f;
    *headerLength = length;
    return true;
}

void WritePictureReference(const PictureReference& r, uint8_t out[kPictureReferenceBytes]) {
    // Clears the whole record first, so that the bytes after the source byte are stored as zeros
    // and not as stack contents.
    std::memset(out, 0, kPictureReferenceBytes);
    PutBig16(out, r.frame.top);
    PutBig16(out + 2, r.frame.left);
    PutBig16(out + 4, r.frame.bottom);
    PutBig16(out + 6, r.frame.right);
    out[8] = r.source;
}

std::optional<PictureReference> ReadPictureReference(std::span<const uint8_t> item) {
    // The length must match exactly; a longer item is refused as well as a shorter one.
    if (item.size() != kPictureReferenceBytes) return std::nullopt;
    PictureReference r;
    // The record stores top, left, bottom, right, but Rect is built as left, top, right, bottom,
    // which is why the offsets run 2, 0, 6, 4.
    r.frame = Rect{Big16(item.data() + 2), Big16(item.data()), Big16(item.data() + 6),
                   Big16(item.data() + 4)};
    r.source = item[8];
    return r;
}

void WriteOleRef(const OleRefRecord& r, uint8_t out[kOleRefBytes]) {
    // The record opens with its own length, which ReadOleRef compares with the item's size before
    // it trusts the rest. The aspect follows with its high byte first, so 4 is stored as 00 00 00
    // 04.
    PutBig16(out, int32_t(kOleRefBytes));
    out[2] = uint8_t(r.aspect >> 24);
    out[3] = uint8_t(r.aspect >> 16);
    out[4] = uint8_t(r.aspect >> 8);
    out[5] = uint8_t(r.aspect);
    out[6] = r.isLink;
    out[7] = r.updatable;
}

std::optional<OleRefRecord> ReadOleRef(std::span<const uint8_t> item) {
    if (item.size() != kOleRefBytes || Big16(item.data()) != int16_t(kOleRefBytes))
        return std::nullopt;
    OleRefRecord r;
    r.aspect = uint32_t(item[2]) << 24 | uint32_t(item[3]) << 16 | uint32_t(item[4]) << 8 | item[5];
    // Only the content aspect (1) and the icon aspect (4) are accepted; any other value rejects
    // the whole record.
    if (r.aspect != 1 && r.aspect != 4) return std::nullopt;
    r.isLink = item[6];
    r.updatable = item[7];
    return r;
}

std::optional<Rect> PictFrame(std::span<const uint8_t> item) {
    // The frame takes bytes 2 to 9, after the picture's two-byte size field, so ten bytes are the
    // least that can be read.
    if (item.size() < 10) return std::nullopt;
    Rect r{Big16(item.data() + 4), Big16(item.data() + 2), Big16(item.data() + 8),
           Big16(item.data() + 6)};
    // A frame turned inside out shrinks to nothing instead of giving a negative size: top 50 with
    // bottom 20 becomes bottom 50, height 0.
    r.bottom = std::max(r.bottom, r.top);
    r.right = std::max(r.right, r.left);
    return r;
}

bool StyleScrapFits(std::span<const uint8_t> item) {
    constexpr size_t kRunBytes = 20;
    if (item.size() < 2) return false;
    const int16_t runs = Get16(item.data());
    // A two-byte count is followed by 20 bytes a run, so 3 runs need at least 62 bytes; extra
    // bytes are allowed. The sign is tested first because a negative count would become huge as a
    // size_t.
    return runs >= 0 && 2 + size_t(runs) * kRunBytes <= item.size();
}

bool StyleModeFits(std::span<const uint8_t> item) {
    return item.size() == 2;
}

// ---- Builders -----------------------------------------------------------------------------

OSErr AddBitmapFlavours(HBITMAP bitmap, HPALETTE palette, FlavorList* list) {
    OwnedHandle pict(NewHandle(0));
    // An empty picture counts as a failure even when the conversion reports none. The bitmap and
    // palette stay the caller's.
    if (!pict.get() || !bitmap || BitmapToPict(bitmap, palette, pict.get()) != noErr ||
        GetHandleSize(pict.get()) == 0)
        return kKindMemory;
    // Releasing the handle passes it to Append, which either gives it to the list or frees it, so
    // it must not be used here afterwards.
    return Append(list, kinds::kPict, pict.release());
}

OSErr AddMetafileFlavours(const METAFILEPICT* picture, FlavorList* list, bool noPict) {
    if (!picture || !picture->hMF) return kKindMemory;
    // Makes the two items all or nothing: if the PICT cannot be made, the META item already
    // appended comes off again.
    ListMark mark(list);
    OwnedHandle flat(NewHandle(0));
    if (!flat.get() || MetaToFlatMeta(picture, flat.get()) != noErr) return kKindMemory;
    if (const OSErr e = Append(list, kinds::kMeta, flat.release())) return e;
    if (!noPict) {
        OwnedHandle pict(NewHandle(0));
        if (!pict.get() || MetaToPict(picture, pict.get()) != noErr ||
            GetHandleSize(pict.get()) == 0)
            return kKindMemory;
        if (const OSErr e = Append(list, kinds::kPict, pict.release())) return e;
    }
    return mark.Keep(noErr);
}

OSErr AddWaveFlavours(const void* wave, int32_t size, FlavorList* list) {
    OwnedHandle sound(NewHandle(0));
    if (!sound.get() || !wave || size <= 0) return kKindMemory;
    if (WaveToSnd(wave, size, sound.get()) != noErr) return kKindMemory;
    return Append(list, kinds::kSound, sound.release());
}

OSErr AddScrapBitmapFlavours(FlavorList* list) {
    OwnedHandle pair(NewHandle(0));
    if (!pair.get()) return kKindMemory;
    int32_t offset = 0;
    const int32_t size = GetScrap(pair.get(), kinds::kBitmap.scrap(), &offset);
    // A negative size is an error code. A missing kind is passed on as such, and other errors are
    // reported as lack of memory.
    if (size < 0) return size == kKindMissing ? kKindMissing : kKindMemory;
    // The scrap holds two Windows handles, the bitmap and then its palette, not the picture's own
    // bytes. A shorter block cannot hold both and counts as missing.
    if (size_t(size) < 2 * sizeof(HANDLE)) return kKindMissing;
    HANDLE handles[2];
    std::memcpy(handles, *pair.get(), sizeof handles);
    return AddBitmapFlavours(static_cast<HBITMAP>(handles[0]), static_cast<HPALETTE>(handles[1]),
                             list);
}

OSErr AddScrapMetafileFlavours(FlavorList* list, bool noPict) {
    OwnedHandle block(NewHandle(0));
    if (!block.get()) return kKindMemory;
    int32_t offset = 0;
    const int32_t size = GetScrap(block.get(), kinds::kMeta.scrap(), &offset);
    if (size < 0) return size == kKindMissing ? kKindMissing : kKindMemory;
    if (size_t(size) < sizeof(METAFILEPICT)) return kKindMissing;
    METAFILEPICT picture;
    // Only the record is copied; its metafile handle is still the one on the scrap, so it is not
    // deleted here.
    std::memcpy(&picture, *block.get(), sizeof picture);
    return AddMetafileFlavours(&picture, list, noPict);
}

OSErr AddScrapWaveFlavours(FlavorList* list) {
    OwnedHandle wave(NewHandle(0));
    if (!wave.get()) return kKindMemory;
    int32_t offset = 0;
    const int32_t size = GetScrap(wave.get(), kinds::kWave.scrap(), &offset);
    if (size < 0) return size == kKindMissing ? kKindMissing : kKindMemory;
    // An empty wave gets this far with size 0 and is turned down by AddWaveFlavours.
    return AddWaveFlavours(*wave.get(), size, list);
}

OSErr AddOleObjectFlavours(const OleObjectSource& object, FlavorList* list, bool noPict) {
    ListMark mark(list);
    // Starting from an error means that, without a reference, the embedded item and the picture
    // are both skipped and only the persistent data can be appended.
    OSErr result = kKindMemory;
    if (object.reference) {
        uint8_t stored[kOleRefBytes];
        WriteOleRef(*object.reference, stored);
        result = Append(list, kinds::kOleRef, HandleOf(stored));
    }
    if (result == noErr) result = Append(list, kinds::kEmbedded, HandleOf(object.storage));
    // Tried even after an earlier failure, because an object without a reference keeps this item.
    // The first error still stands as the result.
    if (!object.persist.empty()) {
        const OSErr e = Append(list, kinds::kOlePersist, HandleOf(object.persist));
        if (result == noErr) result = e;
    }
    if (result == noErr)
        result = object.picture ? AddMetafileFlavours(object.picture, list, noPict) : kKindMemory;
    // An object without a reference value keeps what it gave (its
    // persistent data) and reports the failure.
    if (!object.reference) {
        (void)mark.Keep(noErr);
        return kKindMemory;
    }
    // With a reference the items stand or fall together, so a missing picture also takes off the
    // reference, the embedded data and the persistent data.
    return mark.Keep(result);
}

OSErr AddClipboardOleFlavoursFrom(const ClipboardOleObject& object, ContainerKind kind,
                                  FlavorList* list, bool iconPicture, bool noPict) {
    OleRefRecord reference;
    // An aspect other than 4 is stored as 1, since ReadOleRef refuses anything but those two.
    reference.aspect = object.descriptorAspect == 4 ? 4 : 1;
    // Asking for a link source, or being offered link data, makes the result a link whatever the
    // object itself is. Otherwise it follows the object, and one that is not a link is never
    // marked updatable.
    if (kind.list() == kinds::kLinkSource.list() || object.linkDataOffered) {
        reference.isLink = 1;
        reference.updatable = object.canUpdateLink;
    } else {
        reference.isLink = object.objectIsLink;
        reference.updatable = object.objectIsLink && object.canUpdateLink;
    }
    // Comes after the descriptor's aspect is taken so that a request for an icon overrides it.
    if (iconPicture) reference.aspect = 4;
    OleObjectSource source = object.source;
    source.reference = reference;
    return AddOleObjectFlavours(source, list, noPict);
}

OSErr AddClipboardOleFlavours(DocumentRecord*, ContainerKind, FlavorList*, Handle, bool) {
    // The OLE library makes no object from the clipboard yet.
    return kKindMissing;
}

// ---- Renderers ----------------------------------------------------------------------------

Handle RenderAsPicture(const FlavorList& value) {
    // The stored PICT is copied, so the caller can free the result without touching the list.
    if (auto pict = ItemBytes(value, kinds::kPict); !pict.empty()) return HandleOf(pict);
    // A referenced file is read through the picture import; until it is
    // built a reference gives no picture here.
    return DecodedPicture(value);
}

Handle RenderAsMetafile(const FlavorList& value) {
    METAFILEPICT picture{};
    if (auto flat = ItemBytes(value, kinds::kMeta); !flat.empty()) {
        MetafileFields f;
        HMETAFILE mf = MetafileOfFlat(flat, &f);
        // A META item that cannot be read ends the attempt; the value's picture is not tried in
        // its place.
        if (!mf) return nullptr;
        picture = {LONG(f.mapMode), LONG(f.xExt), LONG(f.yExt), mf};
    } else {
        OwnedHandle pict(RenderAsPicture(value));
        if (!pict.get()) return nullptr;
        HGLOBAL block = nullptr;
        if (PictToMeta(pict.get(), &block) != noErr || !block) return nullptr;
        // The record is copied out before its block is freed. The metafile it names is a separate
        // object and lives on.
        std::memcpy(&picture, GlobalLock(block), sizeof picture);
        GlobalUnlock(block);
        GlobalFree(block);
    }
    // The handle holds only the METAFILEPICT record, so its owner must delete the metafile named
    // in it as well as the handle.
    Handle out = NewHandle(sizeof picture);
    if (!out) {
        DeleteMetaFile(picture.hMF);
        return nullptr;
    }
    std::memcpy(*out, &picture, sizeof picture);
    return out;
}

HBITMAP RenderAsBitmap(const FlavorList& value) {
    HBITMAP bitmap = nullptr;
    if (auto flat = ItemBytes(value, kinds::kMeta); !flat.empty()) {
        MetafileFields f;
        HMETAFILE mf = MetafileOfFlat(flat, &f);
        if (!mf) return nullptr;
        const METAFILEPICT picture{LONG(f.mapMode), LONG(f.xExt), LONG(f.yExt), mf};
        // Clears whatever a failed conversion may have left, so that null is the single sign of
        // failure.
        if (MetaToBitmap(&picture, &bitmap) != noErr) bitmap = nullptr;
        DeleteMetaFile(mf);
        return bitmap;
    }
    OwnedHandle pict(RenderAsPicture(value));
    if (!pict.get() || PictToBitmap(pict.get(), &bitmap) != noErr) return nullptr;
    return bitmap;
}

Handle RenderAsWave(const FlavorList& value) {
    auto sound = ItemBytes(value, kinds::kSound);
    if (sound.empty()) return nullptr;
    OwnedHandle snd(HandleOf(sound));
    HGLOBAL wave = nullptr;
    if (!snd.get() || SndToWave(snd.get(), 0, &wave) != noErr || !wave) return nullptr;
    // This is the size of the block as allocated, which Windows may round up, so the handle can be
    // slightly longer than the sound data.
    const size_t size = GlobalSize(wave);
    Handle out = NewHandle(uint32_t(size));
    if (out) std::memcpy(*out, GlobalLock(wave), size);
    GlobalUnlock(wave);
    GlobalFree(wave);
    return out;
}

bool ContainerAsPicture(DocumentRecord* owner, uint8_t objectKind, const uint8_t* name, Handle* out,
                        int32_t* size) {
    StoredValue v(owner, objectKind, name);
    return Answer(v.loaded() ? RenderAsPicture(v.list()) : nullptr, out, size);
}

bool ContainerAsMetafile(DocumentRecord* owner, uint8_t objectKind, const uint8_t* name,
                         Handle* out, int32_t* size) {
    StoredValue v(owner, objectKind, name);
    // The reported size is that of the METAFILEPICT record, not of the drawing it refers to.
    return Answer(v.loaded() ? RenderAsMetafile(v.list()) : nullptr, out, size);
}

bool ContainerAsBitmap(DocumentRecord* owner, uint8_t objectKind, const uint8_t* name, Handle* out,
                       int32_t* size) {
    StoredValue v(owner, objectKind, name);
    HBITMAP bitmap = v.loaded() ? RenderAsBitmap(v.list()) : nullptr;
    Handle h = nullptr;
    if (bitmap) {
        BITMAP info{};
        GetObjectA(bitmap, sizeof info, &info);
        // Only the pixel rows are returned, with no width, height or depth. A bitmap of 300 bytes
        // a row and 20 rows gives 6000 bytes.
        const size_t bytes = size_t(info.bmWidthBytes) * size_t(info.bmHeight);
        h = NewHandle(uint32_t(bytes));
        // A short read is treated as a failure, so the caller does not get a partly filled handle.
        if (h && GetBitmapBits(bitmap, LONG(bytes), *h) != LONG(bytes)) {
            DisposeHandle(h);
            h = nullptr;
        }
        DeleteObject(bitmap);
    }
    return Answer(h, out, size);
}

bool ContainerAsWave(DocumentRecord* owner, uint8_t objectKind, const uint8_t* name, Handle* out,
                     int32_t* size) {
    StoredValue v(owner, objectKind, name);
    return Answer(v.loaded() ? RenderAsWave(v.list()) : nullptr, out, size);
}

// ---- The clipboard --------------------------------------------------------------------------

OSErr PutReferencedPictureOnScrap(DocumentRecord*, uint8_t, const uint8_t*) {
    // The referenced file is read by the picture import, not built yet:
    // the stored reference alone is what the clipboard gets.
    return noErr;
}

bool PutPicMetaOnScrap(Handle picture) {
    // The tests run in order: a null picture returns before the scrap is emptied, so what was
    // there stays.
    return picture && ZeroScrap() == noErr && PutScrapPicMeta(picture) == noErr;
}

OSErr PutFlatMetaOnScrap(std::span<const uint8_t> item) {
    MetafileFields f;
    HMETAFILE mf = MetafileOfFlat(item, &f);
    if (!mf) return kKindMemory;
    const METAFILEPICT picture{LONG(f.mapMode), LONG(f.xExt), LONG(f.yExt), mf};
    OwnedHandle record(NewHandle(0));
    OSErr e = kKindMemory;
    if (record.get()) e = MetaToPicMeta(&picture, record.get(), Boolean(1));
    if (e == noErr) e = PutScrapPicMeta(record.get());
    // The metafile was needed only for the conversion, so it is deleted before the error is looked
    // at and goes on both paths.
    DeleteMetaFile(mf);
    if (e != noErr) return kKindMemory;
    return noErr;
}

OSErr PutEmbeddedObjectOnClipboard(DocumentRecord*, Handle, Handle, Handle, HGLOBAL) {
    return kKindMemory;
}

bool LoadOleObjectFromContainer(DocumentRecord*, DocumentRecord*, uint8_t, const uint8_t*, uint8_t,
                                void** object) {
    // The output is cleared even though the call fails, so a caller that reads it regardless finds
    // null and not a stale pointer.
    if (object) *object = nullptr;
    return false;
}
