// Making a dialog from template bytes (internal to the platform layer).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "win/dialogs.h"

namespace plat::controls {

struct DialogOptions {
    bool modal = false;
    DWORD exStyle = 0;   // added to the template's
    std::string detail;  // what the idle hook is told ("template <id>")
};

// NULL for a malformed template (read no further than `size` bytes) or a
// control that cannot be made.
HWND MakeDialog(HINSTANCE instance, const BYTE* bytes, size_t size, HWND parent, DLGPROC proc,
                LPARAM param, const DialogOptions& options);
bool FindTemplate(HINSTANCE instance, LPCSTR name, const BYTE** bytes, size_t* size);
size_t IndirectSize(const void* bytes);
std::string TemplateDetail(LPCSTR name);
// A DIALOG template with the style and caption, in the message font, and no
// controls (made in code: message boxes, the file dialogs).
std::vector<BYTE> EmptyTemplate(DWORD style, const char* caption);

}  // namespace plat::controls
