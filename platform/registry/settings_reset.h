// Forgetting what the settings stores hold in memory (internal to the
// platform layer): the next call reads the files again. ResetForTest uses it.
#pragma once

namespace plat {

void DropRegistryState();  // cached registry and open key handles
void DropProfileState();   // cached ini files

}  // namespace plat
