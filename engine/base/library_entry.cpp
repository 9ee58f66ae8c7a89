// The library's entry routine: it only records the instance handle.
#include "base/library_entry.h"

#include "win/modules.h"

namespace engine {
namespace {

HINSTANCE instance = nullptr;

BOOL WINAPI EngineEntry(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) instance = self;
    return TRUE;
}

}  // namespace

HINSTANCE LibraryInstance() {
    return instance;
}

}  // namespace engine

QX_MODULE_ENTRY(engine::EngineEntry)
