// Turning a port into a picture port that records into a memory metafile,
// and playing metafiles back into ports (internal to QXTOOLS; ML_OpenPort,
// the picture calls and the picture conversions use them).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "graphics/graphics_internal.h"
#include "toolbox/grafport.h"
#include "toolbox/pictures.h"

namespace graphics {

// Makes the port a picture port of the frame, its contexts compatible with
// `compatible`, saving the port record in saveArea (when given): 1 on
// success; 0 with the port unchanged when it records already or any object
// cannot be made.
GRAPHICS_INTERNAL int32_t MakeMetaFile(GrafPtr port, GrafPort* saveArea, const Rect* frame,
                                       HDC compatible);

// Plays the metafile into the port's drawing context from the context's
// defaults, through MetaRecordFilter; the saves the metafile leaves
// unmatched are undone afterwards. EnumMetaFile's result.
GRAPHICS_INTERNAL BOOL PlayMetaFileInPort(GrafPtr port, HMETAFILE metafile,
                                          const PictureRecord* record);

// Decides for one record whether it is played (param is the port): saves
// counted, restores beyond them, palette and clip records skipped; on a
// picture port viewport records skipped and window records rescaled onto
// the port's mapping scratch. Always 1 (the enumeration goes on).
GRAPHICS_INTERNAL int CALLBACK MetaRecordFilter(HDC dc, HANDLETABLE* table, METARECORD* record,
                                                int objects, LPARAM param);

// The record's metafile drawn into a new white bitmap of the target's size
// (both the bitmap and its memory context compatible with `reference`),
// the frame mapped onto the whole bitmap, the palette (may be null)
// selected and realised. noErr with both handed to the caller (the bitmap
// still selected; the caller deletes both), or memFullErr with neither.
GRAPHICS_INTERNAL OSErr DrawMetaFileToBitmap(HDC reference, const PictureRecord* record,
                                             HPALETTE palette, const Rect* target, HDC* memory,
                                             HBITMAP* bitmap);

}  // namespace graphics
