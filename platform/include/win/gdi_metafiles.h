// Metafiles: Windows metafiles in their documented byte format: a header of 9 words
// (type 1 memory or 2 disk, header size 9, version 0x0300, size in words,
// object table size, largest record in words, 0), then records of
// (size in words: DWORD, function: WORD, parameters: WORDs), ending with
// META_EOF. A metafile DC (CreateMetaFileA) draws nothing: each drawing,
// state and object call on it appends its record, the objects it uses are
// written into the table's lowest free slot on first use and freed by
// DeleteObject. GetDeviceCaps answers TECHNOLOGY DT_METAFILE; calls that
// would read the DC's state fail. Setting calls return a nonzero value.
//
// Thread: the program's main thread only.
#pragma once

#include "win/gdi_objects.h"

#define DT_METAFILE 5

#define META_EOF 0x0000
#define META_SAVEDC 0x001E
#define META_REALIZEPALETTE 0x0035
#define META_SETPALENTRIES 0x0037
#define META_CREATEPALETTE 0x00F7
#define META_SETBKMODE 0x0102
#define META_SETMAPMODE 0x0103
#define META_SETROP2 0x0104
#define META_SETPOLYFILLMODE 0x0106
#define META_SETSTRETCHBLTMODE 0x0107
#define META_SETTEXTCHAREXTRA 0x0108
#define META_RESTOREDC 0x0127
#define META_INVERTREGION 0x012A
#define META_PAINTREGION 0x012B
#define META_SELECTCLIPREGION 0x012C
#define META_SELECTOBJECT 0x012D
#define META_SETTEXTALIGN 0x012E
#define META_DIBCREATEPATTERNBRUSH 0x0142
#define META_DELETEOBJECT 0x01F0
#define META_SETBKCOLOR 0x0201
#define META_SETTEXTCOLOR 0x0209
#define META_SETTEXTJUSTIFICATION 0x020A
#define META_SETWINDOWORG 0x020B
#define META_SETWINDOWEXT 0x020C
#define META_SETVIEWPORTORG 0x020D
#define META_SETVIEWPORTEXT 0x020E
#define META_OFFSETWINDOWORG 0x020F
#define META_OFFSETVIEWPORTORG 0x0211
#define META_LINETO 0x0213
#define META_MOVETO 0x0214
#define META_OFFSETCLIPRGN 0x0220
#define META_FILLREGION 0x0228
#define META_SETMAPPERFLAGS 0x0231
#define META_SELECTPALETTE 0x0234
#define META_CREATEPENINDIRECT 0x02FA
#define META_CREATEFONTINDIRECT 0x02FB
#define META_CREATEBRUSHINDIRECT 0x02FC
#define META_POLYGON 0x0324
#define META_POLYLINE 0x0325
#define META_SCALEWINDOWEXT 0x0410
#define META_SCALEVIEWPORTEXT 0x0412
#define META_EXCLUDECLIPRECT 0x0415
#define META_INTERSECTCLIPRECT 0x0416
#define META_ELLIPSE 0x0418
#define META_RECTANGLE 0x041B
#define META_SETPIXEL 0x041F
#define META_FRAMEREGION 0x0429
#define META_TEXTOUT 0x0521
#define META_POLYPOLYGON 0x0538
#define META_ROUNDRECT 0x061C
#define META_PATBLT 0x061D
#define META_ESCAPE 0x0626
#define META_CREATEREGION 0x06FF
#define META_ARC 0x0817
#define META_PIE 0x081A
#define META_CHORD 0x0830
#define META_DIBBITBLT 0x0940
#define META_EXTTEXTOUT 0x0A32
#define META_DIBSTRETCHBLT 0x0B41
#define META_SETDIBTODEV 0x0D33
#define META_STRETCHDIB 0x0F43

// One record as EnumMetaFile hands it (a copy, suitably aligned).
struct METARECORD {
    DWORD rdSize;  // in words, these 3 included
    WORD rdFunction;
    WORD rdParm[1];
};
typedef METARECORD* LPMETARECORD;

// The objects a playing metafile has made, by slot.
struct HANDLETABLE {
    HGDIOBJ objectHandle[1];
};
typedef HANDLETABLE* LPHANDLETABLE;

// A picture on the clipboard (CF_METAFILEPICT) or in a container: the
// mapping mode to play it in, its extents (MM_ISOTROPIC and MM_ANISOTROPIC:
// a suggested size in 0.01 mm, an aspect ratio when negative, 0 for none;
// other modes: the picture's size in its units) and the metafile.
struct METAFILEPICT {
    LONG mm;
    LONG xExt;
    LONG yExt;
    HMETAFILE hMF;
};
typedef METAFILEPICT* LPMETAFILEPICT;

typedef int(CALLBACK* MFENUMPROC)(HDC hdc, HANDLETABLE* lpht, METARECORD* lpMR, int nObj,
                                  LPARAM param);

extern "C" {

// NULL: in memory; else the file written when it closes.
WINBASEAPI HDC WINAPI CreateMetaFileA(LPCSTR pszFile);
// Ends the recording (the DC is gone) and gives the metafile.
WINBASEAPI HMETAFILE WINAPI CloseMetaFile(HDC hdc);
WINBASEAPI BOOL WINAPI DeleteMetaFile(HMETAFILE hmf);
// A copy in memory (file NULL) or written to the file and read from it.
WINBASEAPI HMETAFILE WINAPI CopyMetaFileA(HMETAFILE hmf, LPCSTR pszFile);
WINBASEAPI HMETAFILE WINAPI GetMetaFileA(LPCSTR pszFile);
// The bits (header and records): their size when lpBuffer is NULL, else as
// many as fit in nSize (0 when they do not fit).
WINBASEAPI UINT WINAPI GetMetaFileBitsEx(HMETAFILE hmf, UINT nSize, LPVOID lpBuffer);
// A metafile from bits; NULL with ERROR_INVALID_DATA when the header is
// not a metafile's.
WINBASEAPI HMETAFILE WINAPI SetMetaFileBitsEx(UINT nSize, const BYTE* lpData);
// Plays the records into hdc between a SaveDC and RestoreDC of its own,
// with a fresh object table whose objects are deleted at the end. Records
// that do not fit their size, or name a slot the table lacks, are skipped;
// a record size past the end ends the metafile there.
WINBASEAPI BOOL WINAPI PlayMetaFile(HDC hdc, HMETAFILE hmf);
// Each record in turn to the call-back (which may play it); stops when it
// returns 0.
WINBASEAPI BOOL WINAPI EnumMetaFile(HDC hdc, HMETAFILE hmf, MFENUMPROC proc, LPARAM param);
WINBASEAPI BOOL WINAPI PlayMetaFileRecord(HDC hdc, LPHANDLETABLE lpHandleTable, LPMETARECORD lpMR,
                                          UINT noObjs);

}  // extern "C"
