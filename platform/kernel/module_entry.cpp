// Entry routines: registered by a module's static registrar when the module is
// mapped, withdrawn when it is unmapped. During LoadLibraryA the registrations
// are collected and attached after dlopen returns; any other registration is a
// module mapped with the program, attached at once.
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>

#include "kernel/module_table.h"
#include "text/cp1252.h"

extern "C" void WINAPI QxRegisterModuleEntry(QX_MODULE_ENTRY_PROC entry, const void* anchor) {
    using namespace plat;
    Dl_info info;
    link_map* map = nullptr;
    if (!entry || !dladdr1(anchor, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) ||
        !map) {
        std::fputs("QxRegisterModuleEntry: the entry routine lies in no loaded module\n", stderr);
        return;
    }
    auto lock = LockModules();
    std::string path = map->l_name && *map->l_name ? map->l_name : "/proc/self/exe";
    std::string canonical = CanonicalPath(path);
    ModuleRecord& r = ModuleFor(canonical.empty() ? path : canonical);
    if (r.anchor && r.anchor != anchor) {
        std::fprintf(stderr, "%s: a second QX_MODULE_ENTRY is ignored\n",
                     Cp1252ToUtf8(r.fileName).c_str());
        return;
    }
    r.entry = entry;
    r.anchor = anchor;
    r.attached = false;
    r.freed = false;
    if (InOpenLoad()) {
        AddPending(r);
        return;
    }
    // Mapped with the program, before main: a refusal means the program
    // cannot start, as a Windows program whose library fails to initialise.
    r.implicit = true;
    if (!CallEntry(r, DLL_PROCESS_ATTACH, ProcessReserved())) {
        std::string name = Cp1252ToUtf8(r.fileName);
        std::fprintf(stderr, "%s: the library's initialisation failed; the program cannot start.\n",
                     name.c_str());
        std::_Exit(255);
    }
}

extern "C" void WINAPI QxUnregisterModuleEntry(const void* anchor) {
    using namespace plat;
    auto lock = LockModules();
    for (ModuleRecord* r : AllModules()) {
        if (r->anchor != anchor) continue;
        CallEntry(*r, DLL_PROCESS_DETACH, InUnload() ? nullptr : ProcessReserved());
        r->entry = nullptr;
        r->anchor = nullptr;
        return;
    }
}
