// The text benchmarks' input: runs of 80 characters in the Macintosh
// character set (words of letters, some accented or capitalised, and
// punctuation) with their UTF-8 for cairo and code points for FreeType, and
// Arial (its Liberation file) at 12 points on a 1024 x 768 window port.
//
// QX_BENCH_QUICK set: 50 runs, so that a run under ctest stays short.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <string>
#include <vector>

#include "fonts/face_table.h"
#include "toolbox/font_table.h"
#include "toolbox/ports.h"
#include "window_port.h"

namespace qxbench {

constexpr int kPixels = 16;  // 12 points at 96 dpi
constexpr int kWidth = 1024, kHeight = 768;

// Accented letters of the Macintosh set and their Unicode code points, for
// cairo, which takes UTF-8.
struct Accented {
    unsigned char mac;
    const char* utf8;
};
constexpr Accented kAccented[] = {{0x8A, "\xC3\xA4"}, {0x9A, "\xC3\xB6"}, {0x9F, "\xC3\xBC"},
                                  {0x8E, "\xC3\xA9"}, {0x88, "\xC3\xA0"}, {0xA7, "\xC3\x9F"}};

struct Run {
    std::string mac, utf8;
};

// Runs of 80 characters: words of 2 to 9 letters, some accented, some
// capitalised, punctuation, from a fixed sequence.
inline const std::vector<Run>& Runs() {
    static const std::vector<Run> runs = [] {
        const int count = std::getenv("QX_BENCH_QUICK") ? 50 : 2000;
        std::vector<Run> out;
        unsigned seed = 4242;
        auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
        for (int i = 0; i < count; ++i) {
            Run run;
            while (run.mac.size() < 80) {
                const int length = 2 + static_cast<int>(next() % 8);
                for (int k = 0; k < length && run.mac.size() < 80; ++k) {
                    if (next() % 9 == 0) {
                        const Accented& a = kAccented[next() % 6];
                        run.mac += static_cast<char>(a.mac);
                        run.utf8 += a.utf8;
                        continue;
                    }
                    char c = static_cast<char>('a' + next() % 26);
                    if (k == 0 && next() % 5 == 0) c = static_cast<char>(c - 'a' + 'A');
                    run.mac += c;
                    run.utf8 += c;
                }
                if (run.mac.size() < 80) {
                    const char c = next() % 7 == 0 ? ",.;:!?"[next() % 6] : ' ';
                    run.mac += c;
                    run.utf8 += c;
                }
            }
            out.push_back(run);
        }
        return out;
    }();
    return runs;
}

inline std::string ArialFile() {
    return plat::fonts::FacesFor(plat::fonts::Device{}).front()->files[plat::fonts::kRegular];
}

inline int16_t Arial() {
    const unsigned char name[] = {5, 'A', 'r', 'i', 'a', 'l'};
    int16_t font = 0;
    GetFNum(name, &font);
    return font;
}

// A window port in Arial 12, transparent text.
struct ArialPort : qxbench::WindowPort {
    ArialPort() : qxbench::WindowPort(kWidth, kHeight) {
        InitFonts();
        ML_TextFont(&port, Arial());
        ML_TextSize(&port, 12);
        ML_TextMode(&port, 1);
    }
};

struct FreeType {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FreeType() {
        FT_Init_FreeType(&library);
        FT_New_Face(library, ArialFile().c_str(), 0, &face);
    }
    ~FreeType() {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
};

// FreeType's character codes of a run (its UTF-8 decoded).
inline std::vector<FT_UInt> CodesOf(const Run& run) {
    std::vector<FT_UInt> g;
    for (size_t i = 0; i < run.utf8.size(); ++i) {
        unsigned long code = static_cast<unsigned char>(run.utf8[i]);
        if (code >= 0xC0)
            code = ((code & 0x1F) << 6) | (static_cast<unsigned char>(run.utf8[++i]) & 0x3F);
        g.push_back(static_cast<FT_UInt>(code));
    }
    return g;
}

}  // namespace qxbench
