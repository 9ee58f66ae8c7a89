// The plug-in list and the name block behind it, and the external-function
// call over them.
#include "app/exchange/plugin_table.h"

#include <array>
#include <cstring>

#include "toolbox/intl_text.h"

namespace {

using Text = std::array<uint8_t, 256>;

std::vector<PluginRecord> g_records;
std::vector<uint8_t> g_names;

Text StringOf(const PluginRecord& record, int16_t id) {
    Text text{};
    LoadPluginString(&record, id, text.data());
    return text;
}

// Each plug-in's names in list order: the block is made again after every
// registration, as the scan makes it once after all of them.
void RebuildNameBlock() {
    g_names.clear();
    for (const PluginRecord& record : g_records) {
        for (int16_t n = 0; n < record.functionCount; ++n) {
            const Text name = StringOf(record, int16_t(kPluginFirstFunctionString + n));
            g_names.insert(g_names.end(), name.begin(), name.begin() + 1 + name[0]);
        }
    }
}

}  // namespace

void RegisterPlugin(const PluginModule* module, bool enabled) {
    if (!module) return;
    PluginRecord record;
    record.enabled = enabled ? 1 : 0;
    record.entry = module->entry;
    record.module = module;
    while (record.functionCount < INT16_MAX &&
           StringOf(record, int16_t(kPluginFirstFunctionString + record.functionCount))[0] != 0)
        ++record.functionCount;
    // Equal names keep the order of registration.
    const Text name = StringOf(record, kPluginNameString);
    auto place = g_records.begin();
    while (place != g_records.end() &&
           IUCompString(StringOf(*place, kPluginNameString).data(), name.data()) <= 0)
        ++place;
    g_records.insert(place, record);
    RebuildNameBlock();
}

void ForgetPlugins() {
    g_records.clear();
    g_names.clear();
}

int16_t PluginCount() {
    return int16_t(g_records.size());
}

const PluginRecord* PluginRecordAt(int16_t index) {
    if (index < 0 || size_t(index) >= g_records.size()) return nullptr;
    return &g_records[size_t(index)];
}

const std::vector<uint8_t>& PluginFunctionNames() {
    return g_names;
}

void LoadPluginString(const PluginRecord* record, int16_t id, uint8_t* out) {
    if (!record || !out) return;
    out[0] = 0;
    if (!record->module) return;
    for (const auto& [stringId, text] : record->module->strings) {
        if (stringId != id) continue;
        const size_t length = text.size() < 255 ? text.size() : 255;
        out[0] = uint8_t(length);
        std::memcpy(out + 1, text.data(), length);
        MapText(out + 1, int32_t(length), kMapWinToMac, 0);
        return;
    }
}

bool CallExternalFunction(const uint8_t* name, Handle parameter, Handle result) {
    if (!name) return false;
    // The block holds the names of every plug-in with functions, enabled or
    // not: a disabled plug-in's names are passed over, not searched.
    size_t at = 0;
    for (const PluginRecord& record : g_records) {
        for (int16_t n = 0; n < record.functionCount && at < g_names.size(); ++n) {
            const uint8_t* candidate = &g_names[at];
            at += 1 + size_t(candidate[0]);
            if (!record.enabled || !record.entry) continue;
            if (IUMagString(name + 1, candidate + 1, name[0], candidate[0]) != 0) continue;
            PluginCall call;
            call.message = kPluginExternalFunction;
            call.parameter1 = n;
            call.parameter2 = parameter;
            call.result = result;
            record.entry(&call);
            return true;
        }
    }
    return false;
}
