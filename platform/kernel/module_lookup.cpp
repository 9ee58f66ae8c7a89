// Finding modules and what they export: GetModuleHandleA, GetProcAddress,
// GetModuleFileNameA, and the symbol lookup behind them.
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/module_names.h"
#include "kernel/module_symbols.h"
#include "kernel/module_table.h"
#include "kernel/paths.h"
#include "text/case_fold.h"
#include "text/cp1252.h"
#include "win/errors.h"

namespace plat {
namespace {

// Linux paths of every object mapped in the process (not the program).
std::vector<std::string> MappedObjects() {
    std::vector<std::string> out;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && info->dlpi_name[0] == '/')
                static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
            return 0;
        },
        &out);
    return out;
}

// Whether a module file is the one a GetModuleHandleA name asks for: by full
// path when the name has a folder, else by file name, whatever its case.
struct Wanted {
    std::string hostPath;  // set when the name has a folder
    std::string fileName;  // cp1252

    bool Matches(const std::string& path, std::string_view file) const {
        return hostPath.empty() ? EqualNoCase(file, fileName) : path == hostPath;
    }
};

ModuleRecord* FindLoaded(const Wanted& w) {
    ModuleRecord& program = ProgramModule();
    if (w.Matches(program.hostPath, program.fileName)) return &program;
    for (ModuleRecord* r : AllModules())
        if (w.Matches(r->hostPath, r->fileName) && IsLive(*r)) return r;
    // Mapped without our knowing: linked by the program or a dependency
    // without an entry routine.
    for (const std::string& mapped : MappedObjects()) {
        std::string path = CanonicalPath(mapped);
        if (path.empty()) continue;
        std::string file = Utf8ToCp1252(path.substr(path.rfind('/') + 1));
        if (!w.Matches(path, file)) continue;
        ModuleRecord& r = ModuleFor(path);
        if (r.freed) continue;  // ours, freed, though the system keeps it mapped
        if (r.loadRefs == 0) r.implicit = true;
        return &r;
    }
    return nullptr;
}

}  // namespace

void* ModuleSymbol(HMODULE hModule, const char* name) {
    if (!name) return nullptr;
    auto lock = LockModules();
    ModuleRecord* r = LiveModule(hModule);
    if (!r) return nullptr;
    LookupHandle dl(*r);
    if (!dl.get()) return nullptr;
    void* sym = dlsym(dl.get(), name);
    if (!sym) return nullptr;
    // dlsym also searches the module's dependencies: keep only its own.
    Dl_info info;
    link_map* owner = nullptr;
    if (!dladdr1(sym, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP)) return nullptr;
    return owner && owner == dl.map() ? sym : nullptr;
}

}  // namespace plat

namespace plat {
namespace {

// A stdcall name as a Windows linker decorates it, "_Name@12": ELF symbols
// cannot carry it, so the export is found under the bare name. Empty when the
// name is not of that form (an underscore, a name, '@' and only digits).
std::string Undecorated(std::string_view name) {
    size_t at = name.rfind('@');
    if (name.size() < 4 || name[0] != '_' || at == name.npos || at < 2 || at + 1 == name.size())
        return {};
    if (name.find_first_not_of("0123456789", at + 1) != name.npos) return {};
    return std::string(name.substr(1, at - 1));
}

}  // namespace
}  // namespace plat

extern "C" FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    using namespace plat;
    auto lock = LockModules();
    if (!LiveModule(hModule)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (IS_INTRESOURCE(lpProcName)) {
        WORD ordinal = LOWORD(lpProcName);
        auto* table = static_cast<const QxOrdinal*>(ModuleSymbol(hModule, QX_ORDINAL_TABLE_NAME));
        for (; ordinal && table && table->proc; ++table)
            if (table->ordinal == ordinal) return table->proc;
    } else if (void* sym = ModuleSymbol(hModule, lpProcName)) {
        return reinterpret_cast<FARPROC>(sym);
    } else if (std::string bare = Undecorated(lpProcName); !bare.empty()) {
        if (void* undecorated = ModuleSymbol(hModule, bare.c_str()))
            return reinterpret_cast<FARPROC>(undecorated);
    }
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

extern "C" HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
    using namespace plat;
    auto lock = LockModules();
    if (!lpModuleName) return HandleOf(ProgramModule());
    Wanted w;
    std::string name = WithDefaultExtension(lpModuleName);
    if (HasFolder(name)) {
        std::string host;
        if (ToHostPath(name, host) == ERROR_SUCCESS) w.hostPath = CanonicalPath(host);
        if (w.hostPath.empty()) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
    } else {
        w.fileName = name;
    }
    if (ModuleRecord* r = FindLoaded(w)) return HandleOf(*r);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

extern "C" DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    using namespace plat;
    std::string path;
    {
        auto lock = LockModules();
        ModuleRecord* r = LiveModule(hModule);
        if (!r) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        path = ToWindowsPath(r->hostPath);
    }
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.size() < nSize) {
        std::memcpy(lpFilename, path.c_str(), path.size() + 1);
        return static_cast<DWORD>(path.size());
    }
    std::memcpy(lpFilename, path.data(), nSize - 1);
    lpFilename[nSize - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
}

extern "C" BOOL WINAPI DisableThreadLibraryCalls(HMODULE) {
    return TRUE;
}
