// Shared fixture of the toolbox utility tests: a fresh machine (files, clock,
// input, debug output) and a fresh memory zone per test.
#pragma once

#include <string>
#include <vector>

#include "qxtest/sandbox.h"
#include "toolbox/memory.h"

namespace qxtest {

class UtilitiesTest : public Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        ASSERT_EQ(MemInitZone(), noErr);
    }
    void TearDown() override {
        MemFreeZone();
        Sandbox::TearDown();
    }

    // A length-prefixed string of the text (at most 255 bytes).
    static std::vector<unsigned char> P(const std::string& text) {
        std::vector<unsigned char> s(1, static_cast<unsigned char>(text.size()));
        s.insert(s.end(), text.begin(), text.end());
        return s;
    }
    static std::string Text(const unsigned char* p) {
        return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
    }
    static std::string Contents(Handle h) {
        uint32_t size = 0;
        EXPECT_EQ(MemGetHandleSize(h, &size), noErr);
        return std::string(*h, size);
    }
};

}  // namespace qxtest
