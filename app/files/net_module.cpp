// Loading, binding and unloading the networking module.
#include "app/files/net_module.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/support/shell_strings.h"
#include "app/support/toolbox_context.h"
#include "toolbox/settings.h"
#include "win/files.h"
#include "win/modules.h"
#include "win/resources.h"

namespace net {
namespace {

// Holds the one networking module in use: its library handle and the entry points looked up by
// ordinal. LoadNetworkModule fills it from the file chosen in the preferences and then calls the
// module's start entry; UnloadNetworkModule shuts the module down and drops the handle. The
// station text, protocol byte and display name below change with it, and a zero protocol byte
// means no module is started.
ModuleEntries g_module;
uint8_t g_station[33] = {1, '*'};
uint8_t g_protocol = 0;  // the low byte of the start entry's answer
uint8_t g_displayName[64] = {};

constexpr const char* kPrefSection = "4.0 Preferences";
constexpr const char* kPrefProtocol = "Network Protocol";
constexpr int16_t kMessageList = 49;
// The protocol's name is kept to 31 characters.
constexpr size_t kProtocolNameMax = 31;

bool Loaded() {
    // LoadLibrary's old convention: a handle value below 32 is an error code, and null falls under
    // it too.
    return reinterpret_cast<uintptr_t>(g_module.library) >= 32;
}

// Writes a length byte and then the text, cut to max, with no closing zero. The target needs max +
// 1 bytes, so 63 fills a 64-byte name exactly.
void SetPascal(uint8_t* out, const char* text, size_t max) {
    const size_t n = std::min(std::strlen(text), max);
    out[0] = uint8_t(n);
    std::memcpy(out + 1, text, n);
}

// The module's file name from the preferences; its display name is its
// string 9110 once it loads, the file name until then.
std::string ChosenFileName() {
    char text[256] = {};
    GetPrefCString(kPrefSection, kPrefProtocol, "", text, sizeof text);
    std::string name(text);
    if (name.size() > kProtocolNameMax) name.resize(kProtocolNameMax);
    return name;
}

std::string ProgramFolder() {
    char path[261] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path, n);
    const size_t slash = folder.find_last_of('\\');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

// A module's display name: its string 9110, else its file name.
void DisplayNameOf(HMODULE library, const std::string& fileName, uint8_t* out) {
    char display[64] = {};
    if (LoadStringA(library, kDisplayNameString, display, sizeof display) > 0)
        SetPascal(out, display, 63);
    else
        SetPascal(out, fileName.c_str(), 63);
}

int16_t Load(const std::string& fileName) {
    if (fileName.empty()) return kNoProtocol;
    const std::string path = ProgramFolder() + "SYSTEM\\" + fileName;
    // Checked first so that a missing file and a file that won't load give different errors.
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return kModuleMissing;
    g_module.library = LoadLibraryA(path.c_str());
    if (!Loaded()) return kModuleNotLoadable;
    g_module.entries[0] = GetProcAddress(g_module.library, MAKEINTRESOURCE(kIdentityOrdinal));
    // The library is still loaded on this return; LoadNetworkModule frees it.
    if (!g_module.entries[0]) return kWrongModule;
    // Each ordinal is stored at its own index. A missing one leaves null without failing the load,
    // which is why the shutdown and address entries are tested before use.
    for (int n = 1; n <= 20; ++n)
        g_module.entries[size_t(n)] = GetProcAddress(g_module.library, MAKEINTRESOURCE(n));
    DisplayNameOf(g_module.library, fileName, g_displayName);
    return 0;
}

}  // namespace

const ModuleEntries& Entries() {
    return g_module;
}
const uint8_t* StationText() {
    return g_station;
}
const uint8_t* ProtocolDisplayName() {
    return g_displayName;
}
uint8_t ProtocolByte() {
    return g_protocol;
}

}  // namespace net

using namespace net;

// On a failed load nameBuffer receives the message for the error; otherwise it is passed to the
// module's start entry. The handle is overwritten without being freed, so a module already loaded
// must go through UnloadNetworkModule first.
bool LoadNetworkModule(uint8_t* nameBuffer) {
    g_station[0] = 1, g_station[1] = '*';
    g_protocol = 0;
    g_module = ModuleEntries{};
    const std::string fileName = ChosenFileName();
    SetPascal(g_displayName, fileName.c_str(), 63);
    const int16_t error = Load(fileName);
    bool started = false;
    if (error != 0) {
        GetIndexedString(nameBuffer, kMessageList, int16_t(error + 9109));
    } else {
        // Just the low byte of the answer counts: 0x0100 would mean not started.
        g_protocol = uint8_t(Bound<StartEntry>(1)(FrameWindow, nameBuffer, g_station) & 0xFF);
        started = g_protocol != 0;
    }
    if (!started) {
        g_protocol = 0;
        if (Loaded()) FreeLibrary(g_module.library);
        g_module.library = nullptr;
    }
    return started;
}

void UnloadNetworkModule() {
    if (Loaded()) {
        // Shutdown has to run before FreeLibrary, which may unmap its code. Clearing the handle
        // afterwards makes a second unload do nothing.
        if (auto shutdown = Bound<ShutdownEntry>(2)) shutdown();
        FreeLibrary(g_module.library);
    }
    g_module.library = nullptr;
    g_protocol = 0;
}

bool SameNetworkAddress(const uint8_t* a, const uint8_t* b) {
    // The second byte settles what it can without the module: different values never match, and
    // two zeros match whatever the other bytes hold. For equal nonzero values the module decides,
    // and with none loaded the answer is false.
    if (a[1] != b[1]) return false;
    if (a[1] == 0) return true;
    auto same = Loaded() ? Bound<SameAddressEntry>(4) : nullptr;
    return same && (same(a, b) & 0xFF);
}

// Loads the file just long enough to check it and read its name, without starting it. Libraries
// are reference counted, so probing the module in use does not unload it. On failure displayName
// is left empty.
bool GetNetworkModuleName(const char* fileName, uint8_t* displayName) {
    displayName[0] = 0;
    const std::string name = fileName ? fileName : "";
    if (name.empty() || name.size() > kProtocolNameMax) return false;
    HMODULE library = LoadLibraryA((ProgramFolder() + "SYSTEM\\" + name).c_str());
    if (reinterpret_cast<uintptr_t>(library) < 32) return false;
    const bool valid = GetProcAddress(library, MAKEINTRESOURCE(kIdentityOrdinal)) != nullptr;
    if (valid) DisplayNameOf(library, name, displayName);
    FreeLibrary(library);
    return valid;
}

std::vector<NetworkModuleChoice> ListNetworkModules() {
    std::vector<NetworkModuleChoice> found;
    const std::string folder = ProgramFolder() + "SYSTEM\\";
    WIN32_FIND_DATAA data{};
    HANDLE search = FindFirstFileA((folder + "*.NET").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
        // In a do-while loop, continue still evaluates the condition, so the search moves on to
        // the next file.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        NetworkModuleChoice choice{data.cFileName, {}};
        if (GetNetworkModuleName(data.cFileName, choice.displayName.data()))
            found.push_back(choice);
    } while (FindNextFileA(search, &data));
    FindClose(search);
    return found;
}

ConnectionPrivacy ConnectionPrivacyOf(uint16_t connection) {
    if (connection == 0) return ConnectionPrivacy::kPrivate;
    const ModuleEntries& m = Entries();
    if (reinterpret_cast<uintptr_t>(m.library) < 32) return ConnectionPrivacy::kUnknown;
    // Looked up by name, outside the ordinal table, so a module lacking this export still loads
    // and its connections are reported as unknown.
    auto entry =
        QxProcAs<ConnectionIsPrivateEntry>(GetProcAddress(m.library, "NetConnectionIsPrivate"));
    if (!entry) return ConnectionPrivacy::kUnknown;
    return (entry(connection) & 0xFF) ? ConnectionPrivacy::kPrivate : ConnectionPrivacy::kOpen;
}
