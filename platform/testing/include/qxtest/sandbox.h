// Test fixture: each test gets its own fresh machine: a temporary C: root
// (with its registry and ini files), the default drives, a test clock standing
// at a fixed moment, NT 4.0, an empty debug-output sink, no file faults, and
// no sockets, with only the loopback network reachable.
// The faults are cleared and the folder is removed after the test.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace qxtest {

class Sandbox : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Linux path of the C: root of this test.
    const std::string& root() const { return root_; }
    // Linux path of a Windows path under this root, e.g. host("WINDOWS\\X.INI").
    std::string host(const std::string& relativeToC) const;

    // 2 January 2026 12:00:00 UTC, local time = UTC.
    static constexpr long long kTestEpochMillis = 1767355200000LL;

  private:
    std::string root_;
};

}  // namespace qxtest
