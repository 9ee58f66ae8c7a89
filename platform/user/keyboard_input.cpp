// Keyboard input as a user makes it on a US keyboard: key messages to the
// focus window (system keys with Alt, or to the active window when nothing
// has the focus), auto-repeat by the clock, characters made by
// TranslateMessage, typing of cp1252 text.
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "display/display_host.h"
#include "plat/ui_input.h"
#include "user/input_state.h"
#include "user/queue.h"
#include "user/ui_state.h"
#include "user/window_table.h"
#include "win/input.h"
#include "win/systime.h"

namespace plat::user {
namespace {

struct Key {
    BYTE vk;
    BYTE scan;     // set 1 make code
    char plain;    // the character without Shift (0: none)
    char shifted;  // with Shift
};

// The US layout's keys that make characters, and the others' scan codes.
constexpr Key kKeys[] = {
    {'A', 0x1E, 'a', 'A'},
    {'B', 0x30, 'b', 'B'},
    {'C', 0x2E, 'c', 'C'},
    {'D', 0x20, 'd', 'D'},
    {'E', 0x12, 'e', 'E'},
    {'F', 0x21, 'f', 'F'},
    {'G', 0x22, 'g', 'G'},
    {'H', 0x23, 'h', 'H'},
    {'I', 0x17, 'i', 'I'},
    {'J', 0x24, 'j', 'J'},
    {'K', 0x25, 'k', 'K'},
    {'L', 0x26, 'l', 'L'},
    {'M', 0x32, 'm', 'M'},
    {'N', 0x31, 'n', 'N'},
    {'O', 0x18, 'o', 'O'},
    {'P', 0x19, 'p', 'P'},
    {'Q', 0x10, 'q', 'Q'},
    {'R', 0x13, 'r', 'R'},
    {'S', 0x1F, 's', 'S'},
    {'T', 0x14, 't', 'T'},
    {'U', 0x16, 'u', 'U'},
    {'V', 0x2F, 'v', 'V'},
    {'W', 0x11, 'w', 'W'},
    {'X', 0x2D, 'x', 'X'},
    {'Y', 0x15, 'y', 'Y'},
    {'Z', 0x2C, 'z', 'Z'},
    {'1', 0x02, '1', '!'},
    {'2', 0x03, '2', '@'},
    {'3', 0x04, '3', '#'},
    {'4', 0x05, '4', '$'},
    {'5', 0x06, '5', '%'},
    {'6', 0x07, '6', '^'},
    {'7', 0x08, '7', '&'},
    {'8', 0x09, '8', '*'},
    {'9', 0x0A, '9', '('},
    {'0', 0x0B, '0', ')'},
    {VK_OEM_MINUS, 0x0C, '-', '_'},
    {VK_OEM_PLUS, 0x0D, '=', '+'},
    {VK_OEM_4, 0x1A, '[', '{'},
    {VK_OEM_6, 0x1B, ']', '}'},
    {VK_OEM_1, 0x27, ';', ':'},
    {VK_OEM_7, 0x28, '\'', '"'},
    {VK_OEM_3, 0x29, '`', '~'},
    {VK_OEM_5, 0x2B, '\\', '|'},
    {VK_OEM_COMMA, 0x33, ',', '<'},
    {VK_OEM_PERIOD, 0x34, '.', '>'},
    {VK_OEM_2, 0x35, '/', '?'},
    {VK_SPACE, 0x39, ' ', ' '},
    {VK_TAB, 0x0F, '\t', '\t'},
    {VK_RETURN, 0x1C, '\r', '\r'},
    {VK_BACK, 0x0E, '\b', '\b'},
    {VK_ESCAPE, 0x01, 0x1B, 0x1B},
    {VK_MULTIPLY, 0x37, '*', '*'},
    {VK_SUBTRACT, 0x4A, '-', '-'},
    {VK_ADD, 0x4E, '+', '+'},
    {VK_DECIMAL, 0x53, '.', '.'},
    {VK_DIVIDE, 0x35, '/', '/'},
    {VK_NUMPAD0, 0x52, '0', '0'},
    {VK_NUMPAD0 + 1, 0x4F, '1', '1'},
    {VK_NUMPAD0 + 2, 0x50, '2', '2'},
    {VK_NUMPAD0 + 3, 0x51, '3', '3'},
    {VK_NUMPAD0 + 4, 0x4B, '4', '4'},
    {VK_NUMPAD0 + 5, 0x4C, '5', '5'},
    {VK_NUMPAD0 + 6, 0x4D, '6', '6'},
    {VK_NUMPAD0 + 7, 0x47, '7', '7'},
    {VK_NUMPAD0 + 8, 0x48, '8', '8'},
    {VK_NUMPAD0 + 9, 0x49, '9', '9'},
    {VK_SHIFT, 0x2A, 0, 0},
    {VK_CONTROL, 0x1D, 0, 0},
    {VK_MENU, 0x38, 0, 0},
    {VK_CAPITAL, 0x3A, 0, 0},
    {VK_NUMLOCK, 0x45, 0, 0},
    {VK_SCROLL, 0x46, 0, 0},
    {VK_PAUSE, 0x45, 0, 0},
    {VK_HOME, 0x47, 0, 0},
    {VK_UP, 0x48, 0, 0},
    {VK_PRIOR, 0x49, 0, 0},
    {VK_LEFT, 0x4B, 0, 0},
    {VK_RIGHT, 0x4D, 0, 0},
    {VK_END, 0x4F, 0, 0},
    {VK_DOWN, 0x50, 0, 0},
    {VK_NEXT, 0x51, 0, 0},
    {VK_INSERT, 0x52, 0, 0},
    {VK_DELETE, 0x53, 0, 0},
    {VK_F1, 0x3B, 0, 0},
    {VK_F1 + 1, 0x3C, 0, 0},
    {VK_F1 + 2, 0x3D, 0, 0},
    {VK_F1 + 3, 0x3E, 0, 0},
    {VK_F1 + 4, 0x3F, 0, 0},
    {VK_F1 + 5, 0x40, 0, 0},
    {VK_F1 + 6, 0x41, 0, 0},
    {VK_F1 + 7, 0x42, 0, 0},
    {VK_F1 + 8, 0x43, 0, 0},
    {VK_F10, 0x44, 0, 0},
    {VK_F10 + 1, 0x57, 0, 0},
    {VK_F12, 0x58, 0, 0},
};

// Each virtual key's place in kKeys plus one (0: none), the first entry
// for a key counting: every key press looks its key up.
constexpr std::array<uint8_t, 256> kKeyPlaces = [] {
    std::array<uint8_t, 256> places{};
    static_assert(std::size(kKeys) < 255);
    for (size_t i = std::size(kKeys); i-- > 0;) places[kKeys[i].vk] = uint8_t(i + 1);
    return places;
}();

const Key* KeyOf(int vk) {
    if (vk < 0 || vk > 255 || !kKeyPlaces[size_t(vk)]) return nullptr;
    return &kKeys[kKeyPlaces[size_t(vk)] - 1];
}

// The key and Shift state that make a character; none for a character no
// key makes.
std::optional<std::pair<const Key*, bool>> KeyFor(char c) {
    if (c == '\n') c = '\r';
    for (const Key& k : kKeys) {
        if (k.vk >= VK_NUMPAD0 && k.vk <= VK_DIVIDE) continue;  // the main keys first
        if (k.plain && k.plain == c) return std::pair{&k, false};
        if (k.shifted && k.shifted == c) return std::pair{&k, true};
    }
    return std::nullopt;
}

// Set with the held key, under the table's lock; cleared once a look under
// the lock finds none held. Read without the lock first, so that a queue
// looked at with no key held (nearly always) costs no lock.
std::atomic<bool> mayHoldKey{false};

// Posts one key message for a change (or repeats) of a key.
void KeyEvent(int vk, bool down, bool extended, BYTE scan, unsigned repeats) {
    const bool before = repeats > 1 || !down ? DeviceKeyDown(vk) : SetDeviceKey(vk, down);
    if (!down) SetDeviceKey(vk, false);
    const DWORD now = GetTickCount();
    Window* target;
    bool sys;
    {
        Lock lock(TheTable().mu);
        UiState& s = Ui();
        if (down && !before) {
            s.altAlone = vk == VK_MENU;
            s.held = HeldKey{vk, extended, now + (s.keyboardDelay + 1) * 250};
            mayHoldKey.store(true, std::memory_order_release);
        }
        if (!down && s.held.vk == vk) s.held = HeldKey{};
        Activation& a = s.activation;
        target = a.focus ? a.focus : a.active;
        const bool alt = DeviceKeyDown(VK_MENU), ctrl = DeviceKeyDown(VK_CONTROL);
        sys = !a.focus || vk == VK_F10 || (alt && !ctrl) || (vk == VK_MENU && !down && s.altAlone);
    }
    if (!target) return;
    const bool context = sys && (DeviceKeyDown(VK_MENU) || vk == VK_MENU);
    const DWORD lParam = (repeats & 0xFFFF) | (static_cast<DWORD>(scan) << 16) |
                         (extended ? 1u << 24 : 0) | (context ? 1u << 29 : 0) |
                         (before ? 1u << 30 : 0) | (down ? 0 : 1u << 31);
    const UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    PostInput(target->thread, MSG{target->handle, message, static_cast<WPARAM>(vk),
                                  static_cast<LPARAM>(lParam), now, CursorPosition()});
}

BYTE ScanOf(int vk) {
    const Key* k = KeyOf(vk);
    return k ? k->scan : 0;
}

struct Modifiers {
    bool shift, ctrl, alt, caps;
};

// The character a key makes with the modifiers given; 0 for none.
char CharacterOf(int vk, Modifiers mods) {
    if (mods.ctrl && mods.alt) return 0;  // no AltGr characters on a US keyboard
    if (mods.ctrl) {
        if (vk >= 'A' && vk <= 'Z') return static_cast<char>(vk - 'A' + 1);
        static constexpr struct {
            int vk;
            char c;
        } kControl[] = {{VK_OEM_4, 0x1B}, {VK_OEM_5, 0x1C},  {VK_OEM_6, 0x1D}, {VK_RETURN, '\n'},
                        {VK_BACK, 0x7F},  {VK_ESCAPE, 0x1B}, {VK_SPACE, ' '}};
        for (const auto& c : kControl)
            if (c.vk == vk) return c.c;
        return 0;
    }
    const Key* k = KeyOf(vk);
    if (!k || !k->plain) return 0;
    const bool letter = vk >= 'A' && vk <= 'Z';
    return (letter ? mods.shift != mods.caps : mods.shift) ? k->shifted : k->plain;
}

// The characters a key-down makes with the key state of the messages
// retrieved so far: one, none, or (from the desktop's keyboard) several.
std::string CharactersOf(const MSG& m) {
    const int vk = static_cast<int>(m.wParam);
    if (vk == VK_PACKET) return std::string(1, static_cast<char>((m.lParam >> 16) & 0xFF));
    if (auto typed = display::TakeTypedCharacters(vk, m.time)) return *typed;
    const ModifierKeys held = MessageModifiers();
    const char c = CharacterOf(vk, Modifiers{held.shift, held.ctrl, held.alt, held.caps});
    return c ? std::string(1, c) : std::string();
}

}  // namespace

DWORD RepeatPeriod(UINT speed) {
    // 2.5 repeats a second at speed 0 to 30 at speed 31.
    return static_cast<DWORD>(1000.0 / (2.5 + speed * 27.5 / 31.0));
}

char DeviceCharacterOf(int virtualKey) {
    return CharacterOf(virtualKey,
                       Modifiers{DeviceKeyDown(VK_SHIFT), DeviceKeyDown(VK_CONTROL),
                                 DeviceKeyDown(VK_MENU), (GetKeyState(VK_CAPITAL) & 1) != 0});
}

void QueueDueRepeats() {
    if (display::RepeatsKeys()) return;  // the desktop repeats its keys itself
    if (!mayHoldKey.load(std::memory_order_acquire)) return;
    HeldKey held;
    DWORD now;
    unsigned count;
    {
        Lock lock(TheTable().mu);
        UiState& s = Ui();
        if (!s.held.vk) {
            mayHoldKey.store(false, std::memory_order_release);
            return;
        }
        now = GetTickCount();
        if (static_cast<int32_t>(now - s.held.next) < 0) return;
        const DWORD period = RepeatPeriod(s.keyboardSpeed);
        count = 1 + (now - s.held.next) / period;
        s.held.next += count * period;
        held = s.held;
    }
    KeyEvent(held.vk, true, held.extended, ScanOf(held.vk), count);
}

std::optional<DWORD> TicksToNextRepeat() {
    if (display::RepeatsKeys()) return std::nullopt;
    Lock lock(TheTable().mu);
    const HeldKey& held = Ui().held;
    if (!held.vk) return std::nullopt;
    const auto wait = static_cast<int32_t>(held.next - GetTickCount());
    return wait > 0 ? static_cast<DWORD>(wait) : 0;
}

}  // namespace plat::user

namespace plat {

using namespace user;

void KeyDown(int virtualKey, bool extended) {
    KeyEvent(virtualKey, true, extended, ScanOf(virtualKey), 1);
}

void KeyUp(int virtualKey, bool extended) {
    KeyEvent(virtualKey, false, extended, ScanOf(virtualKey), 1);
}

void PressKey(int virtualKey, bool extended) {
    KeyDown(virtualKey, extended);
    KeyUp(virtualKey, extended);
}

void Type(std::string_view cp1252) {
    for (char c : cp1252) {
        auto key = KeyFor(c);
        if (!key) {
            const auto carried = static_cast<BYTE>(c);
            KeyEvent(VK_PACKET, true, false, carried, 1);
            KeyEvent(VK_PACKET, false, false, carried, 1);
            continue;
        }
        const bool shift = key->second && !DeviceKeyDown(VK_SHIFT);
        if (shift) KeyDown(VK_SHIFT);
        PressKey(key->first->vk);
        if (shift) KeyUp(VK_SHIFT);
    }
}

}  // namespace plat

using namespace plat::user;

extern "C" {

BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
    if (!lpMsg || lpMsg->message < WM_KEYFIRST || lpMsg->message > WM_KEYLAST) return FALSE;
    if (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN) return TRUE;
    const UINT message = lpMsg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    for (char c : CharactersOf(*lpMsg))
        PostToThread(ThisThread(), MSG{lpMsg->hwnd, message, static_cast<BYTE>(c), lpMsg->lParam,
                                       lpMsg->time, lpMsg->pt});
    return TRUE;
}

void WINAPI keybd_event(BYTE bVk, BYTE bScan, DWORD dwFlags, ULONG_PTR) {
    const bool extended = (dwFlags & KEYEVENTF_EXTENDEDKEY) != 0;
    KeyEvent(bVk, !(dwFlags & KEYEVENTF_KEYUP), extended, bScan ? bScan : ScanOf(bVk), 1);
}

UINT WINAPI MapVirtualKeyA(UINT uCode, UINT uMapType) {
    switch (uMapType) {
        case MAPVK_VK_TO_VSC:
            return ScanOf(static_cast<int>(uCode));
        case MAPVK_VSC_TO_VK:
            for (const Key& k : kKeys)
                if (k.scan == uCode) return k.vk;
            return 0;
        case MAPVK_VK_TO_CHAR: {
            const Key* k = KeyOf(static_cast<int>(uCode));
            if (!k || !k->plain) return 0;
            return uCode >= 'A' && uCode <= 'Z' ? uCode : static_cast<BYTE>(k->plain);
        }
        default:
            return 0;
    }
}

}  // extern "C"
