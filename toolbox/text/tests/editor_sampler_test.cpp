// qxdesk's Styled Text window drawn through a window port against its
// golden images: the view, a range active and outlined, scrolled, turned,
// typed into, with paragraph styles set, a word selected by a double
// click, the drag caret, and styled text copied and pasted.
#include "editor_sampler.h"

#include <gtest/gtest.h>

#include "qxtest/images.h"
#include "text/tests/text_fixture.h"

namespace qxtest {
namespace {

using EditorSampler = TextTest;

TEST_F(EditorSampler, EveryStateMatchesItsGolden) {
    struct Case {
        qxdesk::EditorShot shot;
        const char* golden;
    };
    const Case cases[] = {
        {qxdesk::EditorShot::kView, "editor_view.png"},
        {qxdesk::EditorShot::kSelectionActive, "editor_selection_active.png"},
        {qxdesk::EditorShot::kSelectionOutlined, "editor_selection_outlined.png"},
        {qxdesk::EditorShot::kScrolled, "editor_scrolled.png"},
        {qxdesk::EditorShot::kTurned900, "editor_turned_900.png"},
        {qxdesk::EditorShot::kTyped, "editor_typed.png"},
        {qxdesk::EditorShot::kParaStyles, "editor_para_styles.png"},
        {qxdesk::EditorShot::kWordSelected, "editor_word_selected.png"},
        {qxdesk::EditorShot::kDragCaret, "editor_drag_caret.png"},
        {qxdesk::EditorShot::kPastedStyles, "editor_pasted_styles.png"},
    };
    GrafPtr port = WindowPort(qxdesk::kEditorSamplerWidth, qxdesk::kEditorSamplerHeight, 40, 48);
    for (const Case& c : cases) {
        qxdesk::DrawEditorSampler(&current_, port, c.shot);
        ExpectImage(Pixels(port), std::string("toolbox/text/tests/golden/") + c.golden);
    }
}

}  // namespace
}  // namespace qxtest
