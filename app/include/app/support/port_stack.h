// The drawing bracket of document windows: PushPort saves the current port
// (and, when it is the current document window's, the window and part),
// SetWindowPort makes one part of a window current with its origin and
// clip, PopPort restores what was saved. Nested brackets inside window
// drawing restore the part's origin and clip too.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/doc_window_record.h"
#include "toolbox/grafport.h"
#include "win/types.h"

constexpr int kPortStackDepth = 20;

struct PortStackEntry {
    GrafPtr port = nullptr;
    DocumentWindowRecord* window = nullptr;
    uint8_t part = kNoPart;
};

// At most kPortStackDepth entries. A push past them is a caller's fault:
// it is dropped and counted, and the pop that matches it does nothing, so
// later pops still restore their own entries.
class PortStack {
  public:
    // False (counted) when full.
    bool Push(const PortStackEntry& entry);
    // The top entry taken off; false when the pop matched a dropped push
    // or the stack is empty.
    bool Pop(PortStackEntry* entry);
    int depth() const { return depth_; }
    int dropped() const { return dropped_; }

  private:
    PortStackEntry entries_[kPortStackDepth];
    int depth_ = 0;
    int dropped_ = 0;
};

struct PortState {
    PortStack stack;
    DocumentWindowRecord* currentDocWindow = nullptr;
    // The current document window's port (kept together with it).
    GrafPtr currentWindowPort = nullptr;
    GrafPtr currentDrawingWindowPort = nullptr;
};
PortState& Ports();
// Tests: an empty stack and no current document window.
void ResetPortsForTest();

inline DocumentWindowRecord* CurrentDocWindow() {
    return Ports().currentDocWindow;
}

void PushPort();
void PopPort();
// Makes the window's port current (its override port when it has one);
// a part other than the current one gets its origin and clip. Nothing for
// no window or one not in use.
void SetWindowPort(DocumentWindowRecord* window, uint8_t part);
// The window's port current; part, origin and clip untouched.
void SetDocumentPort(DocumentWindowRecord* window);
// A document window (kind 8) through SetWindowPort with its bound record; any other window's port
// made current.
void SetPortForWindow(GrafPtr port, uint8_t part);
// A document window's record, kept with its window (a property: the
// 32-bit reference constant cannot hold a pointer); null unbinds.
void BindDocWindow(HWND window, DocumentWindowRecord* record);
DocumentWindowRecord* DocWindowOf(HWND window);
// The part's rectangle and origin offset, from the code of the window's mode.
void InvalWindowArea(DocumentWindowRecord* window, Rect* rect, Point* offset, uint8_t part);
// The document's pixel size; other modes than 0 to 3 leave the outputs.
void GetDocumentExtent(DocumentWindowRecord* window, int32_t* width, int32_t* height);
