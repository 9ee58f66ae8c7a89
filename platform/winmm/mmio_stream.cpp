// Multimedia I/O streams over files and memory, and their handles.
#include "winmm/mmio_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>

#include "win/errors.h"
#include "win/files.h"
#include "win/handles.h"

namespace plat::winmm {
namespace {

struct Streams {
    std::mutex mu;
    std::map<uintptr_t, std::unique_ptr<MmioStream>> open;
    uintptr_t next = 0x3A0000;
};
Streams& S() {
    static Streams* s = new Streams;
    return *s;
}

UINT OpenError(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
            return MMIOERR_FILENOTFOUND;
        case ERROR_PATH_NOT_FOUND:
            return MMIOERR_PATHNOTFOUND;
        case ERROR_ACCESS_DENIED:
            return MMIOERR_ACCESSDENIED;
        case ERROR_SHARING_VIOLATION:
            return MMIOERR_SHARINGVIOLATION;
        case ERROR_TOO_MANY_OPEN_FILES:
            return MMIOERR_TOOMANYOPENFILES;
        default:
            return MMIOERR_CANNOTOPEN;
    }
}

}  // namespace

MmioStream* MmioStream::OpenFile(LPCSTR path, DWORD flags, UINT* error) {
    DWORD access = GENERIC_READ;
    if ((flags & MMIO_RWMODE) == MMIO_WRITE) access = GENERIC_WRITE;
    if ((flags & MMIO_RWMODE) == MMIO_READWRITE) access = GENERIC_READ | GENERIC_WRITE;
    if (flags & MMIO_CREATE) access |= GENERIC_WRITE;
    HANDLE h = CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           (flags & MMIO_CREATE) ? CREATE_ALWAYS : OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        *error = OpenError(GetLastError());
        return nullptr;
    }
    auto* s = new MmioStream;
    s->file_ = h;
    return s;
}

MmioStream* MmioStream::OpenMemory(char* buffer, LONG size, DWORD growBy) {
    auto* s = new MmioStream;
    if (buffer) {
        s->memory_ = buffer;
    } else {
        s->owned_ = true;
        s->own_.assign(static_cast<size_t>(std::max<LONG>(size, 0)), 0);
        s->memory_ = s->own_.data();
        s->growBy_ = growBy;
    }
    s->memorySize_ = std::max<LONG>(size, 0);
    return s;
}

MmioStream::~MmioStream() {
    if (file_) CloseHandle(file_);
}

LONG MmioStream::Size() const {
    if (!file_) return memorySize_;
    DWORD high = 0;
    const DWORD low = GetFileSize(file_, &high);
    return high || low > DWORD(std::numeric_limits<LONG>::max()) ? std::numeric_limits<LONG>::max()
                                                                 : static_cast<LONG>(low);
}

bool MmioStream::Seek(LONG to) {
    if (to < 0) return false;
    pos_ = to;
    return true;
}

LONG MmioStream::ReadAt(LONG at, char* out, LONG count) {
    if (!file_) {
        const LONG n = std::clamp<LONG>(memorySize_ - at, 0, count);
        if (n > 0) std::memcpy(out, memory_ + at, static_cast<size_t>(n));
        return n;
    }
    if (SetFilePointer(file_, at, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return -1;
    DWORD got = 0;
    if (!ReadFile(file_, out, static_cast<DWORD>(count), &got, nullptr)) return -1;
    return static_cast<LONG>(got);
}

LONG MmioStream::Read(char* out, LONG count) {
    if (count < 0 || (!out && count > 0)) return -1;
    if (!chunkEnds.empty() && uint64_t(pos_) <= chunkEnds.back())
        count = static_cast<LONG>(
            std::min<uint64_t>(uint64_t(count), chunkEnds.back() - uint64_t(pos_)));
    const LONG n = ReadAt(pos_, out, count);
    if (n > 0) pos_ += n;
    return n;
}

LONG MmioStream::Write(const char* bytes, LONG count) {
    if (count < 0 || (!bytes && count > 0)) return -1;
    if (count > std::numeric_limits<LONG>::max() - pos_) return -1;
    const LONG end = pos_ + count;
    if (!file_) {
        if (end > memorySize_) {
            if (!owned_ || growBy_ == 0) return -1;
            const LONG steps = (end - memorySize_ + LONG(growBy_) - 1) / LONG(growBy_);
            own_.resize(size_t(memorySize_) + size_t(steps) * growBy_, 0);
            memory_ = own_.data();
            memorySize_ = static_cast<LONG>(own_.size());
        }
        if (count > 0) std::memcpy(memory_ + pos_, bytes, static_cast<size_t>(count));
        pos_ = end;
        return count;
    }
    if (SetFilePointer(file_, pos_, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return -1;
    DWORD put = 0;
    if (!WriteFile(file_, bytes, static_cast<DWORD>(count), &put, nullptr) || LONG(put) != count)
        return -1;
    pos_ = end;
    return count;
}

bool MmioStream::Flush() {
    return true;  // writes go straight to the file or the block
}

MmioStream* FindMmio(HMMIO h) {
    std::lock_guard lock(S().mu);
    auto it = S().open.find(reinterpret_cast<uintptr_t>(h));
    return it == S().open.end() ? nullptr : it->second.get();
}

}  // namespace plat::winmm

using namespace plat::winmm;

extern "C" {

HMMIO WINAPI mmioOpenA(LPSTR pszFileName, LPMMIOINFO pmmioinfo, DWORD fdwOpen) {
    UINT error = 0;
    auto fail = [&](UINT code) -> HMMIO {
        if (pmmioinfo) pmmioinfo->wErrorRet = code;
        return nullptr;
    };
    if (fdwOpen & (MMIO_EXIST | MMIO_DELETE)) {
        if (!pszFileName) return fail(MMIOERR_FILENOTFOUND);
        BOOL ok = (fdwOpen & MMIO_DELETE)
                      ? DeleteFileA(pszFileName)
                      : GetFileAttributesA(pszFileName) != INVALID_FILE_ATTRIBUTES;
        if (!ok) return fail(OpenError(GetLastError()));
        return reinterpret_cast<HMMIO>(uintptr_t{TRUE});
    }
    MmioStream* s = nullptr;
    if (pmmioinfo && pmmioinfo->fccIOProc == FOURCC_MEM) {
        if (pszFileName && *pszFileName) return fail(MMIOERR_CANNOTOPEN);
        if (pmmioinfo->cchBuffer < 0 ||
            (!pmmioinfo->pchBuffer && pmmioinfo->cchBuffer == 0 && pmmioinfo->adwInfo[0] == 0))
            return fail(MMIOERR_OUTOFMEMORY);
        s = MmioStream::OpenMemory(pmmioinfo->pchBuffer, pmmioinfo->cchBuffer,
                                   pmmioinfo->adwInfo[0]);
    } else if (pmmioinfo && pmmioinfo->fccIOProc != 0 && pmmioinfo->fccIOProc != FOURCC_DOS) {
        return fail(MMIOERR_CANNOTOPEN);  // no other I/O procedure is installed
    } else {
        if (!pszFileName) return fail(MMIOERR_FILENOTFOUND);
        s = MmioStream::OpenFile(pszFileName, fdwOpen, &error);
        if (!s) return fail(error);
    }
    std::lock_guard lock(S().mu);
    const uintptr_t h = ++S().next;
    S().open[h] = std::unique_ptr<MmioStream>(s);
    if (pmmioinfo) {
        pmmioinfo->wErrorRet = 0;
        pmmioinfo->hmmio = reinterpret_cast<HMMIO>(h);
    }
    return reinterpret_cast<HMMIO>(h);
}

MMRESULT WINAPI mmioClose(HMMIO hmmio, UINT) {
    std::lock_guard lock(S().mu);
    return S().open.erase(reinterpret_cast<uintptr_t>(hmmio)) ? MMSYSERR_NOERROR
                                                              : MMSYSERR_INVALHANDLE;
}

LONG WINAPI mmioRead(HMMIO hmmio, LPSTR pch, LONG cch) {
    MmioStream* s = FindMmio(hmmio);
    return s ? s->Read(pch, cch) : -1;
}

LONG WINAPI mmioWrite(HMMIO hmmio, const char* pch, LONG cch) {
    MmioStream* s = FindMmio(hmmio);
    return s ? s->Write(pch, cch) : -1;
}

LONG WINAPI mmioSeek(HMMIO hmmio, LONG lOffset, int iOrigin) {
    MmioStream* s = FindMmio(hmmio);
    if (!s) return -1;
    int64_t base = 0;
    switch (iOrigin) {
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = s->Position();
            break;
        case SEEK_END:
            base = s->Size();
            break;
        default:
            return -1;
    }
    const int64_t to = base + lOffset;
    if (to < 0 || to > std::numeric_limits<LONG>::max() || !s->Seek(static_cast<LONG>(to)))
        return -1;
    return static_cast<LONG>(to);
}

MMRESULT WINAPI mmioFlush(HMMIO hmmio, UINT) {
    MmioStream* s = FindMmio(hmmio);
    if (!s) return MMSYSERR_INVALHANDLE;
    return s->Flush() ? MMSYSERR_NOERROR : MMIOERR_CANNOTWRITE;
}

FOURCC WINAPI mmioStringToFOURCCA(LPCSTR sz, UINT uFlags) {
    char c[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; sz && i < 4 && sz[i]; ++i) {
        c[i] = sz[i];
        if ((uFlags & MMIO_TOUPPER) && c[i] >= 'a' && c[i] <= 'z')
            c[i] = static_cast<char>(c[i] - 'a' + 'A');
    }
    return mmioFOURCC(c[0], c[1], c[2], c[3]);
}

}  // extern "C"
