// The data kinds a container value is kept in, their byte layouts, the
// builders that turn clipboard data into a flavour list, and the renderers
// that give a stored value back as one kind.
//
// A container value is a set of items, one per four-character kind; the
// same picture or sound is kept in two or three kinds at once so that every
// reader finds one it can use. "BIT " (bitmap) and "WAVE" (RIFF wave) are
// never stored: they are converted to "PICT" and "snd " on the way in and
// made again on the way out.
//
// Every item read here comes from another program's clipboard or from a
// stored value and is not trusted: sizes are checked against the item
// before a field is read, and a failed conversion leaves the target list as
// it was with every temporary freed.
//
// Thread: the program's main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "app/records/flavor_lists.h"
#include "toolbox/types.h"
#include "win/windows.h"

struct DocumentRecord;

// ---- Kinds ----------------------------------------------------------------------------
// One kind: its code as flavour lists hold it (reading order) and as the
// scrap takes it (memory order).
struct ContainerKind {
    char code[5];
    constexpr OSType list() const {
        return OSType(uint8_t(code[0])) << 24 | OSType(uint8_t(code[1])) << 16 |
               OSType(uint8_t(code[2])) << 8 | OSType(uint8_t(code[3]));
    }
    constexpr OSType scrap() const {
        return OSType(uint8_t(code[0])) | OSType(uint8_t(code[1])) << 8 |
               OSType(uint8_t(code[2])) << 16 | OSType(uint8_t(code[3])) << 24;
    }
};
namespace kinds {
inline constexpr ContainerKind kPict{"PICT"}, kMeta{"META"}, kEps{"EPS "}, kGif{"GIFf"},
    kJpeg{"JPEG"}, kPictureRef{"PTFR"}, kSound{"snd "}, kEmbedded{"EMBO"}, kOlePersist{"OLEP"},
    kOleRef{"OLER"}, kMoviePath{"PATH"}, kMovie{"moov"}, kBitmap{"BIT "}, kWave{"WAVE"},
    kLinkSource{"LNKS"}, kEmbedSource{"EMBS"}, kOleFileName{"OFN "}, kFileName{"NAME"},
    kText{"TEXT"}, kWinText{"WTXT"}, kLayoutObjects{"QXP3"}, kDib{"DIB "}, kTiff{"TIFF"};
}  // namespace kinds

// Results besides noErr.
constexpr OSErr kKindMemory = -108;   // memory, or the OLE library refused
constexpr OSErr kKindMissing = -102;  // the scrap holds no item of the kind

// Document option bit: the file stores no compatible PICT beside metafiles
// and OLE pictures.
constexpr uint16_t kNoCompatibleGraphics = 0x10;
bool StoresCompatibleGraphics(const DocumentRecord* window);

// ---- Byte layouts -----------------------------------------------------------------------
// The fields of a metafile picture block.
struct MetafileFields {
    int32_t mapMode = 0, xExt = 0, yExt = 0;
};
// The header in front of a stored "META" item's bits (machine order): the
// frame's width and height in points at bytes 4 and 6, the marker 0x4A4C
// at byte 10, then the mapping mode and the extents as 32-bit values at
// 12, 16 and 20 (24 bytes). Without the marker the header is the older
// one of 18 bytes, its mapping mode and extents 16-bit at 12, 14 and 16.
constexpr size_t kFlatMetaHeaderBytes = 24, kOldFlatMetaHeaderBytes = 18;
constexpr uint16_t kFlatMetaMarker = 0x4A4C;
// The fields and the header's length; false for an item too short for its
// header, with no bits behind it, or a mapping mode outside 1..8.
bool ParseFlatMetaHeader(std::span<const uint8_t> item, MetafileFields* fields,
                         size_t* headerLength);

// "PTFR": 16 bytes, the picture's frame in points (top, left, bottom,
// right, big-endian 16-bit), the source byte at 8, the rest zero.
constexpr size_t kPictureReferenceBytes = 16;
enum : uint8_t {
    kRefFromPict = 1,
    kRefFromFilter = 2,
    kRefEps = 4,
    kRefGif = 8,
    kRefJpeg = 0x10,
};
struct PictureReference {
    Rect frame{};
    uint8_t source = 0;
};
void WritePictureReference(const PictureReference& r, uint8_t out[kPictureReferenceBytes]);
// Nothing for an item of any size but 16.
std::optional<PictureReference> ReadPictureReference(std::span<const uint8_t> item);

// "OLER": 8 bytes stored big-endian: length (8), draw aspect (1 content,
// 4 icon), is-a-link, link-can-be-updated.
constexpr size_t kOleRefBytes = 8;
struct OleRefRecord {
    uint32_t aspect = 1;
    uint8_t isLink = 0, updatable = 0;
};
void WriteOleRef(const OleRefRecord& r, uint8_t out[kOleRefBytes]);
// Nothing for a wrong size or length word, or an aspect other than 1 or 4.
std::optional<OleRefRecord> ReadOleRef(std::span<const uint8_t> item);

// A PICT's frame (big-endian top, left, bottom, right at byte 2), clamped
// so that bottom >= top and right >= left; nothing for fewer than 10
// bytes.
std::optional<Rect> PictFrame(std::span<const uint8_t> item);

// A "styl" scrap of another program: its run count (16-bit, machine order)
// against its size (20 bytes a run); a "QXST" item of exactly 2 bytes.
bool StyleScrapFits(std::span<const uint8_t> item);
bool StyleModeFits(std::span<const uint8_t> item);

// ---- Building a flavour list ------------------------------------------------------------
// Each appends to list and answers noErr, kKindMemory or (the scrap
// readers) kKindMissing; a failure appends nothing and frees what it made.
// The bitmap as "PICT".
OSErr AddBitmapFlavours(HBITMAP bitmap, HPALETTE palette, FlavorList* list);
// The metafile picture flattened as "META" and, unless noPict, drawn as
// "PICT".
OSErr AddMetafileFlavours(const METAFILEPICT* picture, FlavorList* list, bool noPict);
// RIFF wave bytes as "snd ".
OSErr AddWaveFlavours(const void* wave, int32_t size, FlavorList* list);
// The same read from the clipboard's "BIT ", "META" and "WAVE".
OSErr AddScrapBitmapFlavours(FlavorList* list);
OSErr AddScrapMetafileFlavours(FlavorList* list, bool noPict);
OSErr AddScrapWaveFlavours(FlavorList* list);

// An OLE object as the OLE library hands it out (the library's least form
// gives none of these; tests give their own).
struct OleObjectSource {
    // The object's reference value ("OLER"), none when it has none.
    std::optional<OleRefRecord> reference;
    std::span<const uint8_t> storage;  // "EMBO"
    std::span<const uint8_t> persist;  // "OLEP"; empty: the library gave none
    // Its picture in the metafile format, none when it gave none.
    const METAFILEPICT* picture = nullptr;
};
// "OLER", "EMBO", "OLEP" and the picture's "META" (and "PICT" unless
// noPict). Without a reference value only "OLEP" is added and the result
// is kKindMemory; a missing picture gives kKindMemory too.
OSErr AddOleObjectFlavours(const OleObjectSource& object, FlavorList* list, bool noPict);
// What the clipboard's OLE object is made of: its aspect from the
// descriptor, whether link data came with it, and the library's own
// answers about the object. None when the library made no object (its
// least form).
struct ClipboardOleObject {
    OleObjectSource source;
    uint32_t descriptorAspect = 1;
    bool linkDataOffered = false;
    bool objectIsLink = false, canUpdateLink = false;
};
// Turns the clipboard's object of the kind into flavours: the reference
// record's link bytes from the kind ("LNKS"), the link data or the object,
// the icon aspect when an icon picture is given.
OSErr AddClipboardOleFlavours(DocumentRecord* window, ContainerKind kind, FlavorList* list,
                              Handle iconPicture, bool noPict);
OSErr AddClipboardOleFlavoursFrom(const ClipboardOleObject& object, ContainerKind kind,
                                  FlavorList* list, bool iconPicture, bool noPict);

// The stored value of owner's file (object kind, name) read whole into
// handles; false, value empty, when it is missing or cannot be read.
bool ReadContainerValue(DocumentRecord* owner, uint8_t objectKind, const uint8_t* name,
                        FlavorList* value);
// The same, freed when it goes.
class StoredValue {
  public:
    StoredValue(DocumentRecord* owner, uint8_t objectKind, const uint8_t* name) {
        loaded_ = ReadContainerValue(owner, objectKind, name, &list_);
    }
    ~StoredValue() { DisposeFlavorList(&list_); }
    StoredValue(const StoredValue&) = delete;
    StoredValue& operator=(const StoredValue&) = delete;
    bool loaded() const { return loaded_; }
    const FlavorList& list() const { return list_; }
    bool Holds(OSType listCode) const { return FindFlavor(list_, listCode) != 0; }

  private:
    FlavorList list_{};
    bool loaded_ = false;
};

// ---- Rendering a stored value ----------------------------------------------------------
// Each answers a new handle (the caller frees it) with the value as one
// kind, or null when the value holds nothing that gives it. A value's
// items are read, not kept.
// "PICT" as stored, else "JPEG" or "GIFf" decoded ("PTFR" gives a picture
// only through the file it names: nothing when that cannot be read).
Handle RenderAsPicture(const FlavorList& value);
// The 16-byte metafile picture block (mapping mode, extents, metafile);
// the metafile is the caller's.
Handle RenderAsMetafile(const FlavorList& value);
// A bitmap of the value's picture or metafile.
HBITMAP RenderAsBitmap(const FlavorList& value);
// "snd " as RIFF wave bytes.
Handle RenderAsWave(const FlavorList& value);
// The stored value's items of window's file (object kind, name) rendered;
// false, *out null, when the value is missing or gives no such kind.
bool ContainerAsPicture(DocumentRecord* owner, uint8_t objectKind, const uint8_t* name, Handle* out,
                        int32_t* size);
bool ContainerAsMetafile(DocumentRecord* owner, uint8_t objectKind, const uint8_t* name,
                         Handle* out, int32_t* size);
bool ContainerAsBitmap(DocumentRecord* owner, uint8_t objectKind, const uint8_t* name, Handle* out,
                       int32_t* size);
bool ContainerAsWave(DocumentRecord* owner, uint8_t objectKind, const uint8_t* name, Handle* out,
                     int32_t* size);

// ---- The clipboard ----------------------------------------------------------------------
// The picture a "PTFR" value names put on the scrap: 2 for memory, 100
// (the file's name as ^0) for a file that cannot be read.
OSErr PutReferencedPictureOnScrap(DocumentRecord* owner, uint8_t objectKind, const uint8_t* name);
// The scrap emptied and the picture-metafile handle put; true on success.
bool PutPicMetaOnScrap(Handle picture);
// A stored "META" item put on the scrap as a metafile picture; kKindMemory
// when its metafile cannot be made.
OSErr PutFlatMetaOnScrap(std::span<const uint8_t> item);
// An embedded object handed to the OLE clipboard: kKindMemory while the
// OLE library makes no objects (its least form).
OSErr PutEmbeddedObjectOnClipboard(DocumentRecord* window, Handle embedded, Handle reference,
                                   Handle userData, HGLOBAL persist);
// The OLE object of a stored value; false (no object) while the OLE
// library makes none.
bool LoadOleObjectFromContainer(DocumentRecord* window, DocumentRecord* owner, uint8_t objectKind,
                                const uint8_t* name, uint8_t flag, void** object);
