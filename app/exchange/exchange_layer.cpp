// The exchange layer's answer to the record layer: events for the plug-ins.
#include "app/exchange/exchange_layer.h"

#include "app/exchange/import_state.h"
#include "app/exchange/plugin_callbacks.h"
#include "app/exchange/plugin_events.h"
#include "app/exchange/speller_binding.h"
#include "app/files/file_errors.h"
#include "app/records/plugin_services.h"
#include "app/support/fatal_exit_services.h"

namespace {

// Connects the record layer to the exchange layer: InstallExchangeLayer hands over this object and
// two functions, through which plug-in events, import state and speller release are reached.
class PluginEvents final : public PluginServices {
  public:
    // The leading `::` picks the free function; without it the method would call itself without
    // end.
    void SendPluginEvent(int16_t event, DocumentRecord* d, const uint8_t* value) override {
        ::SendPluginEvent(event, d, value);
    }
    bool ImportOpensRelatedFiles() override { return ImportRelatedFileFlag(); }
};

// Static, because its address is handed out and must stay valid after the installing call returns.
PluginEvents g_pluginEvents;

}  // namespace

void InstallExchangeLayer() {
    InstallPluginServices(&g_pluginEvents);
    InitValueLists();
    SetImportRunningQuery(ImportRunning);
    SetSpellerRelease(UnloadSpeller);
}
