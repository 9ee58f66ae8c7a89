// Pictures in their travelling forms and the conversions between them:
//   Meta      a METAFILEPICT (mapping mode, extents, metafile) in a movable
//             global block of this build's natural METAFILEPICT size;
//   PicMeta   a picture handle whose data is a PictureRecord;
//   MetaFlat  a flattened metafile: the 24-byte header below, then the
//             metafile's bits (what database containers store);
//   Pict      Macintosh PICT data in a handle;
//   DIB       a packed device-independent bitmap in a global block;
//   Bitmap    a bitmap handle with an optional palette.
// The clipboard renders every offered format through these calls.
//
// The calls that need a window or a palette take the process's scrap
// record and use its owner window (for its drawing context) and palette
// (may be null). Results are noErr or memFullErr (-108) for any allocation
// or drawing-object failure unless said otherwise; a PICT writer that fails
// leaves the PICT handle at size 0.
//
// Thread: the program's main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolbox/grafport.h"
#include "toolbox/pictures.h"
#include "toolbox/types.h"
#include "win/windows.h"

struct ScrapRecord;

// ---- Flattened metafiles ---------------------------------------------------------
// The header in front of a flattened metafile's bits: 24 bytes, integers in
// little-endian order. The frame is the picture's size in points, its
// top-left always (0, 0).
struct MetaFlatHeader {
    int16_t left, top, right, bottom;  // frame in points
    int16_t unitsPerInch;              // of the mapping mode
    int16_t signature;                 // kMetaFlatSignature
    int32_t mapMode, xExt, yExt;       // the METAFILEPICT's fields
};
constexpr size_t kMetaFlatHeaderBytes = 24;
constexpr int16_t kMetaFlatSignature = 0x4A4C;
// Bytes of a picture record built from a metafile picture (its size field).
constexpr int16_t kPicMetaRecordSize = 338;

QXTOOLS_API void WriteMetaFlatHeader(const MetaFlatHeader& header,
                                     uint8_t out[kMetaFlatHeaderBytes]);
// The header of `size` stored bytes and a metafile made from the bits behind
// it (the caller deletes it): noErr, or memFullErr for fewer than 24 bytes, a
// wrong signature or bits the platform refuses (nothing made). The bytes come
// from containers and the clipboard and are not trusted.
QXTOOLS_API OSErr ReadMetaFlat(const void* bytes, size_t size, MetaFlatHeader* header,
                               HMETAFILE* metafile);
// The header of a metafile picture: its size in points by mapping mode
// (integer arithmetic), units per inch, signature and the picture's fields.
QXTOOLS_API void BuildMetaFlatHeader(const METAFILEPICT* picture, MetaFlatHeader* header);

// An 8-byte big-endian Macintosh rectangle (top, left, bottom, right).
QXTOOLS_API void CopySwapRect(const void* source, Rect* out);

// ---- PICT writing ----------------------------------------------------------------
// Packs one row: runs of 2 to 127 equal bytes as (1 - length, byte), other
// stretches of up to 127 bytes, ending before two equal bytes, as
// (length - 1, bytes). A result that would reach length + 1 bytes is written
// instead as literal chunks of 127 bytes. `out` holds at least
// PackBitsBound(length) bytes. The packed size.
QXTOOLS_API size_t PackBitsRow(const uint8_t* row, size_t length, uint8_t* out);
constexpr size_t PackBitsBound(size_t length) {
    return 2 * length + 2;
}

// The bitmap (selected into no context) as PICT at `dpi` into the handle:
// one bit per pixel as a version-1 bit map, 2 to 4 bits as a 4-bit and 5 to
// 8 bits as an 8-bit version-2 pixel map (white at index 0, black at the
// last), deeper bitmaps as version-2 direct pixels. Rows are read one at a
// time through `dc`. The handle is sized to the largest possible result (at
// most the largest handle), filled and cut; memFullErr leaves it at 0.
QXTOOLS_API OSErr BitmapToPictData(const ScrapRecord* scrap, HDC dc, HBITMAP bitmap, Handle pict,
                                   int16_t dpi);
// The bitmap as PICT at 72 dpi, the palette (null: the scrap's) realised in
// the owner window's context meanwhile. -1 without a context.
QXTOOLS_API OSErr ML_BitmapToPict(const ScrapRecord* scrap, HBITMAP bitmap, HPALETTE palette,
                                  Handle pict);
// A packed DIB (header of 40 bytes or more, colour table, bits) as PICT at
// 72 dpi through a bitmap made on the owner window's context. -1 when the
// block cannot be locked or no context is had; memFullErr for a DIB that
// does not fit its block or that the platform refuses.
QXTOOLS_API OSErr ML_DIBToPict(const ScrapRecord* scrap, HGLOBAL dib, HPALETTE palette,
                               Handle pict);
// The metafile picture drawn into a bitmap and written as PICT: at 300 dpi
// (at most the mapping's units per inch), else 150, else 72, the first
// whose bitmap stays under 1 MB (72 dpi at any size).
QXTOOLS_API OSErr ML_MetaToPict(const ScrapRecord* scrap, const METAFILEPICT* picture, Handle pict);

// ---- Metafile pictures ------------------------------------------------------------
// The PICT recorded into a new metafile: *out a new METAFILEPICT block
// (MM_ANISOTROPIC, the frame in 0.01 mm) owning that metafile; memFullErr
// when recording cannot start or yields no metafile.
QXTOOLS_API OSErr ML_PictToMeta(const ScrapRecord* scrap, Handle pict, HGLOBAL* out);
// The handle becomes a picture record (size field 338) of the metafile
// picture: its frame, units and signature from the flattened header, its
// metafile copied when `copy` is set, else shared.
QXTOOLS_API OSErr ML_MetaToPicMeta(const ScrapRecord* scrap, const METAFILEPICT* picture,
                                   Handle record, Boolean copy);
// A new METAFILEPICT block of the record's fields (metafile copied when
// `copy` is set); on failure *out is null and nothing is kept.
QXTOOLS_API OSErr ML_PicMetaToMeta(const ScrapRecord* scrap, const PictureRecord* record,
                                   HGLOBAL* out, Boolean copy);
// The handle becomes the flattened metafile: header and bits. memFullErr
// when the metafile has no bits.
QXTOOLS_API OSErr ML_MetaToMetaFlat(const ScrapRecord* scrap, const METAFILEPICT* picture,
                                    Handle flat);
// A new METAFILEPICT block of the header's mapping mode and extents and the
// given metafile (which the block then names; the caller made it from the
// flattened bits with ReadMetaFlat).
QXTOOLS_API OSErr ML_MetaFlatToMeta(const ScrapRecord* scrap, const MetaFlatHeader* header,
                                    HMETAFILE metafile, HGLOBAL* out);

// ---- Bitmaps of pictures -----------------------------------------------------------
// A new bitmap, compatible with the owner window's context, of the picture's
// frame (the header's when given, else the PICT's) filled white and the
// metafile (when given) or the PICT drawn on it. memFullErr when no bitmap
// could be made (frames beyond the largest handle's pixels included).
QXTOOLS_API OSErr DrawPictureToBitmap(const ScrapRecord* scrap, const MetaFlatHeader* header,
                                      HMETAFILE metafile, Handle pict, HBITMAP* out);
QXTOOLS_API OSErr ML_PictToBitmap(const ScrapRecord* scrap, Handle pict, HBITMAP* out);
QXTOOLS_API OSErr ML_MetaToBitmap(const ScrapRecord* scrap, const METAFILEPICT* picture,
                                  HBITMAP* out);
