// Shared fixture of the sound tests: a desktop with the resource library
// and the 3-D painter, a fresh memory zone, a visible window, and sounds
// built byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qxtest/desktop.h"
#include "toolbox/memory.h"
#include "toolbox/settings.h"
#include "toolbox/sound.h"
#include "toolbox/ui_painter.h"
#include "win/windows.h"

namespace qxtest {

using Bytes = std::vector<uint8_t>;

// Stores the low bytes of v, highest first, and overwrites what is there, which lets tests patch
// single fields of a finished sound. The vector grows with zeros when the field reaches past its
// end and never shrinks: PutBig(s, 6, 0x80, 4) writes 00 00 00 80.
inline void PutBig(Bytes& out, size_t at, uint32_t v, int bytes) {
    if (out.size() < at + size_t(bytes)) out.resize(at + size_t(bytes), 0);
    for (int i = 0; i < bytes; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * (bytes - 1 - i)));
}
inline uint32_t GetBig(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}
// Starts from the last byte, which is the highest in WAVE fields: 22 56 00 00 reads as 0x5622, or
// 22050.
inline uint32_t GetLittle(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// A sound header (22 bytes) and its samples.
inline Bytes SoundHeader(uint32_t rate, const Bytes& samples, uint32_t samplePointer = 0,
                         uint8_t encoding = 0) {
    // A sample pointer of 0 means that the samples follow the header directly. The length is at 4
    // and the rate at 8 as 16.16 fixed point, so the whole hertz must fit in 16 bits.
    Bytes h(22, 0);
    PutBig(h, 0, samplePointer, 4);
    PutBig(h, 4, uint32_t(samples.size()), 4);
    PutBig(h, 8, rate << 16, 4);
    h[20] = encoding;
    h[21] = 60;
    h.insert(h.end(), samples.begin(), samples.end());
    return h;
}

// A format-1 sound: one data type, the commands given (command word and
// parameter 2), then the parts appended.
inline Bytes FormatOne(const std::vector<std::pair<uint16_t, uint32_t>>& commands) {
    // The fixed part takes 12 bytes and each command 8, so data appended after one command starts
    // at 20 and after two at 28. Callers work out their header offsets from this.
    Bytes s;
    PutBig(s, 0, 1, 2);
    PutBig(s, 2, 1, 2);
    PutBig(s, 4, 5, 2);
    PutBig(s, 6, 0x80, 4);
    PutBig(s, 10, uint32_t(commands.size()), 2);
    size_t at = 12;
    for (const auto& [word, parameter] : commands) {
        PutBig(s, at, word, 2);
        PutBig(s, at + 2, 0, 2);
        PutBig(s, at + 4, parameter, 4);
        at += 8;
    }
    return s;
}

// A format-1 sound as this library writes it: one buffer command, the
// header at 20.
inline Bytes OneSound(uint32_t rate, const Bytes& samples) {
    // The top bit of 0x8051 marks the parameter as an offset from the sound's start. With the
    // header at 20 and 22 bytes long, the samples begin at 42.
    Bytes s = FormatOne({{0x8051, 20}});
    const Bytes header = SoundHeader(rate, samples);
    s.insert(s.end(), header.begin(), header.end());
    return s;
}

// Steps by 3 and wraps at 256, so no value repeats within 256 samples and swapped or shifted data
// shows.
inline Bytes Ramp(size_t count, uint8_t start) {
    Bytes b(count);
    for (size_t i = 0; i < count; ++i) b[i] = uint8_t(start + i * 3);
    return b;
}

// SetUp goes from the desktop to the memory zone, the resources and the painter, and TearDown runs
// back the other way.
class SoundTest : public Desktop {
  protected:
    void SetUp() override {
        Desktop::SetUp();
        ASSERT_EQ(MemInitZone(), noErr);
        // Static, so the library is loaded once and stays loaded for later tests of the process.
        static HMODULE resources = LoadLibraryA("QXRSRC.DLL");
        ASSERT_NE(resources, nullptr);
        ASSERT_TRUE(SetQXToolsResourceInstance(resources));
        ASSERT_TRUE(WinUiInit());
        WNDCLASSA wc{};
        if (!GetClassInfoA(nullptr, "QxtSoundOwner", &wc)) {
            wc.lpfnWndProc = DefWindowProcA;
            wc.lpszClassName = "QxtSoundOwner";
            RegisterClassA(&wc);
        }
        window_ = CreateWindowExA(0, "QxtSoundOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                  0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        // A test may have destroyed the window already.
        if (IsWindow(window_)) DestroyWindow(window_);
        WinUiClose();
        MemFreeZone();
        Desktop::TearDown();
    }
    static Handle HandleOf(const Bytes& bytes) {
        Handle h = nullptr;
        EXPECT_EQ(MemNewHandle(&h, uint32_t(bytes.size()), 0), noErr);
        if (h && !bytes.empty()) std::copy(bytes.begin(), bytes.end(), *h);
        return h;
    }
    static Bytes Contents(Handle h) {
        uint32_t size = 0;
        MemGetHandleSize(h, &size);
        return Bytes(*h, *h + size);
    }
    static Bytes Contents(HGLOBAL g) {
        const auto* p = static_cast<const uint8_t*>(GlobalLock(g));
        Bytes b(p, p + GlobalSize(g));
        GlobalUnlock(g);
        return b;
    }
    HWND window_ = nullptr;
};

}  // namespace qxtest
