// The sharing plug-ins' kind, set-up call and sharing event.
#include "app/exchange/plugin_sharing.h"

namespace {

// Answers what a plug-in offers for sharing and sends it the set-up call. Its kind is the fifth
// option character, counted here from zero.
constexpr size_t kSharingKindAt = 4;

}  // namespace

int16_t PluginSharingKind(const PluginRecord* plugin) {
    // Index 4 needs at least five characters; the size test comes before the read.
    if (!plugin || !plugin->module || plugin->module->options.size() <= kSharingKindAt)
        return kNotSharing;
    const char digit = plugin->module->options[kSharingKindAt];
    if (digit < '1' || digit > '4') return kNotSharing;
    // '1' to '4' become 0 to 3.
    return int16_t(digit - '1');
}

bool PluginOffersPreferences(const PluginRecord* plugin) {
    return plugin && plugin->module && plugin->module->offersPreferences;
}

// One call serves both dialogs; the message alone tells the plug-in which is wanted.
void SendPluginSetupCall(const PluginRecord* plugin, bool preferences, DocumentRecord* file) {
    if (!plugin || !plugin->entry) return;
    PluginCall call;
    call.message = preferences ? kPluginPreferencesMessage : kPluginSharingSetupMessage;
    call.document = file;
    plugin->entry(&call);
}
