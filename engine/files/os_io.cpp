// Reading, writing, positioning and sizing open files.
#include <algorithm>

#include "engine/file_layer.h"
#include "files/journal_view.h"
#include "files/os_paths.h"
#include "files/os_services.h"
#include "plat/folder_sync.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/handles.h"

namespace engine {
namespace {

// The file's position, or -1 when it cannot be had.
int64_t Position(HANDLE ref) {
    LONG high = 0;
    SetLastError(NO_ERROR);
    // A move of 0 from the current place changes nothing and reports the position, its upper half
    // in high.
    const DWORD low = SetFilePointer(ref, 0, &high, FILE_CURRENT);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return -1;
    return (static_cast<int64_t>(high) << 32) | low;
}

// Moves to an absolute offset; false when the position reached differs.
bool SeekTo(HANDLE ref, int32_t offset) {
    // SetFilePointer takes a signed distance, so a negative offset is refused before it gets
    // there.
    if (offset < 0) return false;
    SetLastError(NO_ERROR);
    const DWORD at = SetFilePointer(ref, offset, nullptr, FILE_BEGIN);
    return at == static_cast<DWORD>(offset) && GetLastError() == NO_ERROR;
}

}  // namespace

int16_t FlushFileRef(HANDLE ref) {
    // Returns only once Windows has written out the file's buffered data, or answers -54.
    return FlushFileBuffers(ref) ? 0 : -54;
}

int16_t FlushFolderOf(const std::string& path) {
    const std::string folder(FolderOf(path));
    return plat::FlushFolderBuffers(folder.c_str()) ? 0 : -54;
}

namespace {

// OSRead of a handle read through its journal: as many bytes as lie within
// the saved length, the position left after them.
int16_t ReadViewed(HANDLE ref, void* buffer, int32_t* count, int32_t offset, uint32_t length) {
    // An offset of -1 means the current position, and Position answers -1 in turn when it fails,
    // which the read below refuses.
    const int64_t at = offset == -1 ? Position(ref) : offset;
    const int32_t wanted = *count < 0 ? 0 : *count;
    // With a saved length of 3000, a position of 2900 and 200 bytes wanted, n is 100; the call
    // then delivers those 100 and still answers -39. A position past the length gives 0.
    const auto n = static_cast<int32_t>(std::clamp<int64_t>(int64_t{length} - at, 0, wanted));
    const FilePiece piece{buffer, static_cast<DWORD>(n)};
    // An empty answer, from a handle whose view has gone, does not equal 0 and so counts as a
    // failed read.
    const bool read = at >= 0 && ReadThroughView(ref, &piece, 1, at) == int16_t{0};
    *count = read ? n : 0;
    // The view reads at explicit offsets, so the position is set by hand for a following read with
    // offset -1 to go on from.
    SetFilePointer(ref, static_cast<LONG>(at + *count), nullptr, FILE_BEGIN);
    return read && n == wanted ? 0 : -39;
}

uint64_t TotalOf(const FilePiece* pieces, int count) {
    uint64_t total = 0;
    for (int k = 0; k < count; ++k) total += pieces[k].size;
    return total;
}

}  // namespace

int16_t OSReadPieces(HANDLE ref, const FilePiece* pieces, int count, int64_t offset) {
    // The test asks whether there is an answer, not whether it is nonzero: a viewed read that
    // succeeded with 0 also returns here.
    if (const auto viewed = ReadThroughView(ref, pieces, count, offset)) return *viewed;
    DWORD got = 0;
    const bool ok = offset >= 0 && plat::ReadFilePieces(ref, offset, pieces, count, &got);
    // A read that ends early is a fault even when the system call succeeds, as the caller gets no
    // byte count.
    return ok && got == TotalOf(pieces, count) ? 0 : -39;
}

int16_t OSWritePieces(HANDLE ref, const FilePiece* pieces, int count, int64_t offset) {
    DWORD put = 0;
    const bool ok = offset >= 0 && plat::WriteFilePieces(ref, offset, pieces, count, &put);
    // A partial write is reported as -39 too; the bytes already put are not taken back.
    return ok && put == TotalOf(pieces, count) ? 0 : -39;
}

}  // namespace engine

QX_EXPORT int16_t WINAPI OSGetEOF(HANDLE ref, uint32_t* length) {
    // A viewed handle reports the length saved at the last flush, which can differ from the file's
    // length on disk.
    if (const auto viewed = engine::ViewedLength(ref)) {
        *length = *viewed;
        return 0;
    }
    *length = 0;
    DWORD high = 0;
    SetLastError(NO_ERROR);
    const DWORD low = GetFileSize(ref, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return 14;
    // The result holds 32 bits, so a file of 4 GB or more answers 220 and leaves the length at 0.
    if (high != 0) return 220;
    *length = low;
    return 0;
}

QX_EXPORT int16_t WINAPI OSSetEOF(HANDLE ref, uint32_t length) {
    LONG high = 0;
    SetLastError(NO_ERROR);
    // Passing high makes the low word unsigned: 3000000000 is negative as a LONG but still lands
    // at that offset. The position stays at the new end afterwards.
    const DWORD at = SetFilePointer(ref, static_cast<LONG>(length), &high, FILE_BEGIN);
    if (at != length || high != 0 || GetLastError() != NO_ERROR) return -54;
    return SetEndOfFile(ref) ? 0 : -54;
}

QX_EXPORT int16_t WINAPI OSGetFPos(HANDLE ref, int32_t* position) {
    const int64_t at = engine::Position(ref);
    // Positions past 2 GB less one byte do not fit the signed result and are answered as a failure
    // with -1.
    if (at < 0 || at > INT32_MAX) {
        *position = -1;
        return 14;
    }
    *position = static_cast<int32_t>(at);
    return 0;
}

// Succeeds when the file stands where the move asked it to go: distance
// itself from the start, current position + distance, or length + distance.
QX_EXPORT int16_t WINAPI OSSetFPos(HANDLE ref, int16_t method, int32_t distance) {
    int64_t base = 0;
    DWORD how = FILE_BEGIN;
    if (method == 1) {
        how = FILE_CURRENT;
        base = engine::Position(ref);
    } else if (method == 2) {
        how = FILE_END;
        DWORD high = 0;
        SetLastError(NO_ERROR);
        const DWORD low = GetFileSize(ref, &high);
        base = (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
                   ? -1
                   : (static_cast<int64_t>(high) << 32) | low;
    } else if (method != 0) {
        return -39;
    }
    // A negative base means that the position or length could not be had.
    if (base < 0) return -39;
    // Worked out in 64 bits and checked before the move, so a refused target leaves the position
    // alone. From position 1000, a distance of -200 wants 800.
    const int64_t wanted = base + distance;
    if (wanted < 0 || wanted > INT32_MAX) return -39;
    SetLastError(NO_ERROR);
    const DWORD at = SetFilePointer(ref, distance, nullptr, how);
    if (at == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return -39;
    return static_cast<int64_t>(at) == wanted ? 0 : -39;
}

QX_EXPORT int16_t WINAPI OSRead(HANDLE ref, void* buffer, int32_t* count, int32_t offset) {
    if (const auto viewed = engine::ViewedLength(ref))
        return engine::ReadViewed(ref, buffer, count, offset, *viewed);
    // A negative count reads nothing, whereas OSWrite refuses it.
    const int32_t wanted = *count < 0 ? 0 : *count;
    // Offset -1 skips the seek and reads on from the current position.
    if (offset != -1 && !engine::SeekTo(ref, offset)) {
        *count = 0;
        return -39;
    }
    DWORD got = 0;
    const BOOL ok = ReadFile(ref, buffer, static_cast<DWORD>(wanted), &got, nullptr);
    *count = static_cast<int32_t>(got);
    // Near the end of the file ReadFile succeeds with fewer bytes: 300 had of 500 wanted answers
    // -39, with count set to 300.
    return ok && got == static_cast<DWORD>(wanted) ? 0 : -39;
}

QX_EXPORT int16_t WINAPI OSWrite(HANDLE ref, const void* buffer, int32_t count, int32_t offset) {
    if (count < 0) return -39;
    if (offset != -1 && !engine::SeekTo(ref, offset)) return -39;
    DWORD put = 0;
    const BOOL ok = WriteFile(ref, buffer, static_cast<DWORD>(count), &put, nullptr);
    return ok && put == static_cast<DWORD>(count) ? 0 : -39;
}

QX_EXPORT int16_t WINAPI OSClose(HANDLE ref) {
    // Must come before CloseHandle: once closed, the handle value may be given to another file,
    // whose view or reads would then be mixed up with this one.
    engine::DetachJournalView(ref);
    return CloseHandle(ref) ? 0 : -54;
}

QX_EXPORT uint8_t WINAPI OSNextFile(void*, void*, void*) {
    // Answers 0 whatever it is given, and touches none of its arguments.
    return 0;
}
