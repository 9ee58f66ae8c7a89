// Engine handles and the record calls over them. A handle is a 16-bit index
// into the engine's handle table naming a level of the tree of one open
// file; keys are paths relative to that level (a length byte, then segments,
// each a length byte and a key), values length-prefixed strings or bytes
// with a separate 16-bit length.
//
// Thread: the program's main thread only (the engine's tables and cache are
// process-wide and unguarded).
#pragma once

#include <cstdint>

#include "engine/database_file.h"
#include "win/types.h"

// Builds the table with count usable handles (1 to count). Boolean.
QX_EXPORT uint8_t WINAPI InitVEZE(int16_t count);
// Writes every dirty block, flushes and closes every open file, frees the table.
QX_EXPORT void WINAPI DisposeVEZE(void);
// A free handle (allocated, bound to no file): 0; or 10023, reported to the
// host, when none is free (the handle given is then 0, which every call
// refuses); -50 (kRecordBadArgument below) for a null pointer.
QX_EXPORT int16_t WINAPI LocalGetNewId(uint16_t* handle);
// Closes what the handle opened (LocalClose) and frees it.
QX_EXPORT void WINAPI LocalFreeId(uint16_t handle);

// Whether the key exists. With a length pointer the value's bytes are
// copied to value and their count stored (an empty value gives the entry's
// state in the first byte: 1 a key without value, 2 a sub-level); without
// one, a length-prefixed string (the state in the byte after a zero length;
// a value of 256 bytes or more gives false). value may be null; otherwise
// it holds 1010 bytes (the longest value an entry can have) with a length
// pointer, 256 without.
QX_EXPORT uint8_t WINAPI LocalGet(uint16_t handle, const uint8_t* key, uint8_t* value,
                                  uint16_t* length);

// Results of the record calls that write (and of LocalLastError): 0 done;
// kRecordBadArgument for a handle that is not bound, a malformed path, a
// key of more than 63 bytes, a key that begins with the bytes FF FF (the
// index's name for a block that begins with a level's close sorts after
// every key), an entry that cannot fit in a block, or one nested so deep
// (the file's path to it, with its opens and closes, past about 500 bytes)
// that two index entries naming it could not share a block;
// kRecordReadOnly for a file opened read-only; 10200 when the file cannot
// grow; 10201 to 10205 when the tree could not be followed, after which the
// file refuses every write with that number until it is closed (so does a
// block number past the file's end, told to the host once as 10198, a new
// block that would overwrite a live one, and a LocalVerify that answers 2).
enum : int16_t {
    kRecordDone = 0,
    kRecordBadArgument = -50,
    kRecordReadOnly = -61,
};
// The result of the last record call on the handle (a Boolean call that
// answered false tells here whether it failed or simply found nothing).
QX_EXPORT int16_t WINAPI LocalLastError(uint16_t handle);

// Puts the value under the key, creating the missing sub-levels of the path
// (an entry without sub-level on the way is replaced by one). value is a
// length-prefixed string when length is null, bytes otherwise (at most what
// fits in one block); null puts an empty value. A path that ends with an
// empty segment makes its last key an empty sub-level.
QX_EXPORT int16_t WINAPI LocalPut(uint16_t handle, const uint8_t* key, const uint8_t* value,
                                  const uint16_t* length);
// Removes the key, and for a sub-level everything in it. Whether it existed.
QX_EXPORT uint8_t WINAPI LocalDelete(uint16_t handle, const uint8_t* key);

// The entry after / before the handle's hint in its level: key as a
// one-segment path (length byte, key length, key: up to 65 bytes), value as
// LocalGet gives it. False at the level's end / start.
QX_EXPORT uint8_t WINAPI LocalNext(uint16_t handle, uint8_t* key, uint8_t* value, uint16_t* length);
QX_EXPORT uint8_t WINAPI LocalPrev(uint16_t handle, uint8_t* key, uint8_t* value, uint16_t* length);

// One entry as LocalNext gives it, handed out in place: its key (keyLength
// bytes, no length byte), whether it opens a sub-level, and its value bytes
// where they lie in the block cache (none for a sub-level), valid only
// until the visitor returns.
struct LevelEntry {
    const uint8_t* key;
    uint8_t keyLength;
    uint8_t state;  // the entry's kind in the block: plain, long-form or sub-level
    const uint8_t* value;
    uint16_t valueLength;
};
// The entries after the handle's hint, handed to visit one by one until it
// answers 0 or the level ends, as a run of LocalNext calls gives them (a
// sub-level as its entry, its inside passed) and leaving the handle as that
// run would. visit may not call the engine. 0 when the handle is not bound
// or the tree cannot be followed (the error LocalNext reports).
QX_EXPORT uint8_t WINAPI LocalVisitNext(uint16_t handle,
                                        uint8_t (*visit)(void* context, const LevelEntry* entry),
                                        void* context);

// LocalPut of each entry of the run in turn, its key as a one-segment path
// and its value bytes (the entry's kind is not read), leaving the handle as
// those calls would; the first error met, or kRecordDone. The entries that
// follow each other in key order after the hint's, at the end of its level,
// go in together where the block has room.
QX_EXPORT int16_t WINAPI LocalPutRun(uint16_t handle, const LevelEntry* run, uint16_t count);

// Level handles. LocalGetPtr: when the key names a sub-level, b becomes a
// handle on it. LocalPutPtr: the key becomes an empty sub-level (what was
// there is deleted) and b a handle on it. LocalSetPtr: b becomes a handle on
// the sub-level that a's last call found or wrote. LocalCopyPtr: b becomes a
// copy of a. LocalEqPtr: whether both name the same level of the same file.
QX_EXPORT uint8_t WINAPI LocalGetPtr(uint16_t a, const uint8_t* key, uint16_t b);
QX_EXPORT int16_t WINAPI LocalPutPtr(uint16_t a, const uint8_t* key, uint16_t b);
QX_EXPORT int16_t WINAPI LocalSetPtr(uint16_t a, uint16_t b);
QX_EXPORT void WINAPI LocalCopyPtr(uint16_t a, uint16_t b);
QX_EXPORT uint8_t WINAPI LocalEqPtr(uint16_t a, uint16_t b);
// The path of the handle's level from the file's top level (a length
// byte, then segments; 256 bytes; length 0 for the top level). False for a
// handle that is not bound, or a path of more than 255 bytes.
QX_EXPORT uint8_t WINAPI LocalLevelPath(uint16_t handle, uint8_t* path);

// Joins neighbouring leaves that fit into one block (progress dialog 289);
// the number of blocks freed.
QX_EXPORT int32_t WINAPI LocalSqueeze(uint16_t handle);
// Moves the blocks in use below the free ones and cuts the file after the
// last one (progress dialog 288): 0, or 2 when the free chain is damaged or
// a block could not be moved, or 10200 (a full disk) or 10199 when the
// journal cannot hold what the cut takes away: the moves stand, the free
// blocks stay chained and the file keeps its length. Run it while only the
// opening handle is used.
QX_EXPORT int16_t WINAPI LocalCompress(uint16_t handle);

enum : int16_t {
    kVerifySound = 0,
    kVerifyBroken = 2,      // the file's length or the leaf chain is wrong, or the
                            // free blocks could not be released
    kVerifyIncomplete = 3,  // the check stopped (30 seconds, or the user) before the end
};
// Checks the file's length and its leaf chain as they are on disk (the
// file's dirty blocks are written first), then, for a sound writable file,
// releases its unused blocks as LocalCompress does. kVerify*, or a file error
// (also LocalCompress's 10200 and 10199). A file found broken refuses
// writes (10205) until it is closed.
QX_EXPORT int16_t WINAPI LocalVerify(uint16_t handle);

// Writes the file's dirty blocks and its system buffers (not for read-only files).
QX_EXPORT void WINAPI LocalFlushFile(uint16_t handle);
// The same for every open file.
QX_EXPORT void WINAPI LocalFlushBuffers(void);
// One idle step of the cache: at most one dirty block written, once changes
// have rested 5 seconds, or 15 seconds after the first, or at once with 64
// or more dirty blocks; with none left, LocalFlushBuffers.
QX_EXPORT void WINAPI LocalIdleFlush(void);
