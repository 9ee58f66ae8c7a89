// The settings store in the registry: one key per section under
// HKEY_CURRENT_USER, texts as REG_SZ, integers as REG_DWORD.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings_internal.h"
#include "plat/registry_text.h"
#include "toolbox/memory.h"
#include "win/errors.h"
#include "win/registry.h"

namespace qxtools {
namespace {

// Value names may be this long (terminator included).
constexpr DWORD kMaxValueName = 16384;
// Room the list of value names gets at most, as if it were read into a
// buffer of this size (names, their terminators and the closing zero).
constexpr int32_t kMaxNameList = 2048;

// An open section key, closed on leaving.
class SectionHandle {
  public:
    // Opens the section's key, or with `create` creates it when missing.
    SectionHandle(const char* section, bool create) {
        if (!section) return;
        std::string path = SectionKey(section);
        LONG r = create ? RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr,
                                          REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key_,
                                          nullptr)
                        : RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key_);
        if (r != ERROR_SUCCESS) key_ = nullptr;
    }
    ~SectionHandle() {
        if (key_) RegCloseKey(key_);
    }
    SectionHandle(const SectionHandle&) = delete;
    SectionHandle& operator=(const SectionHandle&) = delete;

    HKEY get() const { return key_; }
    explicit operator bool() const { return key_ != nullptr; }

  private:
    HKEY key_ = nullptr;
};

// The stored text of a value up to its first zero; empty when the value is
// missing or holds no text. Another process may lengthen the value between
// asking its size and reading it: the read is then tried again at the new size.
std::string ReadText(HKEY key, const char* name) {
    DWORD size = 0;
    LONG r = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size);
    std::vector<char> data;
    while (r == ERROR_SUCCESS && size > data.size()) {
        data.resize(size);
        r = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(data.data()),
                             &size);
        if (r == ERROR_MORE_DATA) r = ERROR_SUCCESS;  // size holds the new length
    }
    if (r != ERROR_SUCCESS || size == 0) return {};
    return std::string(data.data(), strnlen(data.data(), size));
}

// Copies the text into the buffer, cut to bufferSize - 1 bytes and
// terminated; the number of bytes copied.
int32_t CopyText(const char* text, size_t length, char* buffer, int32_t bufferSize) {
    if (!buffer || bufferSize < 1) return 0;
    size_t n = std::min(length, static_cast<size_t>(bufferSize) - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return static_cast<int32_t>(n);
}

// Copies a list of names (each followed by a zero) and one more zero. A list
// that does not fit is cut to bufferSize - 2 bytes followed by two zeros. The
// number of bytes placed before the closing zero.
int32_t CopyList(const std::string& list, char* buffer, int32_t bufferSize) {
    if (!buffer || bufferSize < 1) return 0;
    if (list.size() + 1 <= static_cast<size_t>(bufferSize)) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        return static_cast<int32_t>(list.size());
    }
    if (bufferSize < 2) {
        buffer[0] = '\0';
        return 0;
    }
    size_t n = static_cast<size_t>(bufferSize) - 2;
    std::memcpy(buffer, list.data(), n);
    buffer[n] = buffer[n + 1] = '\0';
    return static_cast<int32_t>(n);
}

// The names of all values of the key, each followed by a zero.
std::string ValueNames(HKEY key) {
    std::string list;
    std::vector<char> name(kMaxValueName);
    for (DWORD i = 0;; ++i) {
        DWORD length = kMaxValueName;
        if (RegEnumValueA(key, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        list.append(name.data(), length);
        list += '\0';
    }
    return list;
}

int32_t CopyDefault(const char* defaultText, char* buffer, int32_t bufferSize) {
    if (!defaultText) return CopyText("", 0, buffer, bufferSize);
    return CopyText(defaultText, std::strlen(defaultText), buffer, bufferSize);
}

// A DWORD value as the registry keeps it: four bytes, least significant first.
void PutDword(uint32_t value, BYTE out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<BYTE>(value >> (8 * i));
}

uint32_t GetDword(const BYTE in[4]) {
    return uint32_t{in[0]} | uint32_t{in[1]} << 8 | uint32_t{in[2]} << 16 | uint32_t{in[3]} << 24;
}

// The stored size as a whole 32-bit count: cut to 16 bits, a text of 65,535
// bytes would answer 0, the failure answer.
int32_t StoreText(HKEY key, const char* name, const char* text, size_t length) {
    DWORD size = static_cast<DWORD>(length + 1);
    if (RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), size) !=
        ERROR_SUCCESS)
        return 0;
    return static_cast<int32_t>(size);
}

}  // namespace

int32_t RegistryGetString(const char* section, const char* key, const char* defaultText,
                          char* buffer, int32_t bufferSize) {
    SectionHandle h(section, false);
    if (!key) {
        std::string names = h ? ValueNames(h.get()) : std::string();
        return CopyList(names, buffer, std::min(bufferSize, kMaxNameList));
    }
    std::string text = h ? ReadText(h.get(), key) : std::string();
    if (text.empty()) return CopyDefault(defaultText, buffer, bufferSize);
    return CopyText(text.data(), text.size(), buffer, bufferSize);
}

int32_t RegistryTakeString(const char* section, const char* key, const char* defaultText,
                           char* buffer, int32_t bufferSize) {
    if (!key || !buffer || bufferSize < 1)
        return RegistryGetString(section, key, defaultText, buffer, bufferSize);
    SectionHandle h(section, false);
    std::string text;
    if (h) {
        // One step under the registry's lock: a text appended meanwhile by
        // another copy is either taken here or left for the next take.
        const DWORD room = static_cast<DWORD>(bufferSize - 1);
        if (plat::RegTakeText(h.get(), key, room, text) != ERROR_SUCCESS) text.clear();
    }
    if (text.empty()) return CopyDefault(defaultText, buffer, bufferSize);
    return CopyText(text.data(), text.size(), buffer, bufferSize);
}

int32_t RegistryGetStringSize(const char* section, const char* key) {
    SectionHandle h(section, false);
    DWORD type = 0, size = 0;
    if (!h || RegQueryValueExA(h.get(), key, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return 0;
    return static_cast<int32_t>(size);
}

int32_t RegistryGetInt(const char* section, const char* key, int32_t defaultValue) {
    // Only the low 16 bits of the default are kept (a default of -1 gives 65535).
    int32_t fallback = static_cast<uint16_t>(defaultValue);
    SectionHandle h(section, false);
    BYTE data[4];
    DWORD type = 0, size = sizeof data;
    if (!h || RegQueryValueExA(h.get(), key, nullptr, &type, data, &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof data)
        return fallback;
    return static_cast<int32_t>(GetDword(data));
}

int32_t RegistryWriteInt(const char* section, const char* key, int32_t value) {
    SectionHandle h(section, true);
    BYTE data[4];
    PutDword(static_cast<uint32_t>(value), data);
    if (!h || RegSetValueExA(h.get(), key, 0, REG_DWORD, data, sizeof data) != ERROR_SUCCESS)
        return 0;
    return sizeof data;
}

int32_t RegistryWriteString(const char* section, const char* key, const char* text) {
    SectionHandle h(section, true);
    if (!h || !text) return 0;
    return StoreText(h.get(), key, text, std::strlen(text));
}

int32_t RegistryAppendString(const char* section, const char* key, const char* text) {
    SectionHandle h(section, true);
    if (!h || !text) return 0;
    // Read, join and store in one step under the registry's lock, so that
    // copies appending at once keep each other's texts.
    DWORD stored = 0;
    if (plat::RegAppendText(h.get(), key, text, kMaxHandleSize, &stored) != ERROR_SUCCESS) return 0;
    return static_cast<int32_t>(stored);
}

}  // namespace qxtools
