// Shared fixture of the paragraph-style tests: a fresh machine with the
// memory zone, and the process-wide tab interval and line unit put back to
// the standard after each test.
#pragma once

#include "qxtest/sandbox.h"
#include "text/para_spacing.h"
#include "toolbox/memory.h"

namespace qxtest {

class ParaTest : public Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        ASSERT_EQ(MemInitZone(), 0);
    }
    void TearDown() override {
        text::SetParaUnits(text::kStandardTabInterval, text::kStandardLineUnit);
        Sandbox::TearDown();
    }
};

}  // namespace qxtest
