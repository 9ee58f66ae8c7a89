// Fuzz target: RIFF bytes as they arrive in containers and on the clipboard,
// walked through a memory I/O stream over a block of exactly their size:
// every chunk is descended into (forms and lists to a few levels), its data
// read and left again. Each call either refuses a chunk or stays inside the
// block and the chunk.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_target.h"
#include "win/mmsystem.h"

const long kFuzzReplayRuns = 200000;

namespace {

void Put32(FuzzInput& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutText(FuzzInput& out, const char* s) {
    out.insert(out.end(), s, s + std::strlen(s));
}

void Walk(HMMIO h, const MMCKINFO* parent, int depth) {
    MMCKINFO ck{};
    while (mmioDescend(h, &ck, parent, 0) == MMSYSERR_NOERROR) {
        // The stream keeps reads inside the chunk: never more than its size.
        char data[64];
        const LONG got = mmioRead(h, data, sizeof data);
        if (got < 0 || (ck.ckid != FOURCC_RIFF && ck.ckid != FOURCC_LIST && DWORD(got) > ck.cksize))
            std::abort();
        if ((ck.ckid == FOURCC_RIFF || ck.ckid == FOURCC_LIST) && depth < 4) {
            mmioSeek(h, LONG(ck.dwDataOffset + 4), SEEK_SET);
            Walk(h, &ck, depth + 1);
        }
        if (mmioAscend(h, &ck, 0) != MMSYSERR_NOERROR) return;
    }
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    FuzzInput wave;
    PutText(wave, "RIFF");
    Put32(wave, 4 + 26 + 8 + 5 + 1 + 20);
    PutText(wave, "WAVEfmt ");
    Put32(wave, 18);
    const uint8_t fmt[18] = {1, 0, 1, 0, 0x11, 0x2B, 0, 0, 0x11, 0x2B, 0, 0, 1, 0, 8, 0, 0, 0};
    wave.insert(wave.end(), fmt, fmt + 18);
    PutText(wave, "LIST");
    Put32(wave, 12);
    PutText(wave, "INFOICMT");
    Put32(wave, 0);
    PutText(wave, "data");
    Put32(wave, 5);
    PutText(wave, "\x80\x81\x82\x83\x84");
    wave.push_back(0);
    FuzzInput unpadded(wave.begin(), wave.end() - 1);
    unpadded[4] = static_cast<uint8_t>(unpadded[4] - 1);
    return {wave, unpadded};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WriteSeedsIfAsked();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> block(data, data + size);
    MMIOINFO info{};
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = block.data();
    info.cchBuffer = static_cast<LONG>(size);
    HMMIO h = mmioOpenA(nullptr, &info, MMIO_READ);
    if (!h) return 0;
    Walk(h, nullptr, 0);
    mmioClose(h, 0);
    return 0;
}
