// Loading and freeing the spelling library.
#include "app/exchange/speller_binding.h"

#include <string>

#include "app/support/toolbox_context.h"
#include "toolbox/settings.h"
#include "win/windows.h"

namespace {

// A module handle below 32 counts as not loaded.
HMODULE& SpellerModule() {
    // Returned by reference, so the functions below read and assign this one handle.
    static HMODULE module = nullptr;
    return module;
}

bool Loaded() {
    return reinterpret_cast<uintptr_t>(SpellerModule()) >= 32;
}

std::string ResourceString(int id) {
    // Starting empty, the text stays an empty string when the id has no string.
    char text[256] = "";
    LoadStringA(ResourceInstance, UINT(id), text, sizeof text);
    return text;
}

}  // namespace

bool LoadSpeller() {
    const std::string file = ResourceString(kSpellerFileString);
    char folder[260] = "";
    // This return comes before the handle is cleared, so an earlier binding stays, and no message
    // is shown.
    if (!GetOrleskDir(folder)) return false;
    std::string path = folder;
    if (path.empty() || path.back() != '\\') path += '\\';
    path += file;
    SpellerModule() = nullptr;
    OFSTRUCT found{};
    // The bare name goes first, wherever OpenFile's search finds it. The folder's full path is
    // tried only when that search finds nothing, not when a file was found but failed to load.
    if (!file.empty() && OpenFile(file.c_str(), &found, OF_EXIST) != HFILE_ERROR)
        SpellerModule() = LoadLibraryA(file.c_str());
    else if (GetFileAttributesA(folder) != INVALID_FILE_ATTRIBUTES)
        SpellerModule() = LoadLibraryA(path.c_str());
    if (!Loaded()) {
        SpellerModule() = nullptr;
        // The text's "%s" names the file (put in as text, never as a format).
        std::string text = ResourceString(kCannotFindFileString);
        // Only the first "%s" is replaced; a text without one is shown unchanged.
        if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, file);
        MessageBoxA(GetFocus(), text.c_str(), ResourceString(kErrorCaptionString).c_str(),
                    MB_OK | MB_ICONERROR);
        return false;
    }
    using InitProc = int16_t(WINAPI*)();
    auto init = reinterpret_cast<InitProc>(SpellerEntry("SPInitSpeller"));
    // A missing entry and a zero answer both give false, with the library still loaded.
    return init && init() != 0;
}

void UnloadSpeller() {
    using FreeProc = void(WINAPI*)();
    // FreeSpeller must run before FreeLibrary unmaps its code. With nothing loaded the entry is
    // null and both calls are skipped.
    if (auto release = reinterpret_cast<FreeProc>(SpellerEntry("FreeSpeller"))) release();
    if (Loaded()) FreeLibrary(SpellerModule());
    SpellerModule() = nullptr;
}

void* SpellerEntry(const char* name) {
    if (!Loaded()) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(SpellerModule(), name));
}
