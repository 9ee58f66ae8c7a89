// What the hidden navigation commands and Perform Find ask of a document
// window's status area and field editor: the area shown, hidden or
// toggled, one of its buttons flashed, a key given to the field being
// edited. Least forms until the status area and the field editor are
// drawn: each is named in the call log with its arguments.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/docwindow/field_keys.h"

struct DocumentRecord;

// toggle: the area is toggled; otherwise it is shown (show) or hidden.
void ToggleStatusArea(DocumentRecord* window, bool toggle, bool show);
// The status area's buttons that a command flashes as if clicked.
enum class StatusButton : uint8_t { kFind, kContinue, kCancel };
void FlashStatusButton(DocumentRecord* window, StatusButton button);
// A character (27: Escape) to the field being edited (FieldEditorKey).
constexpr uint8_t kEscapeCharacter = 27;
