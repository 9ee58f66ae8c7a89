// The flat editor interface's declarations, checked as the compiler sees
// them: the editor handle comes last (first in QTESelView, QTESetVertJust,
// QTEGetURLText and QTECopyData; nowhere in the calls that need no
// editor; before the flag in QTEGetHeight), Boolean results are one byte
// and 16-bit results two.
#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>

#include "toolbox/para_styles.h"
#include "toolbox/text_editor.h"
#include "toolbox/text_measure.h"

namespace {

enum class Editor { None, First, Last, Inside };
constexpr int kAny = -1;  // a result of another width

template <typename R, typename... A>
constexpr Editor EditorArgument(R (*)(A...)) {
    constexpr size_t n = sizeof...(A);
    constexpr bool is[] = {std::is_same_v<A, QTEHandle>..., false};
    size_t editors = 0;
    for (size_t i = 0; i < n; ++i) editors += is[i] ? 1 : 0;
    if (editors != 1) return Editor::None;
    if (is[n - 1]) return Editor::Last;
    return is[0] ? Editor::First : Editor::Inside;
}

template <typename R, typename... A>
constexpr int ResultBytes(R (*)(A...)) {
    if constexpr (std::is_void_v<R>) {
        return 0;
    } else {
        return int(sizeof(R));
    }
}

constexpr bool Fits(int bytes, int want) {
    return want == kAny || bytes == want;
}

// name, where the editor comes, the result's bytes (1 Boolean, 2 a 16-bit
// value, 0 none, kAny another).
#define EXPORT(name, editor, result)                                              \
    static_assert(EditorArgument(&name) == Editor::editor, #name ": the editor"); \
    static_assert(Fits(ResultBytes(&name), result), #name ": the result")

// Measurement.
EXPORT(OTBCharWidth, None, 2);
EXPORT(OTBStringWidth, None, 2);
EXPORT(OTBTextWidth, None, 2);
EXPORT(OTBDrawStringPtr, None, 0);
EXPORT(OTBGetFontInfo, None, 0);
EXPORT(InitMetricCache, None, 0);
EXPORT(QTEClearXStyle, None, 0);
// Paragraph styles and scraps.
EXPORT(ConvertToPixels, None, kAny);
EXPORT(QTEAddTab, None, 2);
EXPORT(QTERemoveTab, None, 0);
EXPORT(QTEReplaceTab, None, 2);
EXPORT(QTEEqualParaStyle, None, 1);
EXPORT(QTEIsDefaultParaStyle, None, 1);
EXPORT(QTEIsDefaultParaScrap, None, 1);
EXPORT(QTEIsEqualParaScrap, None, 1);
EXPORT(QTEParaScrapToParaStyle, None, 0);
EXPORT(QTEParaScrapFromParaStyle, None, 1);
EXPORT(QTEZoomParaStyle, None, 0);
EXPORT(QTEZoomParaScrap, None, 0);
EXPORT(QTESwapParaStyle, None, 0);
EXPORT(QTESwapParaScrap, None, 0);
EXPORT(QTEGetSpacingInfo, None, kAny);
EXPORT(QTESetSpacingInfo, None, 0);
EXPORT(QTEAdjustSpaceLeading, None, 2);
// The editor object.
EXPORT(ML_QTEInit, None, 1);
EXPORT(QTEInit, None, 1);
EXPORT(QTEShutdown, None, 0);
EXPORT(QTENew, None, kAny);
EXPORT(QTEDispose, Last, 0);
EXPORT(QTESetRecord, Last, 0);
EXPORT(QTESetInfo, Last, 0);
EXPORT(QTESetBkColor, Last, 0);
EXPORT(QTEGetBkColor, Last, 0);
EXPORT(QTESetExpandOpt, Last, 0);
EXPORT(QTESetVertJust, First, 0);
EXPORT(QTEGetVertJust, Last, 2);
EXPORT(QTESmartQuotes, Last, kAny);
EXPORT(QTESetEditDraw, Last, kAny);
EXPORT(QTEGetEditDraw, Last, 1);
EXPORT(QTESetStandardColor, Last, kAny);
EXPORT(QTEGetStandardColor, Last, 1);
EXPORT(QTESetCalcAlways, Last, 1);
EXPORT(QTEAutoView, Last, kAny);
EXPORT(QTEIsSelected, Last, 1);
EXPORT(QTESetErrorProc, Last, kAny);
EXPORT(QTEGetErrorProc, Last, kAny);
EXPORT(QTESetBotLmtProc, Last, kAny);
EXPORT(QTESetScrollProc, Last, kAny);
EXPORT(QTESetCntrlProc, Last, kAny);
EXPORT(QTESetClickProc, Last, kAny);
EXPORT(QTEClickProc, None, 1);
EXPORT(QTESetUpdateRulerProc, Last, kAny);
EXPORT(QTEGetViewRect, Last, 0);
EXPORT(QTEGetDestRect, Last, 0);
EXPORT(QTEGetDVRects, Last, 0);
EXPORT(QTEGetBounds, Last, 0);
EXPORT(QTESetDestRect, Last, 0);
EXPORT(QTESetViewRect, Last, 0);
EXPORT(QTEAdjustForMargin, Last, 0);
EXPORT(QTEOffsetView, Last, 0);
EXPORT(QTEGetTextLen, Last, kAny);
EXPORT(QTEHasData, Last, 1);
EXPORT(QTEGetSelStart, Last, kAny);
EXPORT(QTEGetSelEnd, Last, kAny);
EXPORT(QTEGetSelRange, Last, 0);
EXPORT(QTEGetText, Last, kAny);
EXPORT(QTEGetTextHandle, Last, kAny);
// Lines.
EXPORT(QTECalText, Last, 0);
EXPORT(QTENumLines, Last, kAny);
EXPORT(QTELineOffset, Last, kAny);
EXPORT(QTEGetBaseline, Last, kAny);
EXPORT(QTEGetHeight, Inside, kAny);  // the editor before the flag
EXPORT(QTEGetWidth, Last, kAny);
EXPORT(QTEDoesWordWrap, Last, 1);
EXPORT(QTERecalBounds, Last, 0);
// Drawing and scrolling.
EXPORT(QTEUpdate, Last, 0);
EXPORT(QTEDraw, Last, 0);
EXPORT(QTEPinScroll, Last, 0);
EXPORT(QTESelView, First, 0);
// The selection.
EXPORT(QTESetSelect, Last, 0);
EXPORT(QTEActivate, Last, 0);
EXPORT(QTEDeactivate, Last, 0);
EXPORT(QTEIdle, Last, 0);
EXPORT(QTEIsPtInSelection, Last, 1);
EXPORT(QTEGetSelectionRgn, Last, kAny);
EXPORT(QTEGetJust, Last, 2);
EXPORT(QTEGetSpacing, Last, 2);
EXPORT(QTEDoShowDragCaret, Last, 0);
EXPORT(QTEDoHideDragCaret, Last, 0);
EXPORT(QTEDoGetDragPosition, Last, kAny);
// Editing.
EXPORT(QTEReplace, Last, 0);
EXPORT(QTEInsert, Last, 0);
EXPORT(QTEDelete, Last, 0);
EXPORT(QTEKey, Last, 0);
EXPORT(QTESetStyle, Last, 1);
EXPORT(QTEContinuousStyle, Last, 1);
EXPORT(QTEGetStyle, Last, 0);
EXPORT(QTESetParaStyle, Last, 0);
EXPORT(QTESetJust, Last, 0);
EXPORT(QTEContinuousParaStyle, Last, 1);
EXPORT(QTEHasCustomMargin, Last, 1);
// Clicks, the clipboard, drag and drop, links.
EXPORT(QTEClick, Last, 0);
EXPORT(QTECopy, Last, 1);
EXPORT(QTECut, Last, 1);
EXPORT(QTEStylPaste, Last, 1);
EXPORT(QTECopyData, First, 1);
EXPORT(QTEDragEnter, Last, 0);
EXPORT(QTEDragWithin, Last, 0);
EXPORT(QTEDragLeave, Last, 0);
EXPORT(QTEDrop, Last, 0);
EXPORT(QTEGetURLText, First, 1);
EXPORT(XOpenURL, None, kAny);

#undef EXPORT

// The calls that take an editor let a null one pass.
TEST(EditorDeclarations, ANullEditorDoesNothing) {
    QTEDispose(nullptr);
    EXPECT_EQ(QTEIsSelected(nullptr) & 0xFF, 0);
    EXPECT_EQ(QTEGetURLText(nullptr, nullptr) & 0xFF, 0);
}

}  // namespace
