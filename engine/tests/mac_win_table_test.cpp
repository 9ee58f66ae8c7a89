// The engine's Macintosh <-> Windows tables against the system's converters.
#include "files/mac_win_table.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>

namespace {

// One byte through iconv; nothing when the target set lacks the character
// (or the source byte is unassigned).
std::optional<uint8_t> Convert(const char* to, const char* from, uint8_t byte) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    char in = static_cast<char>(byte), out[8];
    char* ip = &in;
    char* op = out;
    size_t inLeft = 1, outLeft = sizeof out;
    const size_t r = iconv(cd, &ip, &inLeft, &op, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || sizeof out - outLeft != 1) return std::nullopt;
    return static_cast<uint8_t>(out[0]);
}

struct Pair {
    uint8_t win, mac;
};

// Where the pair differs from the converters on purpose: the euro sign is
// never mapped. Windows 0x80 goes to Macintosh 0xAD (the not-equal sign),
// and the Macintosh euro position 0xDB to the currency sign Windows 0xA4.
const Pair kDeliberate[] = {{0x80, 0xAD}, {0xA4, 0xDB}};

// Characters only one set holds, paired in ascending order of both codes
// (the Windows bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D are unassigned).
const Pair kLeftOver[] = {
    {0x81, 0xB0}, {0x8A, 0xB2}, {0x8D, 0xB3}, {0x8E, 0xB6}, {0x8F, 0xB7}, {0x90, 0xB8},
    {0x9A, 0xB9}, {0x9D, 0xBA}, {0x9E, 0xBD}, {0xA6, 0xC3}, {0xAD, 0xC5}, {0xB2, 0xC6},
    {0xB3, 0xD7}, {0xB9, 0xDA}, {0xBC, 0xDE}, {0xBD, 0xDF}, {0xBE, 0xF0}, {0xD0, 0xF5},
    {0xD7, 0xF9}, {0xDD, 0xFA}, {0xDE, 0xFB}, {0xF0, 0xFD}, {0xFD, 0xFE}, {0xFE, 0xFF},
};

TEST(MacWinTable, AgreesWithTheSystemConvertersExceptWhereListed) {
    ASSERT_TRUE(Convert("CP1252", "MACINTOSH", 'A').has_value()) << "iconv lacks the converters";
    bool listedWin[256] = {}, listedMac[256] = {};
    for (const Pair& p : kDeliberate) {
        listedWin[p.win] = listedMac[p.mac] = true;
        EXPECT_EQ(engine::kWinToMac[p.win], p.mac);
        EXPECT_EQ(engine::kMacToWin[p.mac], p.win);
    }
    for (const Pair& p : kLeftOver) {
        listedWin[p.win] = listedMac[p.mac] = true;
        EXPECT_EQ(engine::kWinToMac[p.win], p.mac) << int(p.win);
        EXPECT_EQ(engine::kMacToWin[p.mac], p.win) << int(p.mac);
        EXPECT_FALSE(Convert("MACINTOSH", "CP1252", p.win).has_value()) << int(p.win);
        EXPECT_FALSE(Convert("CP1252", "MACINTOSH", p.mac).has_value()) << int(p.mac);
    }
    for (int b = 0; b < 256; ++b) {
        if (b < 128) {
            EXPECT_EQ(engine::kMacToWin[b], b);
            EXPECT_EQ(engine::kWinToMac[b], b);
        }
        if (!listedMac[b]) {
            EXPECT_EQ(Convert("CP1252", "MACINTOSH", static_cast<uint8_t>(b)),
                      std::optional<uint8_t>(engine::kMacToWin[b]))
                << "Macintosh " << b;
        }
        if (!listedWin[b]) {
            EXPECT_EQ(Convert("MACINTOSH", "CP1252", static_cast<uint8_t>(b)),
                      std::optional<uint8_t>(engine::kWinToMac[b]))
                << "Windows " << b;
        }
        EXPECT_EQ(engine::kWinToMac[engine::kMacToWin[b]], b);  // inverse permutations
    }
}

}  // namespace
