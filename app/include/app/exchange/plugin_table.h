// The plug-in list: one record per registered plug-in, sorted by name, and
// behind the records the name block, the external-function names of every
// plug-in that has any, plug-in after plug-in in list order, each a
// length-prefixed string in the Macintosh set. Formulas reach a plug-in's
// functions by name through External; the formula dialog lists them.
//
// No library is loaded yet: a plug-in is registered in-process with its
// string resources and its entry (tests do so). The host that scans the
// program's folder for modules registers them the same way.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "toolbox/types.h"

struct DocumentRecord;

// String resources of a plug-in.
enum : int16_t { kPluginNameString = 128, kPluginFirstFunctionString = 144 };
enum : uint8_t { kPluginExternalFunction = 3 };

// The fields of one call that the messages sent so far use.
struct PluginCall {
    uint8_t message = 0;
    DocumentRecord* document = nullptr;  // messages 5 and 6: the file
    int32_t parameter1 = 0;              // message 3: the function's index (0: string 144)
    Handle parameter2 = nullptr;         // message 3: the parameter text
    Handle result = nullptr;             // message 3: receives the function's text
};
using PluginEntry = void (*)(PluginCall* call);

// A plug-in as registered: its string resources (id, cp1252 text) and entry.
struct PluginModule {
    std::vector<std::pair<int16_t, std::string>> strings;
    PluginEntry entry = nullptr;
    // The option string (its fifth character, a digit less one, is the
    // sharing kind) and whether the plug-in offers preferences.
    std::string options{};
    bool offersPreferences = false;
};

struct PluginRecord {
    int16_t functionCount = 0;  // names of this plug-in in the name block
    uint8_t enabled = 0;
    PluginEntry entry = nullptr;
    const PluginModule* module = nullptr;
};

// Registers a plug-in (the module must outlive the registration): placed
// after every record whose name does not compare greater, its function
// names (strings 144, 145, ... up to the first empty or missing one)
// counted and put into the name block in list order.
void RegisterPlugin(const PluginModule* module, bool enabled);
// Every registration ends (shut-down; tests).
void ForgetPlugins();

int16_t PluginCount();
// None outside 0 to count - 1.
const PluginRecord* PluginRecordAt(int16_t index);
// The name block as described above.
const std::vector<uint8_t>& PluginFunctionNames();

// The plug-in's string (at most 255 characters) mapped to the Macintosh set
// into out; empty when the plug-in has no such string. A missing record
// leaves out untouched.
void LoadPluginString(const PluginRecord* record, int16_t id, uint8_t* out);

// name: length-prefixed. Finds the name among the function names of the
// enabled plug-ins (compared as IUMagString does) and calls the first
// plug-in that has it with message 3: the function's index, the parameter
// handle and the result handle, which the plug-in fills. False when no
// enabled plug-in has the name.
bool CallExternalFunction(const uint8_t* name, Handle parameter, Handle result);
