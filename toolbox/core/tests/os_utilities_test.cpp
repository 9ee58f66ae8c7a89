/*
 * Pins down the fixed answers and debug texts of system calls that do no real work, then checks
 * the bit, shift and byte-swap helpers. The first test runs its calls from one table and compares
 * both the result and the debug output they leave behind. The helpers work on plain values and
 * buffers, so their tests do without the sandbox.
 */
#include "toolbox/os_utilities.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "plat/control.h"
#include "qxtest/sandbox.h"
#include "toolbox/bit_ops.h"

namespace {

using OsUtilities = qxtest::Sandbox;

TEST_F(OsUtilities, EntryPointsWithoutFunction) {
    struct Case {
        const char* name;
        // Calls that return nothing join the table through the comma operator, as in "SetUpA5(),
        // 0"; their 0 only fills the result column.
        std::function<int32_t()> call;
        int32_t result;
        // Compared character for character: some texts end in a period and newline, some in a
        // newline alone, some in neither.
        std::string output;
    } const cases[] = {
        {"KeyTrans", [] { return KeyTrans(nullptr, 0x1234, nullptr); }, 0x1234,
         "KeyTrans not finished.\n"},
        {"DTInstall", [] { return int32_t{DTInstall(nullptr)}; }, -1, "DTInstall not finished.\n"},
        {"SetTrapAddress", [] { return SetTrapAddress(nullptr, 1), 0; }, 0,
         "SetTrapAddress not finished.\n"},
        {"NSetTrapAddress", [] { return NSetTrapAddress(nullptr, 1, 0), 0; }, 0,
         "NSetTrapAddress not finished\n"},
        {"GetTrapAddress", [] { return GetTrapAddress(1); }, -1, ""},
        {"NGetTrapAddress", [] { return NGetTrapAddress(1, 0); }, -1, ""},
        {"Enqueue", [] { return Enqueue(nullptr, nullptr), 0; }, 0, "Enqueue not finished.\n"},
        {"Dequeue", [] { return int32_t{Dequeue(nullptr, nullptr)}; }, -1,
         "Dequeue not finished.\n"},
        {"SetCurrentA5", [] { return SetCurrentA5(); }, -1, "SetCurrentA5 not finished.\n"},
        {"SetA5", [] { return SetA5(0); }, -1, "SetA5 not finished"},
        {"SetUpA5", [] { return SetUpA5(), 0; }, 0, "SetUpA5 not finished"},
        {"RestoreA5", [] { return RestoreA5(), 0; }, 0, "RestoreA5 not finished"},
        {"Restart", [] { return Restart(), 0; }, 0, "Restart not finished"},
        {"GetMMUMode", [] { return int32_t{GetMMUMode()}; }, 0, ""},
        {"WriteParam", [] { return int32_t{WriteParam()}; }, 0, ""},
        {"InitToolUtil", [] { return InitToolUtil(), 0; }, 0, ""},
        {"DebugStr", [] { return DebugStr(reinterpret_cast<const unsigned char*>("\x04Stop")), 0; },
         0, "Stop\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.call(), c.result) << c.name;
        // Taking the output also empties it; otherwise the rows that expect no text would see that
        // of the row before.
        EXPECT_EQ(plat::TakeDebugOutput(), c.output) << c.name;
    }

    // Starting from 5 proves that the 0 was written by the call.
    int8_t mode = 5;
    SwapMMUMode(&mode);
    EXPECT_EQ(mode, 0);
    int16_t rom = 0, machine = 0;
    Environs(&rom, &machine);
    EXPECT_EQ(rom, 117);
    EXPECT_EQ(machine, 2);
    const unsigned char* params = GetSysPPtr();
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params[0], 0xA8);
    // Repeated calls give the same block, not a fresh copy.
    EXPECT_EQ(GetSysPPtr(), params);
}

TEST(BitOps, BitsCountFromTheTopOfTheFirstByte) {
    unsigned char bytes[3] = {0, 0, 0};
    struct Case {
        int32_t n;
        size_t byte;
        unsigned char mask;
    } const cases[] = {{0, 0, 0x80}, {7, 0, 0x01}, {8, 1, 0x80}, {13, 1, 0x04}, {23, 2, 0x01}};
    // Bit n lies in byte n / 8 under mask 0x80 >> (n % 8): 13 gives byte 1 and 0x80 >> 5 = 0x04.
    // Comparing the whole byte also shows that its other bits stay untouched, and clearing it
    // leaves the shared buffer ready for the next row.
    for (const auto& c : cases) {
        EXPECT_FALSE(BitTst(bytes, c.n)) << c.n;
        BitSet(bytes, c.n);
        EXPECT_EQ(bytes[c.byte], c.mask) << c.n;
        EXPECT_TRUE(BitTst(bytes, c.n)) << c.n;
        BitClr(bytes, c.n);
        EXPECT_EQ(bytes[c.byte], 0) << c.n;
    }
}

TEST(BitOps, ShiftsAndSwaps) {
    struct Case {
        int32_t a, n, result;
    } const cases[] = {
        {-16, 2, -4},    {256, 4, 16},        {256, 36, 16},  // n mod 32
        {-1, 31, -1},    {0x40000000, -1, 0},                 // -1 mod 32 = 31
        {1234, 0, 1234},
    };
    // The shift copies the sign bit, so -16 >> 2 is -4. The count is reduced modulo 32 first,
    // because C++ leaves shifts by a negative count or by 32 and more undefined: 36 acts as 4 and
    // gives 256 >> 4 = 16.
    for (const auto& c : cases) EXPECT_EQ(BSR(c.a, c.n), c.result) << c.a << " >> " << c.n;
    EXPECT_EQ(BitAnd(0x0FF0, 0x3C3C), 0x0C30);
    EXPECT_EQ(BAND(-1, 0x55), 0x55);
    EXPECT_EQ(SwapBytes16(0x1234), 0x3412);
    EXPECT_EQ(SwapBytes32(0x11223344u), 0x44332211u);
}

}  // namespace
