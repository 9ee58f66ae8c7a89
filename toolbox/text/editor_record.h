// The editor object behind a QTEHandle: geometry, selection, the text with
// its style and paragraph runs, the line table, background and procedures.
// QTENew makes it; every call reaches it through Of().
#pragma once

#include <cstdint>

#include "text/line_table.h"
#include "text/run_array.h"
#include "text/text_buffer.h"
#include "text/text_geometry.h"
#include "toolbox/text_editor.h"
#include "toolbox/text_measure.h"

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

enum : int32_t {
    kNoError = 0,
    kBottomLimitReached = 1,
    kOutOfMemory = 2,
    kTextTooLong = 5,
};

// Expansion options.
enum : int16_t {
    kGrowSideways = 0x1,
    kGrowDown = 0x2,
};

// Background kinds (colour and pattern alike): 1 white or none, 2 black,
// 3 anything else.
enum : int32_t { kWhiteKind = 1, kBlackKind = 2, kOtherKind = 3 };

struct EditorProcs {
    QTEErrorProc error = nullptr;
    QTEBotLmtProc bottomLimit = nullptr;
    QTEScrollProc scroll = nullptr;
    QTECntrlProc control = nullptr;
    QTEClickLoopProc click = nullptr;
    QTERulerProc ruler = nullptr;
};

// The fields in the order the editor has always kept them (options first,
// in QTERecord).
struct Editor : QTERecord {
    LongRect destination{};
    LongRect view{};  // held as a 16-bit Rect's values
    LongRect bounds{};
    LongRect lastDestination{};  // as of the last layout
    LongRect lastBounds{};
    int32_t selStart = 0;
    int32_t selEnd = 0;
    LongRect caret{};  // relative to the destination's top-left
    LongRect dragCaret{};
    int32_t dropOffset = -1;
    HRGN selectionRegion = nullptr;
    uint32_t lastBlink = 0;  // tick of the last blink
    int32_t clickCount = 0, clickTick = 0, clickOffset = 0;
    int16_t growth = 0;  // 1 widened, 2 lengthened
    int16_t expandOptions = 0;
    int16_t frameKind = 0;
    int16_t verticalJustification = 0;
    int16_t maximumWidth = 8000;
    int32_t angle = 0;  // tenths of a degree
    int16_t bottomLimit = 0;
    int32_t pageHeight = 0;  // 0: no pages
    int32_t pageOrigin = 0;
    int32_t firstChangedLine = -1, lastChangedLine = -1, firstChangedOffset = -1;
    // What the last layout replaced, for the redraw after it: the first
    // changed line as it was (height < 0: none), the length change and the
    // destination's bottom before.
    LineRecord changedLineBefore{0, 0, 0, -1, 0, 0, 0, 0};
    int32_t changeDelta = 0;
    int32_t previousBottom = 0;
    LongRect boundsBefore{};
    int32_t drawNesting = 0;
    HRGN savedClip = nullptr, clipInUse = nullptr, viewRegion = nullptr, scratch = nullptr;
    TextBuffer text;
    LineTable lines;
    StyleRunArray styles;
    ParaRunArray paras;
    bool hasPending = false;  // the style the next typed character takes
    RunStyle pending{};
    RGBColor background{0xFFFF, 0xFFFF, 0xFFFF};
    int32_t backgroundKind = kWhiteKind;
    Pattern pattern{};
    int32_t patternKind = kWhiteKind;
    PortRef portRef{nullptr, 0, 0};
    int32_t lastError = kNoError;
    EditorProcs procs;
};

inline Editor& Of(QTEHandle handle) {
    return *static_cast<Editor*>(handle);
}

// Font 1, 12 points, plain, black: the style of text given none.
constexpr RunStyle kDefaultTextStyle{1, 12, 0, 0, 0, 0};

// The style at an offset: of the run holding the character before it (the
// first run at 0), else the pending style, else the default.
RunStyle StyleBefore(const Editor& editor, int32_t offset);

}  // namespace text

#pragma GCC visibility pop
