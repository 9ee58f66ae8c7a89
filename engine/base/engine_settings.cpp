// Engine settings through the toolbox's settings calls.
#include "base/engine_settings.h"

#include "toolbox/settings.h"

namespace engine {

int32_t ReadSettingInt(const char* section, const char* key, int32_t defaultValue) {
    return GetOrleskProfileInt(section, key, defaultValue);
}

void WriteSettingInt(const char* section, const char* key, int32_t value) {
    ML_WriteOrleskProfileInt(section, key, value);
}

}  // namespace engine
