// Names every script knows without an #include: window, dialog and control
// styles, virtual keys, dialog button ids and the predefined resource types.
#pragma once

#include <cstdint>

namespace qxrc {

struct Builtin {
    const char* name;
    int64_t value;
};

// The whole table; ends at the first entry with a null name.
const Builtin* Builtins();

}  // namespace qxrc
