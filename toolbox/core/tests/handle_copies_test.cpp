/*
 * Checks the routines that copy bytes between plain pointers, handles and Windows global memory.
 * NewHandle builds a handle through PtrToHand, itself one of the routines under test, and Contents
 * from the fixture reads a handle back as a string. One test follows a handle through successive
 * copies and appends, one goes through refused arguments, and one takes bytes to global memory and
 * back.
 */
#include "toolbox/handle_copies.h"

#include <gtest/gtest.h>

#include <string>

#include "utilities_fixture.h"
#include "win/memory.h"

namespace {

using HandleCopies = qxtest::UtilitiesTest;

Handle NewHandle(const std::string& bytes) {
    Handle h = nullptr;
    EXPECT_EQ(PtrToHand(bytes.data(), &h, static_cast<int32_t>(bytes.size())), noErr);
    return h;
}

TEST_F(HandleCopies, CopiesAndAppends) {
    Handle a = NewHandle("abc");
    EXPECT_EQ(Contents(a), "abc");

    Handle copy = a;
    // HandToHand replaces the handle in the variable it is given, so the original has to be kept
    // in a.
    ASSERT_EQ(HandToHand(&copy), noErr);
    EXPECT_NE(copy, a);
    EXPECT_EQ(Contents(copy), "abc");

    EXPECT_EQ(PtrAndHand("de", copy, 2), noErr);
    EXPECT_EQ(Contents(copy), "abcde");
    // The source comes first and the destination second, so "abc" is added after "abcde".
    EXPECT_EQ(HandAndHand(a, copy), noErr);
    EXPECT_EQ(Contents(copy), "abcdeabc");
    // Source and destination are one block here, which grows during the call. The three bytes to
    // add must be those present before it grew.
    EXPECT_EQ(HandAndHand(a, a), noErr);  // onto itself
    EXPECT_EQ(Contents(a), "abcabc");

    // PtrToXHand replaces the contents instead of appending, first shrinking the block from 8
    // bytes to 2 and then growing it to 10.
    EXPECT_EQ(PtrToXHand("xy", copy, 2), noErr);
    EXPECT_EQ(Contents(copy), "xy");
    EXPECT_EQ(PtrToXHand("0123456789", copy, 10), noErr);
    EXPECT_EQ(Contents(copy), "0123456789");
}

TEST_F(HandleCopies, NilAndImpossibleArguments) {
    Handle dest = NewHandle("keep");
    Handle nilHandle = nullptr;
    Handle out = dest;

    EXPECT_EQ(HandAndHand(nullptr, dest), nilHandleErr);
    EXPECT_EQ(Contents(dest), "keep");
    EXPECT_EQ(HandAndHand(dest, nullptr), nilHandleErr);
    EXPECT_EQ(PtrAndHand(nullptr, dest, 3), nilHandleErr);
    EXPECT_EQ(PtrAndHand("x", dest, -1), memFullErr);
    EXPECT_EQ(Contents(dest), "keep");

    EXPECT_EQ(HandToHand(&nilHandle), nilHandleErr);
    EXPECT_EQ(nilHandle, nullptr);
    // out still holds dest, so reading nullptr afterwards proves that a failed PtrToHand clears
    // its result. It is set again before the next call for the same reason.
    EXPECT_EQ(PtrToHand(nullptr, &out, 4), nilHandleErr);
    EXPECT_EQ(out, nullptr);
    out = dest;
    EXPECT_EQ(PtrToHand("x", &out, -1), memFullErr);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(PtrToXHand("x", nullptr, 1), memWZErr);
    EXPECT_EQ(PtrToXHand(nullptr, dest, 1), nilHandleErr);

    // Larger than a handle can be.
    static const char big[1] = {0};
    // Only one byte stands behind the pointer, so the size must be refused before the source is
    // read, and dest must keep its contents.
    EXPECT_EQ(PtrToXHand(big, dest, 0x7FFFFFFF), memFullErr);
    EXPECT_EQ(Contents(dest), "keep");
}

TEST_F(HandleCopies, WindowsGlobalMemoryBothWays) {
    // The explicit length 12 keeps the zero byte inside the text; copying as a C string would stop
    // after "global". The empty string must still give a real, zero-sized block.
    for (const std::string& bytes : {std::string(""), std::string("global\0bytes", 12)}) {
        // A made-up non-null start value tells a result that was written from one left alone.
        HGLOBAL g = reinterpret_cast<HGLOBAL>(1);
        ASSERT_EQ(PtrToHGlobal(bytes.data(), &g, static_cast<int32_t>(bytes.size())), noErr);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(GlobalSize(g), bytes.size());
        EXPECT_EQ(GlobalFlags(g) & GMEM_LOCKCOUNT, 0u);  // left unlocked

        Handle h = nullptr;
        ASSERT_EQ(HGlobalToHand(g, &h), noErr);
        EXPECT_EQ(Contents(h), bytes);
        // HGlobalToHand copied the bytes, so the global block still belongs to the caller and is
        // freed here.
        GlobalFree(g);
    }
    HGLOBAL g = reinterpret_cast<HGLOBAL>(1);
    EXPECT_EQ(PtrToHGlobal(nullptr, &g, 1), nilHandleErr);
    EXPECT_EQ(g, nullptr);
    Handle h = reinterpret_cast<Handle>(1);
    EXPECT_EQ(HGlobalToHand(nullptr, &h), nilHandleErr);
    EXPECT_EQ(h, nullptr);
}

}  // namespace
