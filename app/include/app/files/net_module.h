// The networking module: loaded from "SYSTEM\" below the program's folder by
// the file name of the preference "Network Protocol", checked by its identity
// entry (ordinal 17021), its entries 1 to 20 bound by ordinal and started.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/files/net_entries.h"
#include "win/modules.h"
#include "win/types.h"

namespace net {

// The module's handle and its 21 entry addresses (index 0 the identity, n
// the entry of ordinal n). A handle below 32 counts as no module.
struct ModuleEntries {
    HMODULE library = nullptr;
    std::array<FARPROC, 21> entries{};
};
const ModuleEntries& Entries();

// The entry of an ordinal cast to its type (null when the module lacks it).
// None while no module is loaded.
template <typename Entry>
Entry Bound(int ordinal) {
    const ModuleEntries& m = Entries();
    if (reinterpret_cast<uintptr_t>(m.library) < 32) return nullptr;
    return QxProcAs<Entry>(m.entries[size_t(ordinal)]);
}

// Errors of the load (the message of string list 49 at error + 9109).
enum : int16_t {
    kNoProtocol = -9092,
    kModuleMissing = -9103,
    kModuleNotLoadable = -9102,
    kWrongModule = -9101,
};

// The station address text after the start ("*" unless the module set it).
const uint8_t* StationText();
// The display name of the chosen protocol (length-prefixed).
const uint8_t* ProtocolDisplayName();
// The protocol byte of the started module (the low byte of its start
// entry's answer, which each module keeps its own): the sharing headers it
// writes carry it, and a header of another protocol is not read. 0 while
// no module is started.
uint8_t ProtocolByte();

}  // namespace net

// Whether two network addresses name the same machine: both local (second
// byte 0), or the module says so; a local and a remote one never do.
bool SameNetworkAddress(const uint8_t* a, const uint8_t* b);
// Whether the module carries the connection so that no one else reads it
// (its optional export "NetConnectionIsPrivate", by name); unknown for a
// module without it. The local connection 0 is private.
enum class ConnectionPrivacy : uint8_t { kPrivate, kOpen, kUnknown };
ConnectionPrivacy ConnectionPrivacyOf(uint16_t connection);
using ConnectionIsPrivateEntry = BOOL(WINAPI*)(uint16_t connection);
// Loads and starts the chosen module. nameBuffer (256 bytes) holds the user
// name on entry; on failure the reason (^1 the protocol's display name).
bool LoadNetworkModule(uint8_t* nameBuffer);
// NetShutdown and the library freed when a module is loaded; the handle
// becomes none either way.
void UnloadNetworkModule();

// A networking module the preferences offer: its file name in "SYSTEM\" and
// its display name (length-prefixed).
struct NetworkModuleChoice {
    std::string fileName;
    std::array<uint8_t, 64> displayName;
};
// The files "*.NET" of "SYSTEM\" below the program's folder that load and
// carry the identity entry; each is freed again at once.
std::vector<NetworkModuleChoice> ListNetworkModules();
// Whether "SYSTEM\" fileName below the program's folder is a networking
// module (it loads and carries the identity entry; freed again at once);
// displayName (64 bytes, length-prefixed) receives its protocol's name, or
// the file name when it names none. False, with the display name empty,
// for a missing, unloadable or foreign file and for a name too long.
bool GetNetworkModuleName(const char* fileName, uint8_t* displayName);
