// The sharing benchmarks' machine: a run folder standing for drive C:, the
// engine and the sharing client on LOOPBACK.NET, and a file opened by this
// copy as host and again as its own guest.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/files/access_privileges.h"
#include "app/files/close_files.h"
#include "app/files/documents.h"
#include "app/files/network_client.h"
#include "app/files/open_files.h"
#include "app/records/value_accessors.h"
#include "app/shell/engine_start.h"
#include "app/slots/slots.h"
#include "engine/block_cache.h"
#include "engine/intl.h"
#include "engine/key_path.h"
#include "engine/records.h"
#include "engine_host.h"
#include "records_workload.h"
#include "toolbox/memory.h"
#include "toolbox/settings.h"

namespace loopbackrun {

// The run folder (named after the benchmark and the process) with the
// program's engine started on it, or empty when the engine did not start;
// with the network, the sharing client too.
inline std::filesystem::path Start(const std::string& bench, int cacheKilobytes,
                                   bool network = true) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / (bench + "_" + std::to_string(::getpid()));
    fs::create_directories(dir / "c" / "TEMP");
    const std::string cRoot = (dir / "c").string();
    setenv("QX_C_ROOT", cRoot.c_str(), 1);
    setenv("TEMP", "C:\\TEMP", 1);
    MemInitZone();
    ML_WriteOrleskProfileInt("4.0 Preferences", "Cache Size", cacheKilobytes);
    if (network) ML_WriteOrleskProfileString("4.0 Preferences", "Network Protocol", "LOOPBACK.NET");
    StartEngine();
    uint8_t name[256] = {5, 'B', 'e', 'n', 'c', 'h'};
    if (SlotState().lastEngineError != 0 || (network && !StartNetworkClient(name))) {
        std::fprintf(stderr, "start: %d\n", SlotState().lastEngineError);
        return {};
    }
    return dir;
}

// The local file opened as host and, by its name, as a guest; false (and
// said why) when either open fails.
inline bool OpenHostAndGuest(FileSpec spec, DocumentRecord** host, DocumentRecord** guest) {
    if (OpenDocument(host, nullptr, &spec, kOpenHidden, nullptr, kOpenIsDatabase, nullptr,
                     nullptr) != 0)
        return std::fprintf(stderr, "open\n"), false;
    (*host)->hosted = 1;
    FileSpec guestSpec{};
    std::memcpy(guestSpec.bytes, spec.bytes, 1u + spec.bytes[0]);
    SetFileSpecKind(&guestSpec, kFileSpecHost);
    const uint8_t address[] = {0, 1, 'L', 'O', 'O', 'P'};  // the loopback module's host
    std::memcpy(guestSpec.bytes + file_spec::kAddress, address, sizeof address);
    if (const int16_t e = OpenDocument(guest, nullptr, &guestSpec, kOpenHidden, nullptr,
                                       kOpenIsDatabase, nullptr, nullptr);
        e != 0)
        return std::fprintf(stderr, "guest open: %d\n", e), false;
    return true;
}

// A new database file `name` of the folder, opened as a document whose
// format record holds the system's formats (with four-digit years when
// asked); the program ends when the file cannot be made or opened.
inline DocumentRecord* NewDocument(const std::filesystem::path& dir, const std::string& name,
                                   bool fourDigitYears) {
    FileSpec spec = workload::Spec(dir, name);
    std::filesystem::remove(dir / name);
    {
        FileRecord record{};
        slots::Slot created = slots::kNoSlot;
        NewSlot(&created);
        if (!CreateFileSlot(created, &spec, &record))
            std::fprintf(stderr, "create: %d\n", SlotState().lastEngineError), std::exit(1);
        GiveEmptyPasswords(created);
        CloseFileSlot(created);
        SlotFreeId(created);
    }
    DocumentRecord* d = nullptr;
    if (OpenDocument(&d, nullptr, &spec, kOpenHidden, nullptr, kOpenIsDatabase, nullptr, nullptr) !=
        0)
        std::fprintf(stderr, "open failed\n"), std::exit(1);
    IntlFormatRec f = SystemFormat();
    if (fourDigitYears) f.fourDigitYears = 1;
    uint8_t format[1 + kIntlFormatBytes];
    format[0] = uint8_t(WriteIntlFormatRec(&f, format + 1));
    SlotPut(d->workingFile, KeyPath{2, 13}.data(), format);
    return d;
}

// Stops the engine that Start began (its dirty blocks written, its cache
// freed) and removes the run folder (kept with $QX_BENCH_KEEP); what a
// benchmark's main returns.
inline int StopAndRemove(const std::filesystem::path& dir) {
    DisposeVEZE();
    DisposeCache();
    benchhost::RemoveRunFolder(dir);
    return 0;
}

// Closes both documents, stops the engine and removes the run folder.
inline int Finish(DocumentRecord* host, DocumentRecord* guest, const std::filesystem::path& dir) {
    CloseDocumentFile(guest);
    CloseDocumentFile(host);
    ShutdownEngine();
    benchhost::RemoveRunFolder(dir);
    return 0;
}

}  // namespace loopbackrun
