// CoCreateInstance over the classes the layer provides.
#include "kernel/com_classes.h"
#include "win/shell_link.h"

// Identifiers of our own choosing (no other component model is reachable).
const IID IID_IUnknown = {
    0x98a37821, 0x6f90, 0x4542, {0xa2, 0x05, 0x24, 0x94, 0xaa, 0xd6, 0x8f, 0x3e}};

namespace plat {
namespace {

struct ClassEntry {
    const CLSID* clsid;
    HRESULT (*make)(REFIID riid, void** ppv);
};

const ClassEntry kClasses[] = {
    {&CLSID_ShellLink, MakeShellLink},
};

}  // namespace
}  // namespace plat

extern "C" HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD, REFIID riid,
                                           void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (pUnkOuter) return CLASS_E_NOAGGREGATION;
    for (const auto& c : plat::kClasses)
        if (*c.clsid == rclsid) return c.make(riid, ppv);
    return REGDB_E_CLASSNOTREG;
}
