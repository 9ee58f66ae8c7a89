// The styled-text editor: an object made by QTENew and named by its address
// (the editor handle, the last argument of nearly every call). It holds up
// to 64000 bytes in the Macintosh character set with text-style and
// paragraph-style runs, and breaks them into lines that fit its destination
// rectangle, and draws itself into the current port while edit-draw is on.
//
// Handles given to the editor stay the caller's; the text handle returned
// by QTEGetText and QTEGetTextHandle stays the editor's. Boolean results are
// meaningful in the low byte only.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/grafport.h"
#include "toolbox/para_styles.h"
#include "toolbox/scrap.h"
#include "toolbox/text_measure.h"
#include "toolbox/types.h"
#include "win/types.h"

// ---- The editor ----------------------------------------------------------------------
// Option bits of the editor's options word.
enum : uint32_t {
    kQTESelection = 0x0001,       // the selection is not empty
    kQTEActive = 0x0002,          // caret blinks, highlight shown
    kQTEEditDraw = 0x0004,        // the editor draws
    kQTECaretUpper = 0x0008,      // caret at the end of the upper line
    kQTEDragCaretUpper = 0x0010,  // the same for the drag caret
    kQTEBackwards = 0x0020,       // the selection's start is its moving end
    kQTEFrameTouches = 0x0040,    // drawing stays one pixel inside the bounds
    kQTEAutoView = 0x0080,        // keep the caret in view
    kQTEStandardColours = 0x0100,
    kQTECaretDrawn = 0x0200,
    kQTEDragCaretDrawn = 0x0400,
    kQTEOutline = 0x0800,  // inactive: selection outlined, caret grey
    kQTESmartQuotes = 0x1000,
    kQTEReportScroll = 0x2000,  // the control procedure hears of scrolling
    kQTERedrawAll = 0x4000,     // the whole view is redrawn after the next layout
    kQTECalcAlways = 0x8000,    // lay out again on every change
};

// The editor as callers see it: its options word. The rest of the object is
// the editor's own.
struct QTERecord {
    uint32_t options;
};
using QTEHandle = QTERecord*;

// The caller's procedures; none receives the editor.
typedef void (*QTEErrorProc)(int32_t code);
// In/out: the bottom (16 bits); out: the permission byte. True (low byte)
// when it answered.
typedef Boolean (*QTEBotLmtProc)(int16_t* bottom, uint8_t* permission);
typedef void (*QTEScrollProc)(const Rect* target);
typedef void (*QTECntrlProc)(int16_t code, int32_t range, int32_t position, Point point,
                             int16_t active);
typedef Boolean (*QTEClickLoopProc)(void);
typedef void (*QTERulerProc)(void);

// The largest text an editor holds, in bytes.
constexpr int32_t kQTEMaxText = 64000;

// ---- Start and end ---------------------------------------------------------------
// Start-up: the program's first call of the editor. currentPort is the
// address of the variable in which the program keeps its current port: the
// editor and the measurement calls draw into whatever port it names at each
// call. The scrap record's owner window owns the editor's clipboard calls.
// The resource module is kept: the 3-D painter's recoloured bitmaps are
// loaded from it. Then QTEInit; its answer is returned.
QXTOOLS_API Boolean ML_QTEInit(GrafPtr* currentPort, ScrapRecord* scrap, HINSTANCE resourceModule,
                               int32_t colourFlag, int32_t patternList);
// The colour flag's low byte says whether run colours are set as RGB
// (nonzero) or reduced to the classic constants; the pattern list id names
// the patterns of QTESetInfo. Loads the case and class tables and the
// smart-quote characters from the resource library and allocates the
// metric cache. False when a table is missing (named on the debug output)
// or the cache cannot be allocated.
QXTOOLS_API Boolean QTEInit(int32_t colourFlag, int32_t patternList);
// Frees the scratch region and the metric cache; after every editor is gone.
QXTOOLS_API void QTEShutdown(void);

// ---- Creation and set-up ---------------------------------------------------------------
// A new empty editor: options edit-draw and lay out always, bounds = view,
// maximum width 8000, white background, the default paragraph style, the
// given pending style (or font 1, 12 points, plain, black). Null when
// memory runs out (nothing is left allocated).
QXTOOLS_API QTEHandle QTENew(const Rect* destination, const Rect* view, const TextStyle* style);
// Null is ignored.
QXTOOLS_API void QTEDispose(QTEHandle editor);
// For an owner that holds an editor in a std::unique_ptr.
struct QTEDisposer {
    void operator()(QTEHandle editor) const { QTEDispose(editor); }
};
// Sets an editor up in one call. angle is in tenths of a degree (900 and
// 2700 exchange width and height); the text is cut to 64000 bytes; without
// a style scrap a given style covers the text; without a paragraph scrap
// the default paragraph with the justification and, for line spacing 0 or
// 1, single or double spacing. reserved is not read. The zoom procedure
// with its reference sets the shared tab interval and line unit.
QXTOOLS_API void QTESetRecord(const Rect* destination, const Rect* view, int16_t maximumWidth,
                              const void* text, int32_t length, const TextStyle* style,
                              int16_t justification, int16_t lineSpacing, int32_t reserved,
                              int32_t angle, int16_t autoView, int32_t pageHeight,
                              int32_t pageOrigin, Handle styleScrap, Handle paraScrap,
                              int16_t verticalJustification, int16_t expandOptions,
                              QTEZoomProc zoom, intptr_t zoomReference, QTEHandle editor);
// Background pattern kind (1 white, 2 black, else a pattern of the list),
// background colour, frame margins (left, top, right, bottom grow the view
// into the bounds), frame kind (0 none, 1 grey, else black), and whether
// scrolling is reported to the control procedure.
QXTOOLS_API void QTESetInfo(int16_t patternKind, const RGBColor* colour, const Rect* margins,
                            int16_t frameKind, int16_t report, QTEHandle editor);
QXTOOLS_API void QTESetBkColor(const RGBColor* colour, QTEHandle editor);
QXTOOLS_API void QTEGetBkColor(RGBColor* colour, QTEHandle editor);
// Bit 0 grow sideways instead of wrapping, bit 1 grow downwards.
QXTOOLS_API void QTESetExpandOpt(int16_t options, QTEHandle editor);
// 0 top, 1 centre, 2 bottom.
QXTOOLS_API void QTESetVertJust(QTEHandle editor, int16_t value);
QXTOOLS_API int16_t QTEGetVertJust(QTEHandle editor);

// ---- Options -----------------------------------------------------------------------
// Each sets or clears its bit from bit 0 of on and returns the new options
// word.
QXTOOLS_API uint32_t QTESmartQuotes(int16_t on, QTEHandle editor);
QXTOOLS_API uint32_t QTESetEditDraw(int16_t on, QTEHandle editor);
QXTOOLS_API uint32_t QTESetStandardColor(int16_t on, QTEHandle editor);
QXTOOLS_API uint32_t QTEAutoView(int16_t on, QTEHandle editor);
// Sets or clears lay out always; the bit as it was (1 or 0).
QXTOOLS_API Boolean QTESetCalcAlways(int16_t on, QTEHandle editor);
QXTOOLS_API Boolean QTEGetEditDraw(QTEHandle editor);
QXTOOLS_API Boolean QTEGetStandardColor(QTEHandle editor);
// Whether the selection is not empty.
QXTOOLS_API Boolean QTEIsSelected(QTEHandle editor);

// ---- Procedures ----------------------------------------------------------------------
// Each setter stores the procedure and returns it; null switches it off.
QXTOOLS_API QTEErrorProc QTESetErrorProc(QTEErrorProc procedure, QTEHandle editor);
QXTOOLS_API QTEErrorProc QTEGetErrorProc(QTEHandle editor);
QXTOOLS_API QTEBotLmtProc QTESetBotLmtProc(QTEBotLmtProc procedure, QTEHandle editor);
QXTOOLS_API QTEScrollProc QTESetScrollProc(QTEScrollProc procedure, QTEHandle editor);
QXTOOLS_API QTECntrlProc QTESetCntrlProc(QTECntrlProc procedure, QTEHandle editor);
// A nonzero clear removes the procedure.
QXTOOLS_API QTEClickLoopProc QTESetClickProc(QTEClickLoopProc procedure, int16_t clear,
                                             QTEHandle editor);
QXTOOLS_API QTERulerProc QTESetUpdateRulerProc(QTERulerProc procedure, QTEHandle editor);
// A click procedure that does nothing and answers true.
QXTOOLS_API Boolean QTEClickProc(void);

// ---- Geometry --------------------------------------------------------------------------
QXTOOLS_API void QTEGetViewRect(Rect* view, QTEHandle editor);
QXTOOLS_API void QTEGetBounds(Rect* bounds, QTEHandle editor);
QXTOOLS_API void QTEGetDVRects(Rect* destination, Rect* view, QTEHandle editor);
// The destination held to -32767..32767 on every side.
QXTOOLS_API void QTEGetDestRect(Rect* destination, QTEHandle editor);
// Store the rectangle; no layout, no drawing.
QXTOOLS_API void QTESetDestRect(const Rect* destination, QTEHandle editor);
QXTOOLS_API void QTESetViewRect(const Rect* view, QTEHandle editor);
// With the frame touching the view, each edge moves to at least one pixel
// inside the bounds.
QXTOOLS_API void QTEAdjustForMargin(Rect* rect, QTEHandle editor);
// Moves destination, view and bounds; nothing is drawn.
QXTOOLS_API void QTEOffsetView(int32_t dh, int32_t dv, QTEHandle editor);

// ---- Simple readers --------------------------------------------------------------------
QXTOOLS_API int32_t QTEGetTextLen(QTEHandle editor);
QXTOOLS_API Boolean QTEHasData(QTEHandle editor);
QXTOOLS_API int32_t QTEGetSelStart(QTEHandle editor);
QXTOOLS_API int32_t QTEGetSelEnd(QTEHandle editor);
QXTOOLS_API void QTEGetSelRange(int32_t* start, int32_t* end, QTEHandle editor);
// The text trimmed to its length, and as it is; both stay the editor's.
QXTOOLS_API Handle QTEGetText(QTEHandle editor);
QXTOOLS_API Handle QTEGetTextHandle(QTEHandle editor);

// ---- Lines -----------------------------------------------------------------------------
// Lays the whole text out again.
QXTOOLS_API void QTECalText(QTEHandle editor);
// Line records, the empty line after a final carriage return included.
QXTOOLS_API int32_t QTENumLines(QTEHandle editor);
// The line's start offset; the text length past the last line.
QXTOOLS_API int32_t QTELineOffset(int32_t line, QTEHandle editor);
// Pixels below the destination's top.
QXTOOLS_API int32_t QTEGetBaseline(int32_t line, QTEHandle editor);
// From the top of the first line to the bottom of the last (swapped when
// given the other way round, held to the table); with flag the last line
// counts with the larger of its height and natural height.
QXTOOLS_API int32_t QTEGetHeight(int32_t lastLine, int32_t firstLine, QTEHandle editor,
                                 int16_t flag);
// The widest of the lines with its paragraph's margins, plus 1; a fully
// justified paragraph among them gives the destination's width plus 1.
QXTOOLS_API int32_t QTEGetWidth(int32_t lastLine, int32_t firstLine, QTEHandle editor);
// Whether any line was ended by wrapping.
QXTOOLS_API Boolean QTEDoesWordWrap(QTEHandle editor);
// Lays out without wrapping or growing down as asked and fits the view to
// the text's width or height; the destination becomes the view.
QXTOOLS_API void QTERecalBounds(int16_t fitWidth, int16_t fitHeight, int16_t noWrap,
                                int16_t growDown, QTEHandle editor);

// ---- Drawing and scrolling -------------------------------------------------------------
// Each draws into the current port only while edit-draw is on.
// The bounds' part in the port's update area (its pending update region,
// or inside an update bracket its visible region).
QXTOOLS_API void QTEUpdate(QTEHandle editor);
// The lines meeting the rectangle, without erasing or the frame; with bit 0
// of bracket the editor's clip, else the caller's.
QXTOOLS_API void QTEDraw(const Rect* rect, int16_t bracket, QTEHandle editor);
// Scrolls by the distance held so that the text leaves the view no
// further than its ends; the control procedure hears code 4.
QXTOOLS_API void QTEPinScroll(int32_t dh, int32_t dv, QTEHandle editor);
// Brings the caret into view (with auto view on) and asks the scroll
// procedure; bit 0 of widen asks for the bounds' full width.
QXTOOLS_API void QTESelView(QTEHandle editor, int16_t widen);

// ---- Selection and editing -------------------------------------------------------------
// Both ends held to 0..length; only the difference is drawn.
QXTOOLS_API void QTESetSelect(int32_t start, int32_t end, QTEHandle editor);
// Makes an inactive editor active (the outline goes); an active one is
// left as it is.
QXTOOLS_API void QTEActivate(QTEHandle editor);
// outline: bit 0 set keeps the selection shown as an outline. Acts when the
// editor is active, or when it is outlined and outline is 0 (the outline
// goes); otherwise nothing.
QXTOOLS_API void QTEDeactivate(int16_t outline, QTEHandle editor);
// Blinks the caret of an active editor without a range once the caret time
// has passed since the last blink.
QXTOOLS_API void QTEIdle(QTEHandle editor);
// Whether the selection is a range and the point lies in its highlight.
QXTOOLS_API Boolean QTEIsPtInSelection(Point point, QTEHandle editor);
// The highlight region of a range (the editor's own), else null.
QXTOOLS_API HRGN QTEGetSelectionRgn(QTEHandle editor);
// The drag caret at the drop position: drawn, removed; the drop position
// (-1 for none).
QXTOOLS_API void QTEDoShowDragCaret(QTEHandle editor);
QXTOOLS_API void QTEDoHideDragCaret(QTEHandle editor);
QXTOOLS_API int32_t QTEDoGetDragPosition(QTEHandle editor);
// The justification of the selection's paragraphs; their line spacing as
// 0 single, 1 double, -1 other. Both -2 when the paragraphs differ.
QXTOOLS_API int16_t QTEGetJust(QTEHandle editor);
QXTOOLS_API int16_t QTEGetSpacing(QTEHandle editor);

// ---- Editing ---------------------------------------------------------------------------
// Every change is made whole or not at all, laid out and drawn, and ends
// with one call of the error procedure (also with 0). Its codes:
enum : int32_t {
    kQTENoError = 0,
    kQTETooTall = 1,       // the bottom-limit procedure refused the height: undone
    kQTENoMemory = 2,      // the text or its runs could not grow: nothing changed
    kQTETooLong = 5,       // past 64000 bytes: nothing changed (QTEReplace cuts)
    kQTEDamagedStyle = 6,  // a style scrap failed its check: the text went in unstyled
};
// Sets the whole text with its style runs (without a scrap: the pending or
// the default style) and paragraph runs (without a scrap: the first
// element's or the default style); the caret goes to the end. Text past
// 64000 bytes keeps its first 64000 and reports 5. When memory runs out the
// old text stays and 2 is reported; a text too tall for the bottom limit
// is kept whole (drawn clipped) and reports 1.
QXTOOLS_API void QTEReplace(const void* text, int32_t length, Handle styleScrap, Handle paraScrap,
                            QTEHandle editor);
// Replaces the selection (the whole text with replaceAll) by the bytes,
// styled by the scrap's runs or, without one, as typed. Text that would
// pass 64000 bytes changes nothing and reports error 5.
QXTOOLS_API void QTEInsert(const void* text, int32_t length, Handle styleScrap, int16_t replaceAll,
                           QTEHandle editor);
// Deletes the selection, or the whole text with all.
QXTOOLS_API void QTEDelete(int16_t all, QTEHandle editor);
// One typed character (Macintosh set) with the event modifiers (command
// 0x0100, shift 0x0200, option 0x0800): 28-31 move (QTESetSelect's rules
// for keys), 8 and 127 delete backward and forward (command: to the line's
// start or end; option: a word), 27 empties the editor, anything else is
// typed over the selection (smart quotes with the option on and command
// up, in TrueType fonts). With takeMore the characters waiting in the
// queue for the focus window join it, up to 15 in all.
QXTOOLS_API void QTEKey(int16_t character, uint16_t modifiers, int16_t takeMore, QTEHandle editor);
// Applies the attributes the mode names (font 1, face 2, size 4, colour 8,
// add size 0x10, toggle face 0x20) to the selection, or to the style the
// next typed character takes at a caret. Answers true.
QXTOOLS_API Boolean QTESetStyle(int16_t mode, const TextStyle* style, QTEHandle editor);
// The style common to the selection: *mode keeps the requested attributes
// that are continuous; true when all are. At a caret the pending style or
// the run's before it, always true.
QXTOOLS_API Boolean QTEContinuousStyle(int16_t* mode, TextStyle* style, QTEHandle editor);
// The pending style when offset is the caret and one is set, else the
// style of the run at the selection start.
QXTOOLS_API void QTEGetStyle(int32_t offset, TextStyle* style, QTEHandle editor);
// Applies the paragraph mode's attributes of the 272-byte record to the
// paragraphs of the selection (a caret's own). Changing margins or the
// indent switches growing sideways off and zeroes margins without room.
QXTOOLS_API void QTESetParaStyle(int16_t mode, const void* paraStyle, QTEHandle editor);
// QTESetParaStyle of the justification alone (0 left, 1 centre, -1 right,
// 2 full).
QXTOOLS_API void QTESetJust(int16_t justification, QTEHandle editor);
// The first paragraph's style of the selection into the record; *mode
// keeps the attributes the paragraphs share (never the top bit). True when
// all requested ones are shared.
QXTOOLS_API Boolean QTEContinuousParaStyle(int16_t* mode, void* paraStyle, QTEHandle editor);
// Whether any paragraph has a left or right margin or a first-line indent.
QXTOOLS_API Boolean QTEHasCustomMargin(QTEHandle editor);

// A "styl" style scrap (the machine's order) taken without the clipboard's
// "xSTY": every face word loses its extended flags (its low byte) and sizes
// of 0 or below become 12. Elements past the handle are not touched.
QXTOOLS_API void QTEClearXStyle(Handle styleScrap);

// ---- The mouse -------------------------------------------------------------------------
// A mouse-down at the point (extend: shift held); returns when the button
// is up. Rapid clicks on one offset select a word, a line, a paragraph and
// everything in turn; extend moves the moving end by the unit; while the
// button is down the selection follows the mouse by the same unit and the
// click procedure is called every round. With scroll reports on, a point
// outside the view only goes to the control procedure (code 3).
QXTOOLS_API void QTEClick(Point point, Boolean extend, QTEHandle editor);

// ---- The clipboard ---------------------------------------------------------------------
// Empties the clipboard (its owner: the window of ML_QTEInit's scrap) and
// puts the selection as "TEXT", its runs as "styl" (at a caret in a text
// without runs, the pending style) and "xSTY" (256). False when the
// clipboard cannot be emptied or any of the three was not put (also when
// the range holds more than 32767 runs). Paragraph styles are not put.
QXTOOLS_API Boolean QTECopy(QTEHandle editor);
// QTECopy, and the selection deleted only when that copied everything.
QXTOOLS_API Boolean QTECut(QTEHandle editor);
// Replaces the selection by the clipboard's "TEXT"; with useStyles its
// "styl" gives the runs (without "xSTY" cleared as QTEClearXStyle), and with
// a style and a "QXST" value v of 0..15 the attributes 15 - v of every run
// come from the style. Without "TEXT" nothing changes and the result is
// false; a damaged "styl" leaves the text unstyled (6), text past 64000
// bytes is refused whole (5).
QXTOOLS_API Boolean QTEStylPaste(const TextStyle* style, Boolean useStyles, QTEHandle editor);
// Copies [start, end) (held to the text) into the handles given: the
// bytes, a "styl" scrap of the runs (starts relative to start) and a
// paragraph scrap of the paragraphs meeting the range (just its header and
// elements). Each handle is resized; the first that fails stops the rest
// and the result is false.
QXTOOLS_API Boolean QTECopyData(QTEHandle editor, int32_t start, int32_t end, Handle text,
                                Handle styles, Handle paragraphs);

// ---- Drag and drop ---------------------------------------------------------------------
// The drop position and the drag caret at the offset under the point (not
// drawn over a caret at that offset).
QXTOOLS_API void QTEDragEnter(Point point, QTEHandle editor);
QXTOOLS_API void QTEDragWithin(Point point, QTEHandle editor);
// The drag caret removed; the drop position becomes -1.
QXTOOLS_API void QTEDragLeave(QTEHandle editor);
// Inserts the text (with its style scrap, or as typed) at the drop
// position, drawing as bit 0 of draw says. With move (the text is this
// editor's selection) the selection is deleted first: a drop inside it
// changes nothing, one after it lands where the drag caret showed, and a
// refused insertion brings the selection back and reports the code.
// Nothing without a drop position.
QXTOOLS_API void QTEDrop(const void* text, int32_t length, Handle styleScrap, int16_t draw,
                         Boolean move, QTEHandle editor);

// ---- Links -----------------------------------------------------------------------------
// Whether a link lies at the selection: a caret widens over the bytes of
// 33 and above around it (not past "<" before it or ">" after it), bytes
// below 33 are trimmed, and what is left starts with "ftp://", "http://",
// "https://", "file://", "mailto:" or "news://" (without regard to case).
// With a handle, it is resized to the link and receives its bytes (false
// when it cannot be). The selection is not changed.
QXTOOLS_API Boolean QTEGetURLText(QTEHandle editor, Handle text);
// Opens the link's bytes (Macintosh set; length -1: up to the zero byte)
// with the desktop's opener (win/shellapi.h: links of the schemes above
// only, never a program). 0 when it was started; 1 when it was refused: a
// byte below 33, a leading "-", no scheme, a file link naming a program or
// nothing, or no opener. Needs no editor.
QXTOOLS_API int16_t XOpenURL(const void* text, int32_t length);
