// qxdesk's Toolbox text window drawn through a window port against its
// golden image (the system painter), and the painter's part again under the
// older Windows painter.
#include "text_sampler.h"

#include <gtest/gtest.h>

#include "core/library_state.h"
#include "graphics/tests/port_fixture.h"
#include "qxtest/images.h"
#include "toolbox/font_table.h"
#include "toolbox/settings.h"
#include "toolbox/ui_painter.h"

namespace qxtest {
namespace {

class TextSampler : public PortTest {
  protected:
    void SetUp() override {
        PortTest::SetUp();
        // Saved before the assertions, because TearDown runs even when one of them fails and puts
        // this copy back.
        saved_ = qxtools::Library();
        HMODULE resources = LoadLibraryA("QXRSRC.DLL");
        ASSERT_NE(resources, nullptr);
        ASSERT_TRUE(SetQXToolsResourceInstance(resources));
        InitFonts();
    }
    void TearDown() override {
        // Drops the painter before the library state it was chosen from is put back.
        WinUiClose();
        qxtools::Library() = saved_;
        PortTest::TearDown();
    }

  private:
    qxtools::LibraryState saved_{};
};

TEST_F(TextSampler, TheWindowMatchesItsGolden) {
    // The flag has to be set before WinUiInit, which reads it once to choose the painter; a later
    // change has no effect until the next WinUiInit.
    qxtools::Library().version4OrLater = true;
    ASSERT_TRUE(WinUiInit());
    GrafPtr port = WindowPort(qxdesk::kTextSamplerWidth, qxdesk::kTextSamplerHeight, 40, 48);
    qxdesk::DrawTextSampler(port);
    ExpectImage(Pixels(port), "toolbox/graphics/tests/golden/text_sampler.png");
    EXPECT_EQ(port->txSize, 12);
}

TEST_F(TextSampler, TheOlderPainterMatchesItsGolden) {
    // The same start-up path with the flag off gives the legacy painter; its sampler has its own
    // height and golden.
    qxtools::Library().version4OrLater = false;
    ASSERT_TRUE(WinUiInit());
    GrafPtr port = WindowPort(qxdesk::kTextSamplerWidth, qxdesk::kPainterSamplerHeight, 40, 48);
    qxdesk::DrawPainterSampler(port, 0);
    ExpectImage(Pixels(port), "toolbox/graphics/tests/golden/painter_legacy.png");
}

}  // namespace
}  // namespace qxtest
