// Activation of the editor: the outline kept or dropped by deactivation.
#include "toolbox/text_editor.h"

#include <gtest/gtest.h>

namespace {

TEST(TextEditorTest, DeactivateKeepsOrDropsTheOutlineAndActivateClearsIt) {
    struct Case {
        QTERecord before;
        int16_t outline;
        QTERecord after;
    };
    const Case cases[] = {
        {{1, 0}, 1, {0, 1}},  // active: outlined
        {{1, 0}, 0, {0, 0}},  // active: hidden
        {{0, 1}, 0, {0, 0}},  // outlined, outline 0: the outline goes
        {{0, 1}, 1, {0, 1}},  // outlined, outline 1: nothing
        {{0, 0}, 1, {0, 0}},  // hidden: nothing
    };
    for (const Case& c : cases) {
        QTERecord e = c.before;
        QTEDeactivate(c.outline, &e);
        EXPECT_EQ(e.active, c.after.active) << int(c.before.active) << int(c.outline);
        EXPECT_EQ(e.outlined, c.after.outlined) << int(c.before.outlined) << int(c.outline);
        QTEActivate(&e);
        EXPECT_EQ(e.active, 1);
        EXPECT_EQ(e.outlined, 0);
    }
}

}  // namespace
