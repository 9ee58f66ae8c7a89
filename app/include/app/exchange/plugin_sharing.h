// What the plug-ins that can share a file offer: their sharing kind, their
// set-up call and the event that tells them a file's sharing changed.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/exchange/plugin_table.h"

struct DocumentRecord;

// Sharing kinds: not a sharing plug-in; shares without set-up; shares with
// the web view set-up; shares with its own set-up.
enum : int16_t {
    kNotSharing = 0,
    kSharesPlainly = 1,
    kSharesWithWebViews = 2,
    kSharesWithOwnSetup = 3,
};
// The plug-in's strings of sharing: help text and set-up button.
enum : int16_t { kPluginSharingHelpString = 130, kPluginSetupButtonString = 132 };
// The plug-in messages of set-up: preferences, sharing set-up.
enum : uint8_t { kPluginPreferencesMessage = 5, kPluginSharingSetupMessage = 6 };
// The event of a file's plug-in sharing switched on (-1) or off (0).
constexpr int16_t kPluginSharingEvent = 6;

// The fifth character of the option string, a digit, less one; kNotSharing
// for anything else. None: kNotSharing.
int16_t PluginSharingKind(const PluginRecord* plugin);
bool PluginOffersPreferences(const PluginRecord* plugin);
// Message 5 (preferences) or 6 with the file; nothing for no plug-in.
void SendPluginSetupCall(const PluginRecord* plugin, bool preferences, DocumentRecord* file);
