// The module records, their lock, and the collection of entry routines
// registered while LoadLibraryA has a dlopen under way.
#include "kernel/module_table.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <memory>

#include "text/cp1252.h"

namespace plat {
namespace {

struct Table {
    std::recursive_mutex mu;
    std::vector<ModuleRecord*> records;  // never freed: handles stay valid
    std::vector<ModuleRecord*> pending;  // registrations of the open loads
    ModuleRecord* program = nullptr;
};

// Built on first use and never destroyed: module destructors reach it while
// the process ends, after ordinary static objects may be gone.
Table& TheTable() {
    static Table* t = new Table;
    return *t;
}

// Loads open on this thread (nested when an entry routine loads a module).
thread_local int openLoads = 0;
thread_local int openUnloads = 0;

}  // namespace

std::unique_lock<std::recursive_mutex> LockModules() {
    return std::unique_lock<std::recursive_mutex>(TheTable().mu);
}

const std::vector<ModuleRecord*>& AllModules() {
    return TheTable().records;
}

std::string CanonicalPath(const std::string& hostPath) {
    char buf[PATH_MAX];
    return realpath(hostPath.c_str(), buf) ? std::string(buf) : std::string();
}

ModuleRecord& ModuleFor(const std::string& hostPath) {
    Table& t = TheTable();
    for (ModuleRecord* r : t.records)
        if (r->hostPath == hostPath) return *r;
    auto* r = new ModuleRecord;
    r->hostPath = hostPath;
    r->fileName = Utf8ToCp1252(hostPath.substr(hostPath.rfind('/') + 1));
    t.records.push_back(r);
    return *r;
}

ModuleRecord& ProgramModule() {
    Table& t = TheTable();
    if (!t.program) {
        std::string path = CanonicalPath("/proc/self/exe");
        ModuleRecord& r = ModuleFor(path.empty() ? "/proc/self/exe" : path);
        r.programHandle = dlopen(nullptr, RTLD_LAZY);
        r.implicit = true;
        t.program = &r;
    }
    return *t.program;
}

ModuleRecord* LiveModule(HMODULE h) {
    if (!h) return &ProgramModule();
    const auto& all = TheTable().records;
    auto* wanted = reinterpret_cast<ModuleRecord*>(h);
    if (std::find(all.begin(), all.end(), wanted) == all.end()) return nullptr;
    return IsLive(*wanted) ? wanted : nullptr;
}

bool IsLive(const ModuleRecord& r) {
    if (r.freed) return false;
    return r.programHandle || r.loadRefs > 0 || r.anchor || IsMapped(r);
}

bool IsMapped(const ModuleRecord& r) {
    void* probe = dlopen(r.hostPath.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (probe) dlclose(probe);
    return probe != nullptr;
}

LookupHandle::LookupHandle(ModuleRecord& r) {
    if (r.programHandle) {
        dl_ = r.programHandle;
    } else if (r.loadRefs > 0) {
        dl_ = r.loadHandle;
    } else {
        dl_ = dlopen(r.hostPath.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        own_ = dl_ != nullptr;
    }
    if (dl_ && dlinfo(dl_, RTLD_DI_LINKMAP, &map_) != 0) map_ = nullptr;
}

LookupHandle::~LookupHandle() {
    if (own_) dlclose(dl_);
}

bool CallEntry(ModuleRecord& r, DWORD reason, LPVOID reserved) {
    if (!r.entry) return true;
    // The state changes first: a routine may load or free modules itself.
    if (reason == DLL_PROCESS_DETACH) {
        if (!r.attached) return true;
        r.attached = false;
        r.entry(HandleOf(r), reason, reserved);
        return true;
    }
    r.attached = true;
    if (r.entry(HandleOf(r), reason, reserved)) return true;
    r.attached = false;
    return false;
}

bool InOpenLoad() {
    return openLoads > 0;
}
bool InUnload() {
    return openUnloads > 0;
}
UnloadScope::UnloadScope() {
    ++openUnloads;
}
UnloadScope::~UnloadScope() {
    --openUnloads;
}

void AddPending(ModuleRecord& r) {
    TheTable().pending.push_back(&r);
}

LoadScope::LoadScope() : mark_(TheTable().pending.size()) {
    ++openLoads;
}

LoadScope::~LoadScope() {
    if (mark_ == SIZE_MAX) return;
    --openLoads;
    TheTable().pending.resize(mark_);
}

std::vector<ModuleRecord*> LoadScope::Finish() {
    auto& pending = TheTable().pending;
    std::vector<ModuleRecord*> mine(pending.begin() + static_cast<std::ptrdiff_t>(mark_),
                                    pending.end());
    pending.resize(mark_);
    --openLoads;
    mark_ = SIZE_MAX;
    return mine;
}

}  // namespace plat
