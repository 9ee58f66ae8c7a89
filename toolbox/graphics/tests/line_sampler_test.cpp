// qxdesk's Lines window drawn through a window port: lines in every pattern
// mode, pen size and pattern, against its golden image.
#include "line_sampler.h"

#include <gtest/gtest.h>

#include "graphics/tests/port_fixture.h"
#include "qxtest/images.h"

namespace qxtest {
namespace {

TEST_F(PortTest, LineSamplerMatchesItsGolden) {
    // At a screen position that is a multiple of 8: patterns start at the
    // window's corner.
    GrafPtr port = WindowPort(qxdesk::kLineSamplerWidth, qxdesk::kLineSamplerHeight, 40, 48);
    qxdesk::DrawLineSampler(port);
    ExpectImage(Pixels(port), "toolbox/graphics/tests/golden/line_sampler.png");
    EXPECT_EQ(port->pnMode, kPatCopy);
    EXPECT_EQ(port->textColour, 0x02000000u);
}

}  // namespace
}  // namespace qxtest
