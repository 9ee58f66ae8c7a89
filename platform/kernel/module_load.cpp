// LoadLibraryA and FreeLibrary over dlopen and dlclose.
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/module_names.h"
#include "kernel/module_table.h"
#include "kernel/paths.h"
#include "kernel/search_path.h"
#include "win/debug.h"
#include "win/errors.h"
#include "win/files.h"

namespace plat {
namespace {

// The last dlclose of a module we loaded. A module the system keeps mapped
// (one it will not unload) still counts as gone from now on.
void Unload(ModuleRecord& r, void* dl) {
    UnloadScope unloading;
    dlclose(dl);
    if (!r.implicit) r.freed = IsMapped(r);
}

bool IsFile(const std::string& hostPath) {
    struct stat st;
    return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The Linux path of the file a load names (canonical), or "" when none exists.
std::string FindModuleFile(const std::string& file) {
    std::vector<std::string> candidates;
    if (HasFolder(file)) {
        candidates.push_back(file);
    } else {
        for (const std::string& folder : SearchFolders(false))
            candidates.push_back(InFolder(folder, file));
    }
    for (const auto& c : candidates) {
        std::string host;
        if (ToHostPath(c, host) == ERROR_SUCCESS && IsFile(host)) return CanonicalPath(host);
    }
    return {};
}

// Attaches the modules a load brought in, in order. On a refusal those
// attached here are detached again, in reverse, and false is returned.
bool AttachAll(const std::vector<ModuleRecord*>& modules) {
    std::vector<ModuleRecord*> done;
    for (ModuleRecord* m : modules) {
        if (m->attached) continue;
        if (!CallEntry(*m, DLL_PROCESS_ATTACH, nullptr)) {
            for (auto it = done.rbegin(); it != done.rend(); ++it)
                CallEntry(**it, DLL_PROCESS_DETACH, nullptr);
            return false;
        }
        done.push_back(m);
    }
    return true;
}

}  // namespace
}  // namespace plat

extern "C" HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
    using namespace plat;
    if (!lpLibFileName || !*lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string host = FindModuleFile(WithDefaultExtension(lpLibFileName));
    if (host.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }

    auto lock = LockModules();
    ModuleRecord& r = ModuleFor(host);
    if (r.loadRefs > 0) {
        ++r.loadRefs;
        return HandleOf(r);
    }
    bool wasHere = IsLive(r);  // linked by the program, or a dependency

    LoadScope scope;
    void* dl = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
    std::vector<ModuleRecord*> brought = scope.Finish();
    if (!dl) {
        const char* why = dlerror();
        OutputDebugStringA(("LoadLibraryA: " + std::string(why ? why : host) + "\r\n").c_str());
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    r.loadHandle = dl;
    r.loadRefs = 1;
    r.freed = false;
    for (ModuleRecord* m : brought)
        if (m != &r) m->implicit = true;
    if (std::find(brought.begin(), brought.end(), &r) != brought.end()) {
        r.implicit = false;
    } else if (wasHere) {
        r.implicit = true;
    } else if (r.entry && !r.attached) {
        brought.push_back(&r);  // freed before but never unmapped: attach again
    }

    if (!AttachAll(brought)) {
        r.loadHandle = nullptr;
        r.loadRefs = 0;
        Unload(r, dl);
        SetLastError(ERROR_DLL_INIT_FAILED);
        return nullptr;
    }
    return HandleOf(r);
}

extern "C" BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
    using namespace plat;
    auto lock = LockModules();
    ModuleRecord* r = hLibModule ? LiveModule(hLibModule) : nullptr;
    if (!r) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The program, a linked module or a dependency not loaded by call: stays.
    if (r->loadRefs == 0 || --r->loadRefs > 0) return TRUE;

    void* dl = r->loadHandle;
    r->loadHandle = nullptr;
    // Ours alone: it leaves now, and is told so while all of it still stands.
    // Otherwise it stays mapped and is detached when it actually goes.
    if (!r->implicit) CallEntry(*r, DLL_PROCESS_DETACH, nullptr);
    Unload(*r, dl);
    return TRUE;
}
