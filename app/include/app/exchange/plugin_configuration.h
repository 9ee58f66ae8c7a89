// How a plug-in is configured: its configuration kind, read from its
// option string, and the configuration call the Preferences menu sends.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;
struct PluginRecord;

// The plug-in's option string (resource 131) and the message that asks a
// plug-in to show its preferences.
enum : int16_t { kPluginOptionString = 131 };
enum : uint8_t { kPluginPreferencesMessage = 5 };
// Configuration kinds: the fifth character of the option string, a digit,
// less one: 0 none, 1 shares without set-up, 2 shares with the web view
// set-up, 3 has its own set-up. 0 for a missing record, a short string or
// a character that is no digit from 1 to 4.
enum : uint8_t {
    kPluginNoConfiguration = 0,
    kPluginWebViewSetup = 2,
    kPluginOwnSetup = 3,
};
uint8_t PluginConfigurationKind(const PluginRecord* record);
// Sends the plug-in the preferences message (nothing without an entry).
void ConfigurePlugin(const PluginRecord* record, int16_t reserved, DocumentRecord* window);
