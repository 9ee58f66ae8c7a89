// Multimedia I/O: RIFF files built through the chunk calls and read by
// Python's wave module and soxi; WAVE files made by sox walked to the chunk
// sizes Python's chunk module reports; damaged chunk heads refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qxtest/sandbox.h"
#include "win/mmsystem.h"

namespace {

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen((command + " 2>&1").c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

std::vector<char> ReadAll(HMMIO h) {
    const LONG size = mmioSeek(h, 0, SEEK_END);
    std::vector<char> all(static_cast<size_t>(size));
    mmioSeek(h, 0, SEEK_SET);
    EXPECT_EQ(mmioRead(h, all.data(), size), size);
    return all;
}

void WriteHost(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<char> ReadHost(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// The chunk sequence the program writes: RIFF "WAVE", an 18-byte "fmt ",
// "data" with the samples; returns the end position.
LONG WriteWave(HMMIO h, const WAVEFORMATEX& f, const std::vector<char>& samples) {
    MMCKINFO riff{}, fmt{}, data{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    EXPECT_EQ(mmioCreateChunk(h, &riff, MMIO_CREATERIFF), 0u);
    fmt.ckid = mmioStringToFOURCCA("fmt", 0);
    EXPECT_EQ(mmioCreateChunk(h, &fmt, 0), 0u);
    char format[18];
    const WORD fields16[] = {f.wFormatTag, f.nChannels};
    std::memcpy(format, fields16, 4);
    std::memcpy(format + 4, &f.nSamplesPerSec, 4);
    std::memcpy(format + 8, &f.nAvgBytesPerSec, 4);
    const WORD tail[] = {f.nBlockAlign, f.wBitsPerSample, 0};
    std::memcpy(format + 12, tail, 6);
    EXPECT_EQ(mmioWrite(h, format, 18), 18);
    EXPECT_EQ(mmioAscend(h, &fmt, 0), 0u);
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    EXPECT_EQ(mmioCreateChunk(h, &data, 0), 0u);
    EXPECT_EQ(mmioWrite(h, samples.data(), LONG(samples.size())), LONG(samples.size()));
    EXPECT_EQ(mmioAscend(h, &data, 0), 0u);
    EXPECT_EQ(data.cksize, samples.size());
    EXPECT_EQ(mmioAscend(h, &riff, 0), 0u);
    EXPECT_EQ(mmioFlush(h, 0), 0u);
    return mmioSeek(h, 0, SEEK_CUR);
}

class Mmio : public qxtest::Sandbox {};

TEST_F(Mmio, WaveWrittenThroughChunksReadsInPythonAndSoxi) {
    struct Case {
        WORD channels, bits;
        DWORD rate;
        size_t frames;
        bool inMemory;
    };
    for (const Case& c : {Case{1, 8, 11025, 11, true}, Case{2, 16, 22050, 5, false}}) {
        SCOPED_TRACE(c.bits);
        const WORD align = static_cast<WORD>(c.channels * c.bits / 8);
        const WAVEFORMATEX f{WAVE_FORMAT_PCM, c.channels, c.rate, c.rate * align, align, c.bits, 0};
        std::vector<char> samples(c.frames * align);
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<char>(0x80 + i);
        std::vector<char> file;
        const std::string path = host("TEST.WAV");
        if (c.inMemory) {
            // A block of mmio's own that grows as it is written.
            MMIOINFO info{};
            info.fccIOProc = FOURCC_MEM;
            info.cchBuffer = 16;
            info.adwInfo[0] = 16;
            HMMIO h = mmioOpenA(nullptr, &info, MMIO_READWRITE | MMIO_CREATE);
            ASSERT_TRUE(h);
            const LONG end = WriteWave(h, f, samples);
            file = ReadAll(h);
            file.resize(static_cast<size_t>(end));
            mmioClose(h, 0);
            WriteHost(path, file);
        } else {
            char name[] = "C:\\TEST.WAV";
            HMMIO h = mmioOpenA(name, nullptr, MMIO_WRITE | MMIO_CREATE);
            ASSERT_TRUE(h);
            WriteWave(h, f, samples);
            mmioClose(h, 0);
            file = ReadHost(path);
        }
        // An odd "data" chunk is followed by its pad byte; the RIFF size covers it.
        EXPECT_EQ(file.size(), 12 + 26 + 8 + samples.size() + samples.size() % 2);
        uint32_t riffSize = 0;
        std::memcpy(&riffSize, file.data() + 4, 4);
        EXPECT_EQ(riffSize, file.size() - 8);
        EXPECT_EQ(Output(QX_RIFF_REFERENCE_SCRIPT " wave " + path),
                  std::to_string(c.rate) + " " + std::to_string(c.channels) + " " +
                      std::to_string(c.bits / 8) + " " + std::to_string(c.frames));
        EXPECT_EQ(Output(std::string(QX_SOXI) + " -r " + path), std::to_string(c.rate));
        EXPECT_EQ(Output(std::string(QX_SOXI) + " -c " + path), std::to_string(c.channels));
        EXPECT_EQ(Output(std::string(QX_SOXI) + " -b " + path), std::to_string(c.bits));
        EXPECT_EQ(Output(std::string(QX_SOXI) + " -s " + path), std::to_string(c.frames));
    }
}

// Every chunk inside the RIFF form, as "id size", joined like the script's.
std::string Walk(HMMIO h) {
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF) != 0) return "no RIFF WAVE";
    std::string out = "WAVE";
    MMCKINFO ck{};
    while (mmioDescend(h, &ck, &riff, 0) == 0) {
        out += "|" + std::string(reinterpret_cast<const char*>(&ck.ckid), 4) + " " +
               std::to_string(ck.cksize);
        if (mmioAscend(h, &ck, 0) != 0) return out + "|ascend failed";
    }
    return out;
}

TEST_F(Mmio, SoxFilesWalkToTheChunkSizesPythonReports) {
    const char* kinds[] = {"-b 8 -c 1", "-b 16 -c 2", "-b 8 -c 1 -e u-law", "-b 16 -c 1"};
    for (size_t i = 0; i < std::size(kinds); ++i) {
        SCOPED_TRACE(kinds[i]);
        const std::string path = host("SOX" + std::to_string(i) + ".WAV");
        ASSERT_EQ(Output(std::string(QX_SOX) + " -n -r 8000 " + kinds[i] + " " + path +
                         " synth 0.0101 sine 440"),
                  "");
        if (i == 3) Output(QX_RIFF_REFERENCE_SCRIPT " insert-list " + path);
        const std::string expected = Output(QX_RIFF_REFERENCE_SCRIPT " chunks " + path);
        if (i == 3) {
            EXPECT_NE(expected.find("|LIST 24|data"), std::string::npos) << expected;
        }
        char name[64];
        std::snprintf(name, sizeof name, "C:\\SOX%zu.WAV", i);
        HMMIO h = mmioOpenA(name, nullptr, MMIO_READ);
        ASSERT_TRUE(h);
        EXPECT_EQ(Walk(h), expected);
        // "data" found past the others, read to its end and no further.
        mmioSeek(h, 0, SEEK_SET);
        MMCKINFO riff{}, data{};
        riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
        ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), 0u);
        data.ckid = mmioFOURCC('d', 'a', 't', 'a');
        ASSERT_EQ(mmioDescend(h, &data, &riff, MMIO_FINDCHUNK), 0u);
        std::vector<char> all(data.cksize + 100);
        EXPECT_EQ(mmioRead(h, all.data(), LONG(all.size())), LONG(data.cksize));
        mmioClose(h, 0);
    }
}

// RIFF bytes in memory: chunks as id, size and data (no pad unless given).
struct Riff {
    std::vector<char> bytes;
    Riff& Id(const char* id) {
        bytes.insert(bytes.end(), id, id + 4);
        return *this;
    }
    Riff& Size(uint32_t n) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(n >> (8 * i)));
        return *this;
    }
    Riff& Data(const char* d) {
        bytes.insert(bytes.end(), d, d + std::strlen(d));
        return *this;
    }
};

HMMIO OverMemory(std::vector<char>& bytes) {
    MMIOINFO info{};
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = bytes.data();
    info.cchBuffer = LONG(bytes.size());
    return mmioOpenA(nullptr, &info, MMIO_READ);
}

TEST_F(Mmio, ChunkHeadsAreTrustedOnlyAsFarAsTheirParentAndTheData) {
    struct Case {
        const char* what;
        Riff riff;
        MMRESULT riffResult, childResult;
    };
    const Case cases[] = {
        {"child runs past its parent",
         Riff().Id("RIFF").Size(16).Data("WAVE").Id("abcd").Size(100).Data("12345678"), 0,
         MMIOERR_INVALIDFILE},
        {"form runs past the data", Riff().Id("RIFF").Size(1000).Data("WAVEabcd"),
         MMIOERR_INVALIDFILE, 0},
        {"form too short for its type", Riff().Id("RIFF").Size(2).Data("WA"), MMIOERR_INVALIDFILE,
         0},
        {"child head cut off", Riff().Id("RIFF").Size(10).Data("WAVEabcd12"), 0,
         MMIOERR_CHUNKNOTFOUND},
        {"last odd chunk without its pad byte",
         Riff().Id("RIFF").Size(15).Data("WAVE").Id("abcd").Size(3).Data("xyz"), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> bytes = c.riff.bytes;
        HMMIO h = OverMemory(bytes);
        ASSERT_TRUE(h);
        MMCKINFO riff{}, ck{};
        riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
        ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), c.riffResult);
        if (c.riffResult == 0) {
            EXPECT_EQ(mmioDescend(h, &ck, &riff, 0), c.childResult);
            if (c.childResult == 0) {
                char got[16] = {};
                EXPECT_EQ(mmioRead(h, got, 16), 3);  // stops at the chunk's end
                EXPECT_STREQ(got, "xyz");
                EXPECT_EQ(mmioAscend(h, &ck, 0), 0u);
                EXPECT_EQ(mmioDescend(h, &ck, &riff, 0), UINT{MMIOERR_CHUNKNOTFOUND});
            }
        }
        mmioClose(h, 0);
    }
}

TEST_F(Mmio, MissingChunksAndFilesAndFixedBlocks) {
    std::vector<char> bytes =
        Riff().Id("RIFF").Size(16).Data("WAVE").Id("fmt ").Size(4).Data("abcd").bytes;
    HMMIO h = OverMemory(bytes);
    MMCKINFO riff{}, ck{};
    riff.fccType = mmioFOURCC('A', 'V', 'I', ' ');
    EXPECT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), UINT{MMIOERR_CHUNKNOTFOUND});
    EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), 0);  // the position where it was
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), 0u);
    EXPECT_EQ(riff.cksize, 16u);
    EXPECT_EQ(riff.dwDataOffset, 8u);
    ck.ckid = mmioFOURCC('d', 'a', 't', 'a');
    EXPECT_EQ(mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK), UINT{MMIOERR_CHUNKNOTFOUND});
    EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), 12);
    // A block the caller gave does not grow.
    mmioSeek(h, 0, SEEK_END);
    EXPECT_EQ(mmioWrite(h, "x", 1), -1);
    mmioClose(h, 0);

    MMIOINFO info{};
    char missing[] = "C:\\NONE.WAV";
    EXPECT_FALSE(mmioOpenA(missing, &info, MMIO_READ));
    EXPECT_EQ(info.wErrorRet, UINT{MMIOERR_FILENOTFOUND});
    EXPECT_EQ(mmioStringToFOURCCA("ab", MMIO_TOUPPER), mmioFOURCC('A', 'B', ' ', ' '));
}

}  // namespace
