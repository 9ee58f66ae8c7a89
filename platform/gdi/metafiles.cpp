// Metafile handles: the checked header, the bits in and out, copies and
// metafile files.
#include <cstring>

#include "gdi/metafile.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/memory.h"

namespace plat::gdi {

bool ReadMetaHeader(const uint8_t* bits, size_t size, MetaHeader& out) {
    if (!bits || size < kMetaHeaderBytes) return false;
    const WORD type = Word(bits), headerWords = Word(bits + 2), version = Word(bits + 4);
    if ((type != 1 && type != 2) || headerWords != kMetaHeaderBytes / 2 ||
        (version != 0x0100 && version != kMetaVersion))
        return false;
    out.type = type;
    out.sizeWords = Dword(bits + 6);
    out.objects = Word(bits + 10);
    out.maxRecordWords = Dword(bits + 12);
    return true;
}

std::vector<uint8_t> MetaHeaderBytes(const MetaHeader& h) {
    std::vector<uint8_t> b;
    PutWord(b, h.type);
    PutWord(b, kMetaHeaderBytes / 2);
    PutWord(b, kMetaVersion);
    PutDword(b, h.sizeWords);
    PutWord(b, h.objects);
    PutDword(b, h.maxRecordWords);
    PutWord(b, 0);
    return b;
}

HMETAFILE AddMetafile(std::vector<uint8_t> bits) {
    auto m = std::make_unique<Metafile>();
    m->bits = std::move(bits);
    auto lock = Lock();
    return HandleAs<HMETAFILE>(AddObject(std::move(m)));
}

}  // namespace plat::gdi

using namespace plat::gdi;

namespace {

HMETAFILE FromBits(std::vector<uint8_t> bits) {
    MetaHeader h;
    if (!ReadMetaHeader(bits.data(), bits.size(), h)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return AddMetafile(std::move(bits));
}

// At most this many bytes in a metafile file (a 32-bit size in words).
constexpr DWORD kMaxMetafileFile = 0x7FFFFFFF;

}  // namespace

void plat::gdi::FreeMetafilePict(HGLOBAL block) {
    if (!block) return;
    if (GlobalSize(block) >= sizeof(METAFILEPICT)) {
        if (const auto* pict = static_cast<const METAFILEPICT*>(GlobalLock(block))) {
            if (pict->hMF) DeleteMetaFile(pict->hMF);
            GlobalUnlock(block);
        }
    }
    GlobalFree(block);
}

extern "C" {

BOOL WINAPI DeleteMetaFile(HMETAFILE hmf) {
    auto lock = Lock();
    if (!Get<Metafile>(hmf)) return FALSE;
    RemoveObject(hmf);
    return TRUE;
}

UINT WINAPI GetMetaFileBitsEx(HMETAFILE hmf, UINT nSize, LPVOID lpBuffer) {
    auto lock = Lock();
    const Metafile* m = Get<Metafile>(hmf);
    if (!m) return 0;
    const UINT size = static_cast<UINT>(m->bits.size());
    if (!lpBuffer) return size;
    if (nSize < size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpBuffer, m->bits.data(), size);
    return size;
}

HMETAFILE WINAPI SetMetaFileBitsEx(UINT nSize, const BYTE* lpData) {
    if (!lpData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return FromBits(std::vector<uint8_t>(lpData, lpData + nSize));
}

HMETAFILE WINAPI CopyMetaFileA(HMETAFILE hmf, LPCSTR pszFile) {
    std::vector<uint8_t> bits;
    {
        auto lock = Lock();
        const Metafile* m = Get<Metafile>(hmf);
        if (!m) return nullptr;
        bits = m->bits;
    }
    if (!pszFile) return AddMetafile(std::move(bits));
    if (bits.size() >= 2) bits[0] = 2;  // now a disk metafile
    if (!WriteMetafileBits(pszFile, bits)) return nullptr;
    return GetMetaFileA(pszFile);
}

HMETAFILE WINAPI GetMetaFileA(LPCSTR pszFile) {
    if (!pszFile) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HANDLE f = CreateFileA(pszFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return nullptr;
    const DWORD size = GetFileSize(f, nullptr);
    std::vector<uint8_t> bits;
    DWORD read = 0;
    bool ok = size != INVALID_FILE_SIZE && size <= kMaxMetafileFile;
    if (ok) {
        bits.resize(size);
        ok = ReadFile(f, bits.data(), size, &read, nullptr) && read == size;
    }
    CloseHandle(f);
    if (!ok) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return FromBits(std::move(bits));
}

}  // extern "C"
