// The one installed implementation of a services table. A layer that must
// call up to a layer above it declares what it asks as a class of virtual
// calls (its services table) and calls through the implementation the upper
// layer installs at start-up (shell/layer_services.h installs every layer's);
// tests may install a double in its place for a while.
//
// Thread: the program's main thread only.
#pragma once

#include "plat/assert.h"

template <typename Services>
class InstalledServices {
  public:
    // The installed implementation; the start-up must have installed one.
    static Services& Get() {
        QX_ASSERT(installed_ != nullptr);
        return *installed_;
    }
    // Whether any are installed (a program that runs without the layer).
    static bool Installed() { return installed_ != nullptr; }
    // Installs services (none: nothing installed) and gives back the
    // implementation it replaces.
    static Services* Install(Services* services) {
        Services* previous = installed_;
        installed_ = services;
        return previous;
    }

  private:
    static inline Services* installed_ = nullptr;
};
