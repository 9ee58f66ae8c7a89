// The layout calls of the Layout-mode menus and the text formatting
// commands, least forms.
#include "app/layout/layout_menu_calls.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/support/call_log.h"

namespace {

// Answers the layout menus' calls by writing their names to the call log. RunLayoutCall takes the
// name from this table, using the LayoutCall value as the index, so the order here must match the
// enumeration. The custom size dialog gets its answer beforehand from SetCustomSizeAnswer.
constexpr std::array<std::string_view, 18> kNames = {
    "NewLayoutCommand",    "DuplicateLayoutCommand", "DeleteLayoutCommand", "LayoutSetupDialog",
    "PartSetupDialog",     "SetLayoutOrderDialog",   "SetRulersDialog",     "SetAlignmentDialog",
    "TextFormatDialog",    "NumberFormatDialog",     "DateFormatDialog",    "TimeFormatDialog",
    "GraphicFormatDialog", "PortalSetupDialog",      "ButtonSetupDialog",   "FieldFormatDialog",
    "FieldBordersDialog",  "SlidingPrintingDialog",
};
// Catches a name added or dropped without its enumerator, but not two names in the wrong order.
static_assert(kNames.size() == size_t(LayoutCall::kSlidingPrinting) + 1);

std::optional<int32_t>& CustomSizeAnswer() {
    static std::optional<int32_t> answer;
    return answer;
}

}  // namespace

std::string_view LayoutCallName(LayoutCall call) {
    return kNames[size_t(call)];
}

void RunLayoutCall(LayoutCall call, DocumentRecord*) {
    LogCall(LayoutCallName(call));
}

bool CustomSizeDialog(uint8_t* text) {
    LogCall("CustomSizeDialog " + std::string(reinterpret_cast<const char*>(text + 1), text[0]));
    const std::optional<int32_t> answer = CustomSizeAnswer();
    // With no answer set, this acts as a cancel and text stays as it was.
    if (!answer) return false;
    const std::string entered = std::to_string(*answer);
    // The text is a length byte and then the digits: 12 becomes 2, '1', '2'. The answer is kept
    // for further calls.
    text[0] = uint8_t(entered.size());
    std::copy(entered.begin(), entered.end(), text + 1);
    return true;
}

void SetCustomSizeAnswer(std::optional<int32_t> points) {
    CustomSizeAnswer() = points;
}

void LineSpacingDialog(DocumentRecord*, int16_t, bool editorActive) {
    LogCall("LineSpacingDialog " + std::to_string(int(editorActive)));
}

void MarkRulerForUpdate(DocumentRecord*) {
    LogCall("MarkRulerForUpdate");
}
