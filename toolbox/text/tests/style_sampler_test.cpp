// qxdesk's Text Styles window drawn through a window port against its two
// golden images: the style lines and colours, and the turned runs.
#include "style_sampler.h"

#include <gtest/gtest.h>

#include "qxtest/images.h"
#include "text/tests/text_fixture.h"

namespace qxtest {
namespace {

using StyleSampler = TextTest;

TEST_F(StyleSampler, TheStylesAndTurnedRunsMatchTheirGoldens) {
    GrafPtr styles = WindowPort(qxdesk::kStyleSamplerWidth, qxdesk::kStyleSamplerHeight, 40, 48);
    qxdesk::DrawStyleSampler(&current_, styles);
    ExpectImage(Pixels(styles), "toolbox/text/tests/golden/otb_styles.png");
    EXPECT_EQ(styles->txSize, 12);
    EXPECT_EQ(styles->txMode, 1);

    GrafPtr angles = WindowPort(qxdesk::kStyleSamplerWidth, qxdesk::kAngleSamplerHeight, 40, 48);
    qxdesk::DrawAngleSampler(&current_, angles, 0);
    ExpectImage(Pixels(angles), "toolbox/text/tests/golden/otb_angles.png");
}

}  // namespace
}  // namespace qxtest
