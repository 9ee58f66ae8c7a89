// The drawing pass over a document window's current layout: its state
// (set by the record display before it draws, read by the object drawing),
// the bracket that locks the layout around it, and the drawing of one part
// of the layout for one record.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/types.h"

struct DocumentRecord;
struct RelationInstance;

// Pass flags (a 24-bit set, element n in bit n): backgrounds are not
// filled while either of kPassNoFill (element 2, also the mark of a partial
// redraw of the record display) or kPassNoBackground (16) is set;
// kPassObjectCache (bit 4 of the third byte) asks the pass to keep the
// objects' records cached. The record display adds kPassEditedRecord
// (elements 0 and 1) while it draws the part of the record whose field is
// being edited, kPassFindWindow (11) in a Find window, kPassShowObjects
// (21) with the window's Show Objects option, and kPassRecordDisplay (23)
// to every pass of its own.
constexpr uint32_t kPassEditedRecord = 0x000003;
constexpr uint32_t kPassNoFill = 1u << 2, kPassNoBackground = 1u << 16;
constexpr uint32_t kPassFindWindow = 1u << 11, kPassObjectCache = 1u << 20;
constexpr uint32_t kPassShowObjects = 1u << 21, kPassRecordDisplay = 1u << 23;
constexpr uint32_t kPassFlagMask = 0xFFFFFF;

// What the objects show: values of the pass instance's record, field names
// and field boundaries (Layout mode), or nothing in the fields.
enum : uint8_t { kDrawValues = 0, kDrawFieldNames = 1, kDrawNoData = 2 };
// The redraw option: everything, or only objects whose state carries a
// redraw bit (kObjectRedrawBits) in a partial pass.
enum : uint8_t { kRedrawAll = 0, kRedrawMarked = 1 };

struct LayoutPassState {
    // Written by the caller before BeginLayoutPass.
    DocumentRecord* document = nullptr;    // the window whose layout is drawn
    uint32_t flags = 0;                    // pass flags, 24 bits
    RelationInstance* instance = nullptr;  // whose record the fields show
    uint8_t drawKind = kDrawValues;
    uint8_t redrawOption = kRedrawAll;
    // Written by the bracket: open between BeginLayoutPass and
    // EndLayoutPass, the locked object array and its count.
    bool open = false;
    bool objectCache = false;
    Handle objects = nullptr;
    int16_t count = 0;
};

LayoutPassState& PassState();
void ResetLayoutPassForTest();

// Opens a pass over PassState().document's current layout, locking it;
// false when a pass is open already (the open one is kept) or no document
// is named. EndLayoutPass closes it; nothing when none is open.
bool BeginLayoutPass();
void EndLayoutPass();

// Draws part partIndex of the current layout with its top at layout y top,
// for the record of the pass instance, into the current port (option:
// reserved, 0). Nothing when the zoomed top lies below the bottom of the
// port's visible region, outside an open pass or for a part not in the
// list. The part's background is filled (when it has a fill) only while
// neither kPassNoFill nor kPassNoBackground is set.
void DrawRecordParts(int16_t partIndex, int16_t option, int32_t top);

// Layout mode: every object of the current layout drawn with field names
// in place of values and the fields' boundaries (option: the redraw
// option). Opens and closes its own pass.
void DrawLayoutObjects(DocumentRecord* document, uint8_t option);
