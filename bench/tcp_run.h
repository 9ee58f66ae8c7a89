// The TCP benchmarks' machine: a run folder standing for drive C:, the
// engine and TCPIP.NET started, listening on a free port of 127.0.0.1.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/files/network_client.h"
#include "app/shell/engine_start.h"
#include "app/slots/slots.h"
#include "app/support/resource_access.h"
#include "engine/records.h"
#include "toolbox/memory.h"
#include "toolbox/settings.h"

namespace tcprun {

// dir: the run folder (its c/ is drive C:, the hosts file C:\HOSTS.TXT);
// with resources, the resource library loaded first. False, and said why
// with `role`, when something did not start.
inline bool Start(const std::filesystem::path& dir, const std::string& role,
                  bool resources = false) {
    std::filesystem::create_directories(dir / "c" / "TEMP");
    // The maker's folder, so that the host's key is not written beside the
    // program.
    std::filesystem::create_directories(dir / "c" / "WINDOWS" / "Orlesk");
    setenv("QX_C_ROOT", (dir / "c").string().c_str(), 1);
    setenv("TEMP", "C:\\TEMP", 1);
    MemInitZone();
    if (resources && !LoadResourceLibrary())
        return std::fprintf(stderr, "%s: the resources did not load\n", role.c_str()), false;
    ML_WriteOrleskProfileString("4.0 Preferences", "Network Protocol", "TCPIP.NET");
    ML_WriteOrleskProfileString("4.0 TCP", "Port", "0");
    ML_WriteOrleskProfileString("4.0 TCP", "Listen Address", "127.0.0.1");
    ML_WriteOrleskProfileString("4.0 TCP", "Location Of Hosts File", "C:\\HOSTS.TXT");
    StartEngine();
    uint8_t name[256] = {5, 'B', 'e', 'n', 'c', 'h'};
    if (SlotState().lastEngineError != 0 || !StartNetworkClient(name)) {
        std::fprintf(stderr, "%s: the module did not start: %.*s\n", role.c_str(), name[0],
                     reinterpret_cast<const char*>(name + 1));
        return false;
    }
    return true;
}

}  // namespace tcprun
