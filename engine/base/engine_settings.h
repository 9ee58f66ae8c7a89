// The settings the engine reads and writes, through the toolbox's settings
// store (internal to the engine).
#pragma once

#include <cstdint>

namespace engine {

int32_t ReadSettingInt(const char* section, const char* key, int32_t defaultValue);
void WriteSettingInt(const char* section, const char* key, int32_t value);

}  // namespace engine
