// What the record layer tells the plug-ins: records created, changed and
// deleted here or by another user of a shared file; and what it asks of
// the import: whether it is opening related files. The exchange layer
// installs its answer at start-up (exchange/exchange_layer.h); no plug-in
// is loaded yet, and every event is kept there (exchange/plugin_events.h).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/installed_services.h"

struct DocumentRecord;

// The events.
enum : int16_t {
    kPluginRecordCreated = 0,
    kPluginRecordChanged = 1,
    kPluginRecordsDeleted = 2,
};

class PluginServices {
  public:
    virtual ~PluginServices() = default;

    // value: the record's key (length-prefixed), or none.
    virtual void SendPluginEvent(int16_t event, DocumentRecord* document, const uint8_t* value) = 0;
    // Whether the import is opening the related files of the file it reads.
    virtual bool ImportOpensRelatedFiles() { return false; }
};

// The installed services; Install gives back the ones it replaces.
inline PluginServices& Plugins() {
    return InstalledServices<PluginServices>::Get();
}
inline PluginServices* InstallPluginServices(PluginServices* services) {
    return InstalledServices<PluginServices>::Install(services);
}
