// qxdesk's Toolbox shapes window drawn through a window port: every shape
// family in every operation and pattern, and a scrolled strip, against its
// golden image.
#include "shape_sampler.h"

#include <gtest/gtest.h>

#include "graphics/tests/port_fixture.h"
#include "qxtest/images.h"

namespace qxtest {
namespace {

TEST_F(PortTest, ShapeSamplerMatchesItsGolden) {
    // At a screen position that is a multiple of 8: patterns start at the
    // window's corner.
    GrafPtr port = WindowPort(qxdesk::kShapeSamplerWidth, qxdesk::kShapeSamplerHeight, 40, 48);
    qxdesk::DrawShapeSampler(port);
    ExpectImage(Pixels(port), "toolbox/graphics/tests/golden/shape_sampler.png");
    EXPECT_EQ(port->pnSize.width, 1);
}

}  // namespace
}  // namespace qxtest
