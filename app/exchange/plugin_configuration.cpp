// Plug-in configuration kinds and the configuration call.
#include "app/exchange/plugin_configuration.h"

#include "app/exchange/plugin_table.h"
#include "app/support/call_log.h"

// Reads a plug-in's configuration kind from the fifth character of its option string, and asks the
// plug-in to show its preferences. Digits '1' to '4' give 0 to 3, so "ABCD3" gives 2; a shorter
// string or another character gives kPluginNoConfiguration.
uint8_t PluginConfigurationKind(const PluginRecord* record) {
    constexpr uint8_t kKindCharacter = 5;
    uint8_t options[256] = {};
    LoadPluginString(record, kPluginOptionString, options);
    if (options[0] < kKindCharacter) return kPluginNoConfiguration;
    const uint8_t c = options[kKindCharacter];
    if (c < '1' || c > '4') return kPluginNoConfiguration;
    return uint8_t(c - '1');
}

void ConfigurePlugin(const PluginRecord* record, int16_t, DocumentRecord*) {
    LogCall("ConfigurePlugin");
    // A plug-in without an entry point is logged but not called.
    if (!record || !record->entry) return;
    PluginCall call;
    call.message = kPluginPreferencesMessage;
    record->entry(&call);
}
