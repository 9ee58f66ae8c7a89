// RIFF chunks over a multimedia I/O stream. A chunk is its id, its size (of
// the data after these 8 bytes, little-endian) and its data, padded to an
// even length; a RIFF or LIST chunk's data begins with its form type. The
// bytes come from containers and the clipboard, so a chunk head is trusted
// only as far as its parent and the data reach.
#include <algorithm>
#include <iterator>
#include <limits>

#include "winmm/mmio_stream.h"

using namespace plat::winmm;

namespace {

DWORD Le32(const unsigned char* p) {
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}
void PutLe32(char* p, DWORD v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(v >> (8 * i));
}

bool HasFormType(FOURCC id) {
    return id == FOURCC_RIFF || id == FOURCC_LIST;
}

// Reads exactly `count` bytes at `at`, outside any chunk's limit.
bool ReadHead(MmioStream& s, uint64_t at, unsigned char* out, LONG count) {
    if (at > uint64_t(std::numeric_limits<LONG>::max())) return false;
    const auto ends = std::move(s.chunkEnds);
    s.chunkEnds.clear();
    const bool ok =
        s.Seek(static_cast<LONG>(at)) && s.Read(reinterpret_cast<char*>(out), count) == count;
    s.chunkEnds = ends;
    return ok;
}

}  // namespace

extern "C" {

MMRESULT WINAPI mmioDescend(HMMIO hmmio, LPMMCKINFO pmmcki, LPCMMCKINFO pmmckiParent,
                            UINT fuDescend) {
    MmioStream* s = FindMmio(hmmio);
    if (!s) return MMSYSERR_INVALHANDLE;
    if (!pmmcki) return MMSYSERR_INVALPARAM;
    const FOURCC wantId = (fuDescend & MMIO_FINDRIFF)   ? FOURCC_RIFF
                          : (fuDescend & MMIO_FINDLIST) ? FOURCC_LIST
                                                        : pmmcki->ckid;
    const bool findId = (fuDescend & (MMIO_FINDCHUNK | MMIO_FINDRIFF | MMIO_FINDLIST)) != 0;
    const bool findType = (fuDescend & (MMIO_FINDRIFF | MMIO_FINDLIST)) != 0;
    const FOURCC wantType = pmmcki->fccType;
    const LONG start = s->Position();
    // Where the chunks being walked end: the parent's data, or the data.
    uint64_t limit = uint64_t(s->Size());
    if (pmmckiParent)
        limit = std::min(limit, uint64_t(pmmckiParent->dwDataOffset) + pmmckiParent->cksize);
    uint64_t at = uint64_t(start);
    for (;;) {
        unsigned char head[8];
        if (at + 8 > limit || !ReadHead(*s, at, head, 8)) break;
        const FOURCC id = Le32(head);
        const DWORD size = Le32(head + 4);
        const uint64_t data = at + 8;
        if (size > limit - data || (HasFormType(id) && size < 4)) {
            s->Seek(start);
            return MMIOERR_INVALIDFILE;
        }
        FOURCC type = 0;
        if (HasFormType(id)) {
            unsigned char t[4];
            if (!ReadHead(*s, data, t, 4)) break;
            type = Le32(t);
        }
        if ((!findId || id == wantId) && (!findType || type == wantType)) {
            pmmcki->ckid = id;
            pmmcki->cksize = size;
            pmmcki->fccType = type;
            pmmcki->dwDataOffset = static_cast<DWORD>(data);
            pmmcki->dwFlags = 0;
            s->Seek(static_cast<LONG>(data + (HasFormType(id) ? 4 : 0)));
            s->chunkEnds.push_back(data + size);
            return MMSYSERR_NOERROR;
        }
        if (!findId) break;
        at = data + size + (size & 1);
    }
    s->Seek(start);
    return MMIOERR_CHUNKNOTFOUND;
}

MMRESULT WINAPI mmioAscend(HMMIO hmmio, LPMMCKINFO pmmcki, UINT) {
    MmioStream* s = FindMmio(hmmio);
    if (!s) return MMSYSERR_INVALHANDLE;
    if (!pmmcki) return MMSYSERR_INVALPARAM;
    uint64_t end = uint64_t(pmmcki->dwDataOffset) + pmmcki->cksize;
    if (pmmcki->dwFlags & MMIO_DIRTY) {
        // A created chunk holds what was written up to the position.
        const LONG pos = s->Position();
        if (pos < LONG(pmmcki->dwDataOffset) || pmmcki->dwDataOffset < 4)
            return MMIOERR_CANNOTWRITE;
        const DWORD size = static_cast<DWORD>(pos) - pmmcki->dwDataOffset;
        if (size != pmmcki->cksize) {
            char le[4];
            PutLe32(le, size);
            if (!s->Seek(static_cast<LONG>(pmmcki->dwDataOffset - 4)) || s->Write(le, 4) != 4)
                return MMIOERR_CANNOTWRITE;
            pmmcki->cksize = size;
        }
        end = uint64_t(pmmcki->dwDataOffset) + size;
        s->Seek(static_cast<LONG>(end));
        if (size & 1) {
            const char pad = 0;
            if (s->Write(&pad, 1) != 1) return MMIOERR_CANNOTWRITE;
        }
        pmmcki->dwFlags &= ~DWORD{MMIO_DIRTY};
    } else {
        // Past the pad byte when there is one: a last chunk may lack it.
        const uint64_t past = std::min<uint64_t>(end + (pmmcki->cksize & 1), uint64_t(s->Size()));
        if (past > uint64_t(std::numeric_limits<LONG>::max()) ||
            !s->Seek(static_cast<LONG>(std::max(past, end))))
            return MMIOERR_CANNOTSEEK;
    }
    // Leave this chunk (and any not ascended from inside it).
    auto it = std::find(s->chunkEnds.rbegin(), s->chunkEnds.rend(), end);
    if (it != s->chunkEnds.rend()) s->chunkEnds.erase(std::prev(it.base()), s->chunkEnds.end());
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI mmioCreateChunk(HMMIO hmmio, LPMMCKINFO pmmcki, UINT fuCreate) {
    MmioStream* s = FindMmio(hmmio);
    if (!s) return MMSYSERR_INVALHANDLE;
    if (!pmmcki) return MMSYSERR_INVALPARAM;
    if (fuCreate & MMIO_CREATERIFF) pmmcki->ckid = FOURCC_RIFF;
    if (fuCreate & MMIO_CREATELIST) pmmcki->ckid = FOURCC_LIST;
    const bool typed = HasFormType(pmmcki->ckid);
    char head[12];
    PutLe32(head, pmmcki->ckid);
    PutLe32(head + 4, pmmcki->cksize);
    PutLe32(head + 8, pmmcki->fccType);
    const LONG at = s->Position();
    const LONG length = typed ? 12 : 8;
    if (s->Write(head, length) != length) return MMIOERR_CANNOTWRITE;
    pmmcki->dwDataOffset = static_cast<DWORD>(at + 8);
    pmmcki->dwFlags = MMIO_DIRTY;
    return MMSYSERR_NOERROR;
}

}  // extern "C"
