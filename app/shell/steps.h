// Start-up and shut-down steps by name: each is written to the call log
// (support/call_log.h) as it runs, and a step a test refused fails without
// doing its work. A step whose owner is not built yet is only named: its
// place in the order is kept for the code that will do its work.
//
// Thread: the program's main thread only.
#pragma once

#include <string_view>
#include <type_traits>

#include "app/support/call_log.h"

namespace shell_steps {

// Runs a step that can fail; false when it failed or was refused.
template <class Run>
bool Step(std::string_view name, Run&& run) {
    LogCall(name);
    if (CallRefused(name)) return false;
    if constexpr (std::is_void_v<decltype(run())>) {
        run();
        return true;
    } else {
        return static_cast<bool>(run());
    }
}

// A step with nothing to do yet.
inline void Named(std::string_view name) {
    LogCall(name);
}

}  // namespace shell_steps
