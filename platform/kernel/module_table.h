// The process's module records (internal to the platform layer).
//
// One record per module file (by canonical Linux path) for the life of the
// process: an HMODULE is the record's address, so a handle never dangles and
// a handle of a module that is gone is told apart. Everything here is guarded
// by one recursive lock, held across dlopen/dlclose and the entry routines
// they lead to (an entry routine may load further modules).
#pragma once

#include <link.h>

#include <mutex>
#include <string>
#include <vector>

#include "win/modules.h"

namespace plat {

struct ModuleRecord {
    std::string hostPath;  // canonical Linux path of the file
    std::string fileName;  // its name as stored on disk, cp1252

    void* programHandle = nullptr;  // the program's record only: dlopen(NULL)
    void* loadHandle = nullptr;     // dlopen handle of the LoadLibraryA calls
    unsigned loadRefs = 0;          // LoadLibraryA calls not yet freed, one dlopen each

    // Registered entry routine (from mapping to unmapping) and its state.
    QX_MODULE_ENTRY_PROC entry = nullptr;
    const void* anchor = nullptr;
    bool attached = false;

    // Mapped for some other reason than our LoadLibraryA of it (linked by the
    // program, or a dependency of another module): FreeLibrary then leaves
    // its detach to its actual unmapping.
    bool implicit = false;

    // Freed by its last FreeLibrary. It normally leaves the process then; if
    // the system keeps it mapped, it still counts as gone until loaded again.
    bool freed = false;
};

// Whether the module is in the process: the program, loaded by call, or
// mapped by other means (linked, or a dependency). Caller holds the lock.
bool IsLive(const ModuleRecord& r);

// Whether the system has the module's file mapped now, whatever brought it.
bool IsMapped(const ModuleRecord& r);

// A dlopen handle for symbol lookups that holds nothing: the module stays in
// the process only as long as whatever brought it there keeps it.
class LookupHandle {
  public:
    explicit LookupHandle(ModuleRecord& r);
    ~LookupHandle();
    LookupHandle(const LookupHandle&) = delete;
    LookupHandle& operator=(const LookupHandle&) = delete;
    void* get() const { return dl_; }
    const link_map* map() const { return map_; }  // the module's own mapped object

  private:
    void* dl_ = nullptr;
    link_map* map_ = nullptr;
    bool own_ = false;
};

// The one lock over the table; recursive, see above.
std::unique_lock<std::recursive_mutex> LockModules();

// Every record ever made, in creation order. Caller holds the lock.
const std::vector<ModuleRecord*>& AllModules();

// The record for a file (canonical path), made when missing. Caller holds the lock.
ModuleRecord& ModuleFor(const std::string& hostPath);

// The program's record. Caller holds the lock.
ModuleRecord& ProgramModule();

// The record behind a handle (NULL: the program) when it names a live module,
// else nullptr. Caller holds the lock.
ModuleRecord* LiveModule(HMODULE h);

inline HMODULE HandleOf(ModuleRecord& r) {
    return reinterpret_cast<HMODULE>(&r);
}

// Canonical form of an existing Linux path ("" when it cannot be had).
std::string CanonicalPath(const std::string& hostPath);

// Runs the entry routine; true when it accepts. Caller holds the lock.
bool CallEntry(ModuleRecord& r, DWORD reason, LPVOID reserved);

// lpReserved of the entry routine: NULL within a load or free by call,
// non-NULL when the process starts or ends.
inline LPVOID ProcessReserved() {
    return reinterpret_cast<LPVOID>(1);
}

// LoadLibraryA's side of registration: registrations made on this thread
// while a load is open (its dlopen under way) are collected for it instead of
// attaching at once.
struct LoadScope {
    LoadScope();
    ~LoadScope();
    // Closes the load; those collected, in registration order (dependencies
    // first, as the system builds them).
    std::vector<ModuleRecord*> Finish();

  private:
    size_t mark_;
};
bool InOpenLoad();
void AddPending(ModuleRecord& r);

// Marks the dlclose of FreeLibrary (or of a refused load) on this thread, so
// that modules it unmaps are told they leave by call, not by process end.
struct UnloadScope {
    UnloadScope();
    ~UnloadScope();
};
bool InUnload();

}  // namespace plat
