// Shared fixture of the memory manager tests: a fresh zone per test, freed
// with every block left in it (the leak checker sees anything it misses).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "toolbox/memory.h"

namespace qxtest {

class MemoryTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(MemInitZone(), noErr); }
    void TearDown() override { MemFreeZone(); }

    static uint32_t lockCount(Handle h) {
        return reinterpret_cast<MasterRecord*>(h)->control >> 24;
    }

    static Handle newHandle(const std::string& bytes) {
        Handle h = nullptr;
        EXPECT_EQ(MemNewHandle(&h, static_cast<uint32_t>(bytes.size()), 0), noErr);
        if (h && !bytes.empty()) MemBlockMove(bytes.data(), *h, static_cast<int32_t>(bytes.size()));
        return h;
    }

    static std::string contents(Handle h) {
        uint32_t size = 0;
        EXPECT_EQ(MemGetHandleSize(h, &size), noErr);
        return std::string(*h, size);
    }

    static void lock(Handle h, int times) {
        for (int i = 0; i < times; ++i) MemSetHandleLock(h, 1);
    }
};

}  // namespace qxtest
