// Default settings from the resource library's template.
#include "app/files/settings_template.h"

#include <cstring>

#include "app/files/documents.h"
#include "app/support/memory_calls.h"
#include "app/support/settings_calls.h"
#include "app/support/toolbox_context.h"
#include "engine/file_layer.h"
#include "toolbox/settings.h"
#include "win/windows.h"

namespace {

constexpr int kSectionMax = 47, kValueMax = 47;
constexpr int kTemplateId = 1;

// Writes the resource library's template into the file; false when the
// resource is missing or the file would not open or take it.
bool WriteTemplate(FileSpec* spec) {
    HRSRC found = ResourceInstance
                      ? FindResourceA(ResourceInstance, MAKEINTRESOURCE(kTemplateId), "TEMPLATE")
                      : nullptr;
    const auto* text =
        found ? static_cast<const char*>(LockResource(LoadResource(ResourceInstance, found)))
              : nullptr;
    HANDLE ref = nullptr;
    if (!text || OSOpen(spec, &ref, 0) != 0) return false;
    // The template has no terminating zero; a compiler may add one.
    const auto length = int32_t(strnlen(text, SizeofResource(ResourceInstance, found)));
    const bool written = OSWrite(ref, text, length, -1) == 0;
    (void)OSClose(ref);
    return written;
}

}  // namespace

void SeedSettingsSection(int16_t id) {
    char section[kSectionMax + 1] = "";
    LoadStringA(ResourceInstance, UINT(uint16_t(id)), section, sizeof section);
    Ptr buffer = NewPtr(kSeedBufferSize);
    if (!buffer) return;
    (void)SeedSettingsFromTemplate(section, buffer);
    DisposePtr(buffer);
}

bool SeedSettingsFromTemplate(const char* section, char* buffer) {
    if (GetPrefCString(section, nullptr, "", buffer, kSeedBufferSize) > 0) return true;
    char folder[MAX_PATH + 1] = "", path[MAX_PATH + 1] = "";
    if (!GetTempPathA(MAX_PATH, folder) || !GetTempFileNameA(folder, "INI", 0, path))
        return false;  // no file was made
    FileSpec spec{};
    MakeFileSpec(path, &spec);
    bool seeded = false;
    if (WriteTemplate(&spec) &&
        GetPrivateProfileStringA(section, nullptr, "", buffer, kSeedBufferSize, path) > 0) {
        // Key names, each ended by a zero, the list by one more.
        for (const char* key = buffer; *key; key += std::strlen(key) + 1) {
            char value[kValueMax + 1] = "";
            GetPrivateProfileStringA(section, key, "", value, sizeof value, path);
            ML_WriteOrleskProfileString(section, key, value);
        }
        seeded = true;
    }
    (void)OSDelete(&spec);  // one that cannot be deleted is left without a message
    return seeded;
}
