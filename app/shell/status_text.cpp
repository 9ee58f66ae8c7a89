// The status bar's one line of help: texts from the resource library's
// STATBARTEXT resources, their parameters, the lock and the bar shown or
// hidden.
#include <cstring>
#include <string>

#include "app/docwindow/current_document.h"
#include "app/files/documents.h"
#include "app/shell/application.h"
#include "app/shell/online_help.h"
#include "app/support/dialog_manager.h"
#include "app/support/toolbox_context.h"
#include "toolbox/file_spec.h"
#include "toolbox/ports.h"
#include "win/commctrl.h"
#include "win/resources.h"
#include "win/windows.h"

namespace {

constexpr const char* kStatbarTextType = "STATBARTEXT";
// SB_SETTEXTA's wParam: part 0, with bit 10 (SBT_RTLREADING), which a
// left-to-right bar ignores.
constexpr WPARAM kStatusTextPart = 0x400;
constexpr size_t kContextSize = 4;

// While this is set ShowStatusText returns before touching the bar, so the line that was there
// when the lock came on stays.
bool g_statusLocked = false;

// Reads a little-endian number byte by byte, since a record that follows a text of odd length may
// start at an unaligned address.
uint32_t ReadContext(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// The current file's name in the Windows character set.
std::string CurrentFileName() {
    const DocumentRecord* document = FrontOrCurrentDocument();
    if (!document) return {};
    const uint8_t* name = FileSpecName(&document->spec);
    const unsigned char* toWindows = MacToWinCharTable();
    std::string text;
    // The name is length-prefixed, so its characters run from 1 to name[0]. Without a conversion
    // table they are copied unchanged.
    for (int i = 1; i <= name[0]; ++i) text += char(toWindows ? toWindows[name[i]] : name[i]);
    return text;
}

// Any failure gives an empty span, in which FindStatbarText finds nothing. The bytes belong to the
// loaded library, so the span needs no release but is good only while the library stays loaded.
std::span<const uint8_t> StatbarResource(int16_t number) {
    const HMODULE library = ResourceInstance;
    const HRSRC found =
        library ? FindResourceA(library, MAKEINTRESOURCE(number), kStatbarTextType) : nullptr;
    const HGLOBAL loaded = found ? LoadResource(library, found) : nullptr;
    const auto* bytes = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    if (!bytes) return {};
    return {bytes, SizeofResource(library, found)};
}

// The run log's record of the bar's help text, as the bar answers it back
// ("status bar: TEXT"), each time it changes.
void LogStatusText(HWND bar) {
    static std::string last;
    if (!ProgramLogging()) return;
    // The low word of the answer is the length; the extra byte makes room for the terminator that
    // SB_GETTEXTA writes, and the resize below cuts it off again.
    std::string text(LOWORD(SendMessageA(bar, SB_GETTEXTLENGTHA, 0, 0)) + 1u, '\0');
    SendMessageA(bar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::strlen(text.c_str()));
    if (last == text) return;
    last = text;
    ProgramLog(("status bar: " + last).c_str());
}

}  // namespace

// Walks records of a four-byte context, a text and a zero byte; a context of 0 ends the list. The
// bytes 5 0 0 0 'H' 'i' 0 give "Hi" for context 5, and the next record starts at 7. The result
// points into resource, so it must not outlive those bytes.
std::optional<std::string_view> FindStatbarText(std::span<const uint8_t> resource,
                                                uint32_t context) {
    size_t at = 0;
    // The subtraction cannot wrap: the terminator was found inside the span, so at grows to
    // resource.size() at most.
    while (resource.size() - at >= kContextSize) {
        const uint32_t recorded = ReadContext(resource.data() + at);
        if (recorded == 0) return std::nullopt;
        const auto* text = reinterpret_cast<const char*>(resource.data() + at + kContextSize);
        const size_t room = resource.size() - at - kContextSize;
        // The search is bounded by the bytes left, so a text without its terminator ends the
        // lookup instead of being read past the end.
        const void* end = std::memchr(text, 0, room);
        if (!end) return std::nullopt;
        const auto length = size_t(static_cast<const char*>(end) - text);
        if (recorded == context) return std::string_view(text, length);
        at += kContextSize + length + 1;
    }
    return std::nullopt;
}

// Replaces ^0 to ^3 by the parameter of that number: "Open ^1" with "A.QZ3" as parameter 1 gives
// "Open A.QZ3". Any other caret is copied as it stands, and inserted text is not searched for
// carets again.
std::string SubstituteStatusText(std::string_view text,
                                 const std::array<std::string_view, 4>& parameters) {
    std::string out;
    for (size_t i = 0; i < text.size() && out.size() < kStatusTextLimit; ++i) {
        const char c = text[i];
        if (c == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
            out += parameters[size_t(text[i + 1] - '0')];
            ++i;
        } else {
            out += c;
        }
    }
    // The loop tests the length before it appends, so a long parameter can still carry the text
    // past the limit.
    if (out.size() > kStatusTextLimit) out.resize(kStatusTextLimit);
    return out;
}

// Returns false just when a nonzero context has no text. The line is cleared then too, so help for
// an earlier item does not linger.
bool ShowStatbarText(int16_t resource, uint32_t context) {
    if (context == 0) {
        ShowStatusText(nullptr);
        return true;
    }
    const std::optional<std::string_view> text =
        FindStatbarText(StatbarResource(resource), context);
    if (!text) {
        ShowStatusText(nullptr);
        return false;
    }
    ShowStatusText(std::string(*text).c_str());
    return true;
}

// Does nothing when the bar is missing, hidden or locked or a dialog is current, and does not tell
// the caller; ShowStatbarText may answer true with the bar unchanged.
void ShowStatusText(const char* text) {
    const HWND bar = Shell().statusBar;
    if (!bar || !IsWindowVisible(bar) || g_statusLocked || GetCurrentDialog()) return;
    if (!text) {
        SendMessageA(bar, SB_SETTEXTA, kStatusTextPart, 0);
        LogStatusText(bar);
        return;
    }
    // Held in a named string because the parameters are views, which need it alive during the
    // substitution.
    const std::string fileName = CurrentFileName();
    // The clipboard object's type name is the OLE glue's, which names none
    // yet.
    const std::string shown = SubstituteStatusText(text, {"", fileName, "", ""});
    SendMessageA(bar, SB_SETTEXTA, kStatusTextPart, reinterpret_cast<LPARAM>(shown.c_str()));
    LogStatusText(bar);
}

void SetStatusTextLock(bool locked) {
    g_statusLocked = locked;
}

void ShowStatusBar(bool show) {
    const HWND bar = Shell().statusBar;
    if (!bar || bool(IsWindowVisible(bar)) == show) return;
    ShowWindow(bar, show ? SW_SHOW : SW_HIDE);
    if (!FrameWindow) return;
    // A size change makes the frame lay out its client and bar again.
    RECT r{};
    GetWindowRect(FrameWindow, &r);
    // Moving a window to the size it already has brings no size change, so the frame goes from,
    // say, 800 x 600 to 799 x 599 unpainted and then back with a repaint.
    MoveWindow(FrameWindow, r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1, FALSE);
    MoveWindow(FrameWindow, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}
