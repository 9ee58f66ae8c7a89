// Pictures: drawing recorded into memory metafiles and played back into
// any port (also inside another recording), and Macintosh PICT data
// (versions 1 and 2) drawn at any size into any port.
//
// A recorded picture is a handle whose data is a PictureRecord; it stays
// locked from ML_OpenPicture to ML_KillPicture. PICT data is a handle of
// big-endian bytes that come from outside (the clipboard, stored files):
// every length and count in it is bounded by the bytes actually present,
// and a read past the end ends the picture.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/grafport.h"
#include "toolbox/types.h"
#include "win/windows.h"

// The data of a picture handle. The four metafile fields are one
// METAFILEPICT so that conversions copy them as a block. Written by
// ML_OpenPicture and ML_ClosePicture (recorded pictures) or by the
// conversions (pictures built from a metafile picture).
struct PictureRecord {
    int16_t size;           // 338 when built from a metafile picture; else as allocated
    Rect frame;             // recording port's coordinates; points when built from a metafile
    uint16_t unitsPerInch;  // of the mapping mode the frame belongs to
    int16_t signature;      // 0x4A4C when built from a metafile picture, else 0
    METAFILEPICT metafile;  // mapping mode, extents (0.01 mm), metafile or kRecordingMetafile
    GrafPort savedPort;     // the recording port as it was when recording began
};

// The metafile field (and the port's finishedMetafile) while recording.
inline HMETAFILE RecordingMetafile() {
    return reinterpret_cast<HMETAFILE>(static_cast<intptr_t>(-5));
}

// Logical units per inch of a mapping mode: MM_LOMETRIC 254; MM_HIMETRIC,
// MM_ISOTROPIC, MM_ANISOTROPIC 2540; MM_LOENGLISH 100; MM_HIENGLISH 1000;
// MM_TWIPS 1440; any other 72.
QXTOOLS_API uint16_t MapModeUnitsPerInch(int32_t mapMode);

// ---- Recording -------------------------------------------------------------------
// Makes the port a picture port recording into a new memory metafile; the
// frame (port coordinates) becomes the port rectangle while recording. The
// locked picture handle, or null (memory short, any GDI failure, or the
// port records already: that recording goes on untouched).
QXTOOLS_API Handle ML_OpenPicture(GrafPtr port, const Rect* frame);
// Ends the recording of this picture: the metafile goes into the record
// and the port's finishedMetafile; the port gets its saved state back.
// Nothing unless the port records exactly this picture. A recording that
// yields no metafile leaves the frame empty (drawing it shows nothing).
QXTOOLS_API void ML_ClosePicture(GrafPtr port, Handle picture);
// Closes a recording first (picture ports); deletes the metafile only when
// it is the one the port finished last; unlocks and frees the handle.
QXTOOLS_API void ML_KillPicture(GrafPtr port, Handle picture);
// A picture comment: kind 182 with data on a printer port clears the
// hairline flag when the data's first two 16-bit values are 1 and 1, else
// sets it; kind 192 with data of size > 0 passes the bytes to the port's
// PostScript stream (into the metafile on a picture port); others nothing.
QXTOOLS_API void ML_PicComment(GrafPtr port, int16_t kind, int16_t size, Handle data);

// ---- Playback ---------------------------------------------------------------------
// Plays the record's metafile so that its frame fills the destination
// (port coordinates). Into a picture port the window is rescaled so the
// picture lands at the destination of the outer recording; where that
// would overflow 16-bit extents it is drawn as a bitmap instead. Never
// fails visibly: what cannot be drawn is not drawn.
QXTOOLS_API void ML_DrawMetaFile(GrafPtr port, PictureRecord* record, const Rect* destination);

// ---- PICT data ---------------------------------------------------------------------
// Draws the PICT data scaled from its frame onto the destination: noErr, or
// memFullErr when the work area cannot be had (nothing drawn). The handle
// is locked during the call and fully unlocked at its end. The port's
// procedure record, when present, supplies the colour hook of two-colour
// pixel maps (entry 0, a PictColourHook) and the data reader (entry 1, a
// PictDataReader).
QXTOOLS_API OSErr ML_DrawPicture(GrafPtr port, Handle pict, const Rect* destination);
typedef void (*PictColourHook)(RGBColor* foreground, RGBColor* background, int16_t* mode);
typedef void (*PictDataReader)(void* buffer, int16_t count);
