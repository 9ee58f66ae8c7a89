// The events the document, palette and pop-up list windows build from the
// window system's messages and hand to the document and layout code, and
// the record of what those handlers received while their own code is not
// built: each least handler notes its name, target and values here, and a
// sink (the program's log) may receive each as a line.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/types.h"

enum : uint16_t { kMouseDownEvent = 1, kKeyDownEvent = 3 };

// Modifier bits: command, shift, option, control, and the function-key
// marker of F2 and F3.
enum : uint16_t {
    kCommandModifier = 0x0100,
    kShiftModifier = 0x0200,
    kOptionModifier = 0x0800,
    kControlModifier = 0x1000,
    kFunctionKeyModifier = 0x2000,
};

// An event as the windows build it (fields in their order): message is the
// character code (Escape with its key code 0x35 in bits 8-15), when in
// ticks, where a point of the port's logical coordinates; then the marker
// 0x100, the key as received and its key data.
struct WindowEvent {
    uint16_t what = 0;
    uint32_t message = 0;
    uint32_t when = 0;
    Point where = 0;
    uint16_t modifiers = 0;
    uint16_t marker = 0x100;
    uint16_t key = 0;
    uint32_t keyData = 0;
};

// One call a least handler received: the handler's name, what it acted on
// (a document or window record; null for none), the message or key, the
// modifier word and one more value (a point, a position, a flag).
struct HandledEvent {
    std::string handler;
    const void* target = nullptr;
    int32_t message = 0;
    uint16_t modifiers = 0;
    int32_t value = 0;
};

void RecordHandledEvent(std::string_view handler, const void* target, int32_t message,
                        uint16_t modifiers, int32_t value = 0);
// In order, since the last clear (the newest 512 at least).
const std::vector<HandledEvent>& HandledEvents();
void ClearHandledEvents();
// Each event as "event <handler> 0x<message> 0x<modifiers> <value>" (the
// message and modifiers in four hex digits at least); null stops it.
using HandledEventSink = void (*)(const char* line);
void SetHandledEventSink(HandledEventSink sink);
