// The toolbox library loaded by call, as a fresh start of it: its attach
// runs on loading and its detach on freeing. Its calls are bound by name.
#pragma once

#include <gtest/gtest.h>

#include "toolbox/settings.h"
#include "win/modules.h"

namespace qxtest {

#define QXT_BIND(fn) decltype(&::fn) fn = Bind<decltype(&::fn)>(#fn)

class ToolboxLibrary {
  public:
    ToolboxLibrary() = default;
    ~ToolboxLibrary() {
        if (module_) FreeLibrary(module_);
    }
    ToolboxLibrary(const ToolboxLibrary&) = delete;
    ToolboxLibrary& operator=(const ToolboxLibrary&) = delete;

    HMODULE module() const { return module_; }

  private:
    HMODULE module_ = LoadLibraryA("QXTOOLS.DLL");

    template <class F>
    F Bind(const char* name) {
        FARPROC p = module_ ? GetProcAddress(module_, name) : nullptr;
        EXPECT_TRUE(!module_ || p) << name;
        return QxProcAs<F>(p);
    }

  public:
    QXT_BIND(ML_GetOrleskProfileString);
    QXT_BIND(ML_GetOrleskProfileStringClear);
    QXT_BIND(ML_GetOrleskProfileStringSize);
    QXT_BIND(GetOrleskProfileInt);
    QXT_BIND(ML_WriteOrleskProfileInt);
    QXT_BIND(ML_WriteOrleskProfileString);
    QXT_BIND(ML_AppendOrleskProfileString);
    QXT_BIND(GetOrleskDir);
    QXT_BIND(SetQXToolsResourceInstance);
    QXT_BIND(GetQXToolsResourceInstance);
};

#undef QXT_BIND

// The resource library QXRSRC.DLL, loaded by call.
class ResourceLibrary {
  public:
    ResourceLibrary() = default;
    ~ResourceLibrary() {
        if (module_) FreeLibrary(module_);
    }
    ResourceLibrary(const ResourceLibrary&) = delete;
    ResourceLibrary& operator=(const ResourceLibrary&) = delete;

    HMODULE module() const { return module_; }

  private:
    HMODULE module_ = LoadLibraryA("QXRSRC.DLL");
};

}  // namespace qxtest
