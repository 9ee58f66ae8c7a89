// A dialog template read into values: DIALOG and DIALOGEX alike (layouts in
// win/resources_formats.h). Internal to the platform layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "win/types.h"

namespace plat::controls {

// A name that is either text or a 16-bit ordinal.
struct NameOrOrdinal {
    std::string text;
    WORD ordinal = 0;
    bool isOrdinal = false;
    bool Empty() const { return !isOrdinal && text.empty(); }
};

struct DialogItem {
    DWORD style = 0, exStyle = 0, helpId = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    NameOrOrdinal cls, text;
    std::vector<BYTE> data;  // creation data, passed to the control's WM_CREATE
};

struct DialogTemplate {
    bool extended = false;
    DWORD style = 0, exStyle = 0, helpId = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu, cls;
    std::string caption;
    // DS_SETFONT only.
    WORD pointSize = 0, weight = 0;
    BYTE italic = 0, charset = 0;
    std::string face;
    std::vector<DialogItem> items;
};

// Reads at most `size` bytes; nothing when the template ends before what it
// announces (a text without its terminator, fewer items than it counts).
std::optional<DialogTemplate> ReadDialogTemplate(const BYTE* bytes, size_t size);

// The classic (not extended) layout of `t`, as ReadDialogTemplate reads it:
// the system's own dialogs are built in memory this way. An ordinal name
// that is empty text writes as the empty string.
std::vector<BYTE> WriteDialogTemplate(const DialogTemplate& t);

// The class ordinals of the templates' items.
const char* ClassOfOrdinal(WORD ordinal);  // nullptr for an unknown one

}  // namespace plat::controls
